#pragma once
// The user's languages and locale (CFLocaleCopyPreferredLanguages, CFLocaleCopyCurrent), read
// from the POSIX environment: LANGUAGE, LC_ALL, LC_MESSAGES and LANG. Every call reads the
// environment afresh; any thread (as long as no thread changes the environment meanwhile),
// never blocks, owns nothing.
//
// A POSIX locale name such as "de_DE.UTF-8@euro" is reported without its code set and
// modifier. The names "C" and "POSIX" name no language and are left out.

#include <string>
#include <vector>

namespace platform::foundation::locale {

// The messages locale as the C library chooses it: the first of LC_ALL, LC_MESSAGES and LANG
// that is set and not empty, in the form "de_DE"; empty when none is set or it is C or POSIX.
std::string currentLocaleIdentifier();

// The user's languages, most preferred first, in the BCP 47 form that the system's language
// lists use ("de-DE", "fr"): the entries of the colon-separated LANGUAGE list, then the
// current locale; duplicates removed. As in GNU gettext, LANGUAGE counts only when the
// current locale is not C or POSIX. Empty when the environment names no language.
std::vector<std::string> preferredLanguages();

} // namespace platform::foundation::locale
