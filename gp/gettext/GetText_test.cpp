/*
 * Checks MO loading against catalogues made by msgfmt in both byte orders and against catalogues
 * assembled byte by byte. It also checks how language codes are chosen and how the library domain
 * finds its catalogues in the bundle. HandMadeCatalogue writes 32-bit values in the chosen byte
 * order and loads the result from memory. TwoPairs lays out a two-entry catalogue whose fields can
 * each break one part of the file. The Locale tests overwrite the shared GetTextLoader::s_Locale,
 * and one of them sets LANGUAGE and LC_ALL and restores them afterwards.
 */
#include "cmake/TestPaths.h"
#include "gp/gettext/GetText.h"

#include "gp/app/DSOHandle.h"
#include "gp/stream/FileStream.h"
#include "gp/stream/MemoryStream.h"
#include "platform/foundation/bundle/Bundle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ZV::GP::GetTextLoader;
using ZV::GP::IStorage;

std::string fixture(char const* name) { return zv::test::binaryDir() + "/gp/gettext_fixtures/" + name; }

std::string translate(GetTextLoader const& loader, char const* key) { return loader.getLoadedText(key).str(); }

GetTextLoader loadFile(std::string const& path)
{
    GetTextLoader loader;
    ZV::GP::FileStream stream;
    EXPECT_TRUE(stream.getFileStorage().open(path, IStorage::eAccessRead, IStorage::eLockNone)) << path;
    loader.loadDomain(stream);
    return loader;
}

// An MO file made by hand: header, then the tables and strings at the offsets given.
class HandMadeCatalogue {
public:
    explicit HandMadeCatalogue(bool bigEndian = false) : m_big(bigEndian) {}

    void u32(std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i) {
            // Little-endian writes the bytes shifted by 0, 8, 16 and 24, and big-endian by 24, 16,
            // 8 and 0, so 0x950412de becomes 95 04 12 de when big-endian.
            int const shift = m_big ? 24 - 8 * i : 8 * i;
            m_bytes.push_back(static_cast<unsigned char>(value >> shift));
        }
    }
    void text(std::string const& s)
    {
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
        m_bytes.push_back(0);
    }
    void truncate(std::size_t length) { m_bytes.resize(length); }

    GetTextLoader load()
    {
        GetTextLoader loader;
        ZV::GP::MemoryStream stream;
        stream.getMemoryStorage().init(IStorage::eAccessRead, m_bytes.data(), m_bytes.size());
        loader.loadDomain(stream);
        return loader;
    }

private:
    bool m_big;
    std::vector<unsigned char> m_bytes;
};

// Two pairs: "Yes" -> "Oui" and "No" -> "Non", laid out as GNU does, with hooks to break it.
struct TwoPairs {
    std::uint32_t magic = 0x950412de;
    std::uint32_t revision = 0;
    std::uint32_t count = 2;
    std::uint32_t secondSourceOffset = 0; // 0: where it belongs
    std::uint32_t secondTranslationLength = 0;
    std::uint32_t tableOffset = 28;

    GetTextLoader load(bool bigEndian = false) const
    {
        HandMadeCatalogue mo(bigEndian);
        // The strings start after the seven-word, 28-byte header and the two 16-byte tables. That
        // puts "Yes" at 60, "No" at 64, "Oui" at 67 and "Non" at 71, so the file ends at byte 75.
        std::uint32_t const strings = 28 + 32;
        mo.u32(magic);
        mo.u32(revision);
        mo.u32(count);
        mo.u32(tableOffset);      // sources
        // The translation table follows the two 8-byte source pairs.
        mo.u32(tableOffset + 16); // translations
        mo.u32(0);                // hash table size
        mo.u32(0);                // hash table offset
        mo.u32(3), mo.u32(strings);                                                  // "Yes"
        mo.u32(2), mo.u32(secondSourceOffset ? secondSourceOffset : strings + 4);    // "No"
        mo.u32(3), mo.u32(strings + 7);                                              // "Oui"
        mo.u32(secondTranslationLength ? secondTranslationLength : 3), mo.u32(strings + 11); // "Non"
        mo.text("Yes");
        mo.text("No");
        mo.text("Oui");
        mo.text("Non");
        return mo.load();
    }
};

