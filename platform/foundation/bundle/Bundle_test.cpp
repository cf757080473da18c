/*
 * Tests bundles against a throwaway folder laid out like an application, and tests the
 * strings-table parser, localisation choice and executable path on their own. The BundleFolder
 * fixture builds the folder before each test and deletes it after, so tests may change files
 * freely. Saved sets an environment variable for a scope and then restores it. The localisation
 * expectations rely on these variables setting the preferred languages.
 */
#include "platform/foundation/bundle/Bundle.h"
#include "platform/foundation/bundle/StringsTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::foundation::Bundle;

// An environment variable set for the life of the object.
struct Saved {
    char const* name;
    std::optional<std::string> value;
    // Remembers whether the variable existed, so the destructor can unset it instead of leaving an
    // empty value. Nested Saved objects for one variable restore in reverse order of creation,
    // which the translation test relies on.
    Saved(char const* n, char const* v) : name(n)
    {
        if (char const* old = std::getenv(n))
            value = old;
        setenv(n, v, 1);
    }
    ~Saved() { value ? setenv(name, value->c_str(), 1) : unsetenv(name); }
};

class BundleFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps concurrent test processes apart. remove_all clears whatever an
        // aborted earlier run left behind.
        m_root = fs::temp_directory_path() / ("zv_bundle_test_" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        m_app = m_root / "Probe.app";
        fs::create_directories(m_app / "Contents" / "MacOS");
        // Three localisations with a file only in FRA let lookups check both a found and a missing
        // resource in a sub-folder.
        fs::create_directories(m_app / "Contents" / "Resources" / "FRA.lproj");
        fs::create_directories(m_app / "Contents" / "Resources" / "DEU.lproj");
        fs::create_directories(m_app / "Contents" / "Resources" / "ENG.lproj");
        write(m_app / "Contents" / "Resources" / "FRA.lproj" / "lib.mo", "fr");
        write(m_app / "Contents" / "Resources" / "notes.txt", "n");
        // The boolean entry sits between two strings. It checks that non-string values are skipped
        // without losing the pair that follows.
        write(m_app / "Contents" / "Info.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\"><dict>\n"
              "  <key>CFBundleIdentifier</key><string>com.zavel.probe</string>\n"
              "  <key>LSRequiresNativeExecution</key><true/>\n"
              "  <key>CFBundleShortVersionString</key><string>0.3.7</string>\n"
              "</dict></plist>\n");
    }
    void TearDown() override { fs::remove_all(m_root); }

    static void write(fs::path const& file, std::string const& text)
    {
        // The temporary stream is closed, and so flushed, at the end of the statement, before any
        // test reads the file.
        std::ofstream(file, std::ios::binary) << text;
    }

    fs::path m_root;
    fs::path m_app;
};

TEST_F(BundleFolder, ReadsTheInfoFile)
{
    auto bundle = Bundle::create(m_app.string());
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->bundlePath(), m_app.string());
    EXPECT_EQ(bundle->identifier(), "com.zavel.probe");
    EXPECT_EQ(bundle->infoValue("CFBundleShortVersionString"), "0.3.7");
    EXPECT_FALSE(bundle->infoValue("CFBundleName"));
    // This key holds <true/>, so it has no string value.
    EXPECT_FALSE(bundle->infoValue("LSRequiresNativeExecution"));
}

TEST_F(BundleFolder, AFolderWithoutInfoIsABundleWithoutValues)
{
    fs::remove(m_app / "Contents" / "Info.plist");
    auto bundle = Bundle::create(m_app.string());
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->identifier(), "");
}

TEST_F(BundleFolder, NoBundleWithoutAFolder)
{
    // A path that does not exist and an empty path both give null.
    EXPECT_FALSE(Bundle::create((m_root / "Missing.app").string()));
    EXPECT_FALSE(Bundle::create(""));
}

TEST_F(BundleFolder, ListsLocalizationsSorted)
{
    auto bundle = Bundle::create(m_app.string());
    // The result is in byte order, not in the order the fixture created the folders.
    EXPECT_EQ(bundle->localizations(), (std::vector<std::string>{"DEU", "ENG", "FRA"}));
}

TEST_F(BundleFolder, FindsResourcesInsideTheResourcesFolderOnly)
{
    auto bundle = Bundle::create(m_app.string());
    auto const resources = m_app / "Contents" / "Resources";
    EXPECT_EQ(bundle->resourcePath("lib", "mo", "FRA.lproj"), (resources / "FRA.lproj" / "lib.mo").string());
    EXPECT_EQ(bundle->resourcePath("notes", "txt", ""), (resources / "notes.txt").string());
    // With an empty type the name is used whole, so the extension may sit in the name.
    EXPECT_EQ(bundle->resourcePath("notes.txt", "", ""), (resources / "notes.txt").string());
    EXPECT_FALSE(bundle->resourcePath("lib", "mo", "DEU.lproj"));
    // Rejected for its .. component alone, although it leads back to the same file.
    EXPECT_FALSE(bundle->resourcePath("lib", "mo", "../Resources/FRA.lproj"));
    EXPECT_FALSE(bundle->resourcePath("..", "", ""));
    // A separator in the name is refused even though the file exists.
    EXPECT_FALSE(bundle->resourcePath("FRA.lproj/lib", "mo", ""));
    EXPECT_FALSE(bundle->resourcePath("FRA.lproj", "", "")); // a folder, not a file
}

