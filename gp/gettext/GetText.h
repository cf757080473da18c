#pragma once
// GNU message catalogues (MO files) for the platform library's own texts, the message box's
// button labels. The language is settled once (initLocale); the library's domain "lib" is read
// at the first translation from the bundle resource "lib" of type "mo" in the folder of the
// language code plus ".lproj". A text without a translation stays unchanged. Every failure
// (no bundle, no catalogue, an unreadable or malformed file) leaves the texts untranslated and
// is not reported.

#include "gp/string/CharSequence.h"

#include <map>
#include <string>

namespace platform::foundation {
class Bundle;
}

namespace ZV::GP {

class Stream;

class GetTextLoader {
public:
    // Chooses the language code from the locale text, or the user's preferred localisation of
    // the running module's bundle when the text is null or empty. Main thread, before any
    // translation.
    static void initLocale(char const* locale);
    // The same with a given bundle (null: none).
    static void initLocale(platform::foundation::Bundle const* bundle, char const* locale);

    // Reads the catalogue `domain`.mo of the folder `locale`.lproj of the running module's
    // bundle into the loader.
    void loadLocaleDomain(char const* domain, char const* locale);
    // Reads one MO file from the stream (GNU gettext's format, either byte order). Entries
    // stored before a fault stay.
    void loadDomain(Stream& stream);
    // The translation of the C text `key`, or `key` itself when there is none. The view lives as
    // long as the loader.
    CharSequence<char> getLoadedText(char const* key) const;

    // The chosen language code: 0 in the first byte before initLocale, 1 when none could be
    // chosen, else up to 15 characters and a NUL.
    static char s_Locale[16];

private:
    std::map<std::string, std::string> m_texts;
};

// A domain: answers cached by the address of the source text, and its loader. A cached answer
// keeps its address for the domain's lifetime. Not synchronised: the library calls it on the
// main thread only.
template <typename Key, typename Text>
class GetTextDomain {
public:
    Text const& get(Key key)
    {
        auto found = m_cache.find(key);
        if (found == m_cache.end()) {
            CharSequence<char> const text = m_loader.getLoadedText(key);
            found = m_cache.emplace(key, Text(text.data(), text.size())).first;
        }
        return found->second;
    }
    GetTextLoader& getLoader() { return m_loader; }

private:
    std::map<Key, Text> m_cache;
    GetTextLoader m_loader;
};

// The library's domain, made on first use; then, when a language was chosen, it loads "lib" for
// it. Later changes of the language do not reach it.
GetTextDomain<char const*, std::string>& GetLibraryTextDomain();

namespace DETAIL {
// "JPN", "FRA", "DEU", "ITA", "SPA" or "ENG" by the first two characters of a language name or
// code, compared without regard to case.
char const* getLocaleIdentifier(char const* text);
} // namespace DETAIL

} // namespace ZV::GP