TEST(Catalogue, MsgfmtCataloguesLoadInBothByteOrders)
{
    for (char const* file : {"fra_little.mo", "fra_big.mo"}) {
        GetTextLoader const loader = loadFile(fixture(file));
        EXPECT_EQ(translate(loader, "Cancel"), "Annuler") << file;
        EXPECT_EQ(translate(loader, "Yes"), "Oui") << file;
        EXPECT_EQ(translate(loader, "Ignore"), "Ignorer \xC3\xA7" "a") << file;
        // Of a plural entry only the singular source and the first form count.
        EXPECT_EQ(translate(loader, "file"), "fichier") << file;
        EXPECT_EQ(translate(loader, "files"), "files") << file;
        EXPECT_EQ(translate(loader, "OK"), "OK") << file;
        EXPECT_EQ(translate(loader, ""), "") << file; // the header entry is skipped
    }
}

TEST(Catalogue, HandMadeTwinsAgree)
{
    for (bool big : {false, true}) {
        GetTextLoader const loader = TwoPairs{}.load(big);
        EXPECT_EQ(translate(loader, "Yes"), "Oui");
        EXPECT_EQ(translate(loader, "No"), "Non");
    }
}

TEST(Catalogue, BadHeadersLoadNothing)
{
    struct Case {
        char const* what;
        TwoPairs mo;
    };
    Case cases[] = {{"revision 1", {}}, {"foreign magic", {}}, {"no pairs", {}},
                    {"table beyond the end", {}}};
    // Each case breaks one header field: a non-zero revision, an unknown magic, a count of zero,
    // and a table offset that fails fits() before any pair is read.
    cases[0].mo.revision = 1;
    cases[1].mo.magic = 0x12345678;
    cases[2].mo.count = 0;
    cases[3].mo.tableOffset = 0xFFFFFFF0;
    for (Case const& c : cases)
        EXPECT_EQ(translate(c.mo.load(), "Yes"), "Yes") << c.what;
}

TEST(Catalogue, FaultsEndTheLoadKeepingWhatCameBefore)
{
    struct Case {
        char const* what;
        TwoPairs mo;
    };
    Case cases[] = {{"string offset beyond the end", {}},
                    {"string length beyond the end", {}},
                    {"count beyond the tables", {}}};
    // Offset 0x7FFFFFFF and length 0xFFFFFFFF at offset 71 both lie outside the 75-byte file, so
    // the walk stops at the second entry after "Yes" has been stored.
    cases[0].mo.secondSourceOffset = 0x7FFFFFFF;
    cases[1].mo.secondTranslationLength = 0xFFFFFFFF;
    cases[2].mo.count = 0xFFFFFFFF;
    for (Case const& c : cases) {
        GetTextLoader const loader = c.mo.load();
        EXPECT_EQ(translate(loader, "Yes"), "Oui") << c.what;
        // Only with a count of 2 is the fault in the second entry. With the huge count, both real
        // entries load before the walk runs into bytes that do not form valid pairs.
        if (c.mo.count == 2) {
            EXPECT_EQ(translate(loader, "No"), "No") << c.what;
        }
    }
}

TEST(Catalogue, TruncatedFilesLoadNothing)
{
    // Lengths below 20 cut into the header. At 27 the header is whole, but the source table at 28
    // no longer fits, so nothing loads.
    for (std::uint32_t length : {0u, 4u, 12u, 19u, 27u}) {
        HandMadeCatalogue mo;
        for (std::uint32_t v : {0x950412deu, 0u, 1u, 28u, 36u, 0u, 0u})
            mo.u32(v);
        mo.u32(3), mo.u32(44);
        mo.u32(3), mo.u32(48);
        mo.text("Yes");
        mo.text("Oui");
        EXPECT_EQ(translate(mo.load(), "Yes"), "Oui");
        mo.truncate(length);
        EXPECT_EQ(translate(mo.load(), "Yes"), "Yes") << length;
    }
}

TEST(Catalogue, LaterEntriesReplaceEarlierOnes)
{
    HandMadeCatalogue mo;
    std::uint32_t const strings = 28 + 32;
    for (std::uint32_t v : {0x950412deu, 0u, 2u, 28u, 44u, 0u, 0u})
        mo.u32(v);
    mo.u32(1), mo.u32(strings);     // "A"
    // Both source pairs point at "A". Their translations are "1" and "2", and the second replaces
    // the first.
    mo.u32(1), mo.u32(strings);     // "A" again
    mo.u32(1), mo.u32(strings + 2); // "1"
    mo.u32(1), mo.u32(strings + 4); // "2"
    mo.text("A");
    mo.text("1");
    mo.text("2");
    EXPECT_EQ(translate(mo.load(), "A"), "2");
}

