/*
 * Checks the locale lookups against chosen environments. A helper object sets the four language
 * variables for one scope and restores their earlier values when destroyed. So each case and test
 * starts from exactly the values it names and leaves the process environment as it found it.
 */
#include "platform/foundation/locale/Locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using platform::foundation::locale::currentLocaleIdentifier;
using platform::foundation::locale::preferredLanguages;

// Sets the four language variables for one test and restores them after.
class LanguageEnvironment {
public:
    LanguageEnvironment(char const* language, char const* lcAll, char const* lcMessages,
                        char const* lang)
    {
        set("LANGUAGE", language);
        set("LC_ALL", lcAll);
        set("LC_MESSAGES", lcMessages);
        set("LANG", lang);
    }
    ~LanguageEnvironment()
    {
        for (auto& [name, value] : m_saved)
            value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }

private:
    void set(char const* name, char const* value)
    {
        char const* old = std::getenv(name);
        // An unset variable is saved as none, so the destructor unsets it instead of setting it to
        // an empty string.
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    std::vector<std::pair<char const*, std::optional<std::string>>> m_saved;
};

TEST(Locale, CurrentLocaleFollowsTheCLibrarysOrder)
{
    struct Case {
        char const* lcAll;
        char const* lcMessages;
        char const* lang;
        char const* expected;
    } const cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", "de_DE"},
        {nullptr, "fr_CA.UTF-8", "de_DE.UTF-8", "fr_CA"},
        {"ja_JP.eucJP", "fr_CA.UTF-8", "de_DE.UTF-8", "ja_JP"},
        {"", "", "it_IT@euro", "it_IT"},
        {nullptr, nullptr, "C.UTF-8", ""},
        {nullptr, nullptr, "POSIX", ""},
        {nullptr, nullptr, nullptr, ""},
    };
    for (Case const& c : cases) {
        // A fresh environment for each case; LANGUAGE is left unset because
        // currentLocaleIdentifier does not read it.
        LanguageEnvironment env(nullptr, c.lcAll, c.lcMessages, c.lang);
        EXPECT_EQ(currentLocaleIdentifier(), c.expected) << (c.lang ? c.lang : "(unset)");
    }
}

TEST(Locale, PreferredLanguagesListLanguageThenTheLocale)
{
    // The empty piece between "de" and "es" is dropped, "fr_CA" becomes "fr-CA", and LANG's
    // "en_US.UTF-8" comes last as "en-US".
    LanguageEnvironment env("fr_CA:de::es", nullptr, nullptr, "en_US.UTF-8");
    EXPECT_EQ(preferredLanguages(), (std::vector<std::string>{"fr-CA", "de", "es", "en-US"}));
}

TEST(Locale, LanguageCountsOnlyUnderARealLocale)
{
    // LANG=C makes the current locale empty, so the "fr" in LANGUAGE is never read.
    LanguageEnvironment env("fr", nullptr, nullptr, "C");
    EXPECT_TRUE(preferredLanguages().empty());
}

TEST(Locale, DuplicatesAreListedOnce)
{
    // Both LANGUAGE entries and LC_ALL reduce to "de-DE", which is listed once.
    LanguageEnvironment env("de_DE:de_DE", "de_DE.UTF-8", nullptr, nullptr);
    EXPECT_EQ(preferredLanguages(), (std::vector<std::string>{"de-DE"}));
}

} // namespace
