// What imports may cost one load: a sheet file is read once however many names (hard links
// included) it has, and a load looks up a bounded number of imports.

#include "zwl/resource/ManagerContainer.h"
#include "zwl/resource/testsupport/TestSkin.h"
#include "zwl/style/StyleParser2.h"
#include "zwl/style/StyleSheet.h"
#include "zwl/style/StyleTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include <boost/filesystem.hpp>

namespace ZV::ZWL {
namespace {

namespace bfs = boost::filesystem;
using ::testing::HasSubstr;

class SkinImportsTest : public ::testing::TestWithParam<bool> {
protected:
    // Reads the sheet's text through the manager (as the program does) or, without one, as a file.
    StyleParser2::tErrors parseMain(std::string const& text, std::size_t& rulesA)
    {
        bfs::path const main = m_root.write("skin/stylesheets/main.css", text);
        StyleSheet sheet(*ManagerContainer::get());
        StyleParser2 parser(GetParam() ? &sheet : nullptr);
        if (GetParam())
            parser.processString(text);
        else
            parser.processFile(main);
        rulesA = 0;
        for (StyleParser2::tRule const& rule : parser.getRules())
            rulesA += test::describeSelector(rule.selectors.front()) == "A";
        return parser.getErrors();
    }
    std::size_t messagesWith(std::string const& part) const
    {
        std::size_t count = 0;
        for (std::string const& message : m_sinks.messages())
            count += message.find(part) != std::string::npos;
        return count;
    }

    TestSkin::TempFolder m_root;
    TestSkin::WorkingDirectory m_cwd{m_root.path()};
    TestSkin::CapturedMessages m_sinks;
    TestSkin::LibraryOnSkinSearch m_library;
};

// Four names of one file (the file, two hard links and a link): its rule is read once.
TEST_P(SkinImportsTest, HardLinksToOneSheetAreReadOnce)
{
    bfs::path const sheets = m_root.path() / "skin/stylesheets";
    m_root.write("skin/stylesheets/one.css", "A { n: 1; }\n");
    bfs::create_hard_link(sheets / "one.css", sheets / "two.css");
    bfs::create_hard_link(sheets / "one.css", sheets / "three.css");
    bfs::create_symlink("one.css", sheets / "four.css");
    std::size_t rulesA = 0;
    parseMain("@import url('one.css');\n@import url('two.css');\n@import url('three.css');\n@import url('four.css');\n",
              rulesA);
    EXPECT_EQ(rulesA, 1u);
    EXPECT_EQ(messagesWith("recursive import"), 3u);
}

// Imports past the bound are not looked up: one message, and the sheets after it are not read.
TEST_P(SkinImportsTest, ALoadLooksUpABoundedNumberOfImports)
{
    std::string main;
    for (unsigned i = 0; i < StyleParser2::sc_maxImports + 50; ++i) {
        std::string const name = "i" + std::to_string(i) + ".css";
        m_root.write("skin/stylesheets/" + name, "A { n: " + std::to_string(i) + "; }\n");
        main += "@import url('" + name + "');\n";
    }
    std::size_t rulesA = 0;
    parseMain(main, rulesA);
    EXPECT_EQ(rulesA, StyleParser2::sc_maxImports);
    EXPECT_EQ(messagesWith("more than 1024 imports in one load"), 1u);
    EXPECT_EQ(messagesWith("import"), 1u);
}

// An import through a link is read when the link stays inside the importing sheet's folder,
// wherever in it the link lies, and refused when it passes above that folder, even to come back:
// the same through the manager and without one.
TEST_P(SkinImportsTest, ImportsThroughLinksAreHeldToTheImportingSheetsFolder)
{
    bfs::path const sheets = m_root.path() / "skin/stylesheets";
    m_root.write("skin/stylesheets/x.css", "A { n: 1; }\n");
    m_root.write("skin/outside.css", "A { n: 2; }\n");
    bfs::create_directories(sheets / "sub/deep");
    bfs::create_symlink("../x.css", sheets / "sub/up.css");
    bfs::create_symlink("../../x.css", sheets / "sub/deep/up.css");
    bfs::create_symlink(sheets / "x.css", sheets / "sub/absolute.css");
    bfs::create_directory_symlink("sub", sheets / "sub-alias");
    bfs::create_symlink("../../outside.css", sheets / "sub/out.css");
    bfs::create_symlink("../../stylesheets/x.css", sheets / "sub/round-trip.css");
    struct Case {
        char const* name;
        bool read;
    };
    Case const cases[] = {
        {"sub/up.css", true},       {"sub/deep/up.css", true},        {"sub-alias/up.css", true},
        {"sub/absolute.css", true}, {"sub/out.css", false},            {"sub/round-trip.css", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t const refusals = messagesWith("resource name leaves its folder");
        std::size_t rulesA = 0;
        parseMain(std::string("@import url('") + c.name + "');\n", rulesA);
        EXPECT_EQ(rulesA, c.read ? 1u : 0u);
        EXPECT_EQ(messagesWith("resource name leaves its folder") - refusals, c.read ? 0u : 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Both, SkinImportsTest, ::testing::Bool(),
                         [](auto const& info) { return info.param ? "ThroughTheManager" : "WithoutAManager"; });

} // namespace
} // namespace ZV::ZWL