TEST(Locale, LanguageNamesAndCodesMapToSixCodes)
{
    struct Case {
        char const* text;
        char const* code;
    } const cases[] = {
        {"de_DE", "DEU"}, {"Deutsch", "DEU"}, {"German", "ENG"}, {"JP", "JPN"}, {"ja", "JPN"},
        {"Japanese", "JPN"}, {"fr_CA", "FRA"}, {"French", "FRA"}, {"Italian", "ITA"},
        {"Spanish", "SPA"}, {"es", "SPA"}, {"en", "ENG"}, {"x", "ENG"},
    };
    auto const* bundle = ZV::GP::getCurrentDSOHandle();
    for (Case const& c : cases) {
        GetTextLoader::initLocale(bundle, c.text);
        EXPECT_STREQ(GetTextLoader::s_Locale, c.code) << c.text;
    }
}

TEST(Locale, EmptyLocaleTakesTheBundlesPreferredLocalization)
{
    std::optional<std::string> saved;
    if (char const* language = std::getenv("LANGUAGE"))
        saved = language;
    // With these variables set, the test expects the bundle's preferred localisation to be German,
    // for an empty locale and for a null one alike.
    setenv("LANGUAGE", "de_CH:fr", 1);
    std::optional<std::string> savedAll;
    if (char const* all = std::getenv("LC_ALL"))
        savedAll = all;
    setenv("LC_ALL", "de_CH.UTF-8", 1);

    GetTextLoader::initLocale(ZV::GP::getCurrentDSOHandle(), "");
    EXPECT_STREQ(GetTextLoader::s_Locale, "DEU");
    GetTextLoader::initLocale(ZV::GP::getCurrentDSOHandle(), nullptr);
    EXPECT_STREQ(GetTextLoader::s_Locale, "DEU");

    saved ? setenv("LANGUAGE", saved->c_str(), 1) : unsetenv("LANGUAGE");
    savedAll ? setenv("LC_ALL", savedAll->c_str(), 1) : unsetenv("LC_ALL");
}

TEST(Locale, ABundleWithoutLocalizationsMeansEnglish)
{
    // The process id keeps the folder name unique. The new bundle has no localisations, so its
    // preferred list is empty.
    fs::path const folder = fs::temp_directory_path() / ("zv_plain_" + std::to_string(::getpid()) + ".app");
    fs::create_directories(folder / "Contents" / "Resources");
    auto const bundle = platform::foundation::Bundle::create(folder.string());
    GetTextLoader::initLocale(bundle.get(), "");
    EXPECT_STREQ(GetTextLoader::s_Locale, "ENG");
    fs::remove_all(folder);
}

TEST(Locale, WithoutBundleOnlyAGivenLocaleCounts)
{
    GetTextLoader::initLocale(nullptr, "it_IT");
    EXPECT_STREQ(GetTextLoader::s_Locale, "ITA");
    GetTextLoader::initLocale(nullptr, nullptr);
    // With neither a bundle nor a text, s_Locale holds 1 followed by a NUL.
    EXPECT_EQ(GetTextLoader::s_Locale[0], 1);
    EXPECT_EQ(GetTextLoader::s_Locale[1], 0);
}

TEST(Domain, LoadsTheCatalogueOfTheLanguageFolder)
{
    GetTextLoader french;
    french.loadLocaleDomain("lib", "FRA");
    EXPECT_EQ(translate(french, "Cancel"), "Annuler");
    GetTextLoader german; // written big-endian
    german.loadLocaleDomain("lib", "DEU");
    EXPECT_EQ(translate(german, "Cancel"), "Abbrechen");
    GetTextLoader english; // a folder without catalogue
    english.loadLocaleDomain("lib", "ENG");
    EXPECT_EQ(translate(english, "Cancel"), "Cancel");
    GetTextLoader escaping;
    escaping.loadLocaleDomain("lib", "../FRA");
    EXPECT_EQ(translate(escaping, "Cancel"), "Cancel");
}

TEST(Domain, CachesAnswersByKeyAddress)
{
    ZV::GP::GetTextDomain<char const*, std::string> domain;
    domain.getLoader().loadLocaleDomain("lib", "FRA");
    static char const kCancel[] = "Cancel";
    std::string const& first = domain.get(kCancel);
    EXPECT_EQ(first, "Annuler");
    // A second call with the same key address returns the same cached object. A key without a
    // translation caches its own text.
    EXPECT_EQ(&domain.get(kCancel), &first);
    EXPECT_EQ(domain.get("Retry"), "Retry");
}

} // namespace