TEST_F(BundleFolder, TranslatesFromTheTableOfThePreferredLocalization)
{
    auto const resources = m_app / "Contents" / "Resources";
    // The German table has a byte-order mark, a block comment before its entries and a line
    // comment after one. The Menus table has no spaces at all.
    write(resources / "DEU.lproj" / "Localizable.strings",
          "\xEF\xBB\xBF/* menu */\n\"Quit\" = \"Beenden\";\n\"Hide Others\" = \"Andere ausblenden\"; // comment\n");
    write(resources / "DEU.lproj" / "Menus.strings", "\"Quit\"=\"Programm beenden\";");
    write(resources / "FRA.lproj" / "Localizable.strings", "\"Quit\" = \"Quitter\";");
    // Set after the files are written and before any lookup. The expectations below assume these
    // values make German the preferred language.
    Saved const lcAll("LC_ALL", "de_DE.UTF-8"), language("LANGUAGE", "de");
    auto bundle = Bundle::create(m_app.string());
    EXPECT_EQ(bundle->localizedString("Quit", "", ""), "Beenden");
    EXPECT_EQ(bundle->localizedString("Hide Others", "", ""), "Andere ausblenden");
    EXPECT_EQ(bundle->localizedString("Quit", "", "Menus"), "Programm beenden");
    // No translation: the value, else the key.
    EXPECT_EQ(bundle->localizedString("Services", "", ""), "Services");
    EXPECT_EQ(bundle->localizedString("Services", "Dienste?", ""), "Dienste?");
    // A table missing from the chosen localisation falls back to the key, even though Localizable
    // knows it.
    EXPECT_EQ(bundle->localizedString("Quit", "", "Missing"), "Quit");
    {
        // Changing LANGUAGE switches the table of the same bundle, because the localisation is
        // chosen again on each call. Leaving the block restores German.
        Saved const french("LANGUAGE", "fr");
        EXPECT_EQ(bundle->localizedString("Quit", "", ""), "Quitter");
    }
    // English has no table: the words stay as they are.
    Saved const english("LANGUAGE", "en");
    EXPECT_EQ(bundle->localizedString("Quit", "", ""), "Quit");
}

TEST(StringsTable, ReadsEntriesUntilTheFirstMalformedOne)
{
    using platform::foundation::parseStringsTable;
    using Table = std::map<std::string, std::string>;
    // The cases cover empty text, a later duplicate replacing an earlier one, and escapes. An
    // unterminated comment swallows the rest of the text. A missing semicolon, = or quote drops
    // everything from that entry on, and so does a trailing backslash. The index in the failure
    // message names the failing case.
    struct Case {
        char const* text;
        Table entries;
    } const cases[] = {
        {"", {}},
        {"\"a\" = \"b\";", {{"a", "b"}}},
        {"\"a\"=\"b\";\"a\"=\"c\";", {{"a", "c"}}},
        {"\"q\\\"\" = \"line\\none\\\\two\\t\";", {{"q\"", "line\none\\two\t"}}},
        {"/* unterminated comment \"a\" = \"b\";", {}},
        {"\"a\" = \"b\"; \"c\" = \"d\"", {{"a", "b"}}},
        {"\"a\" = \"b\"; \"c\" \"d\";", {{"a", "b"}}},
        {"\"a\" = \"b\"; key = \"d\";", {{"a", "b"}}},
        {"\"a\" = \"unterminated;", {}},
        {"\"a\" = \"b\\", {}},
        {"\"\xC3\xBC\" = \"\xC3\xA4\";", {{"\xC3\xBC", "\xC3\xA4"}}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(parseStringsTable(cases[i].text), cases[i].entries) << i;
}

TEST(PreferredLocalizations, MatchesByLanguageWhateverTheNamingStyle)
{
    // The preferences are Italian, then Austrian German. ENG/DEU/FRA gives DEU, and English/German
    // gives German by its English name. en/de/it gives it, because Italian comes first. FRA/ENG
    // falls back to ENG, and FRA/JPN falls back to the first name.
    Saved const lcAll("LC_ALL", "de_AT.UTF-8"), language("LANGUAGE", "it:de_AT");
    using platform::foundation::preferredLocalizations;
    using V = std::vector<std::string>;
    EXPECT_EQ(preferredLocalizations({"ENG", "DEU", "FRA"}), V{"DEU"});
    EXPECT_EQ(preferredLocalizations({"English", "German"}), V{"German"});
    EXPECT_EQ(preferredLocalizations({"en", "de", "it"}), V{"it"});
    EXPECT_EQ(preferredLocalizations({"FRA", "ENG"}), V{"ENG"});
    EXPECT_EQ(preferredLocalizations({"FRA", "JPN"}), V{"FRA"});
    EXPECT_EQ(preferredLocalizations({}), V{});
}

TEST(ExecutablePath, NamesTheRunningProgram)
{
    std::string const path = platform::foundation::executablePath();
    ASSERT_FALSE(path.empty());
    // equivalent follows the link, so this checks that the returned path is the same file as the
    // running program, not that the strings match.
    EXPECT_TRUE(fs::equivalent(path, "/proc/self/exe"));
}

} // namespace
