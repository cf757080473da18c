/*
 * Reads the locale variables in the C library's order and turns POSIX locale names into language
 * tags. preferredLanguages builds on currentLocaleIdentifier, so a C or POSIX locale empties the
 * whole list before LANGUAGE is read.
 */
#include "platform/foundation/locale/Locale.h"

#include <algorithm>
#include <cstdlib>

namespace platform::foundation::locale {
namespace {

// "de_DE.UTF-8@euro" -> "de_DE"; "C" and "POSIX" -> "".
std::string stripLocaleName(std::string name)
{
    // find_first_of gives npos when neither character occurs, and substr with npos keeps the whole
    // name.
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX")
        return {};
    return name;
}

std::string toLanguageTag(std::string name)
{
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

} // namespace

std::string currentLocaleIdentifier()
{
    for (char const* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        char const* value = std::getenv(variable);
        if (value && *value)
            return stripLocaleName(value);
    }
    return {};
}

std::vector<std::string> preferredLanguages()
{
    std::string const current = currentLocaleIdentifier();
    if (current.empty())
        return {};

    std::vector<std::string> languages;
    auto add = [&languages](std::string const& name) {
        std::string tag = toLanguageTag(stripLocaleName(name));
        if (!tag.empty() && std::find(languages.begin(), languages.end(), tag) == languages.end())
            languages.push_back(tag);
    };
    if (char const* list = std::getenv("LANGUAGE")) {
        std::string const text(list);
        std::string::size_type start = 0;
        // `<=` lets the piece after the last colon be read. An empty LANGUAGE gives one empty
        // piece, which add drops, and "a::b" gives an empty middle piece, also dropped.
        while (start <= text.size()) {
            auto end = text.find(':', start);
            if (end == std::string::npos)
                end = text.size();
            add(text.substr(start, end - start));
            start = end + 1;
        }
    }
    // The current locale comes last and is skipped if LANGUAGE already listed it.
    add(current);
    return languages;
}

} // namespace platform::foundation::locale
