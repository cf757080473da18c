// The fuzz target's seeds are real sheets, and the minimised inputs it keeps as regressions
// (StyleParser_fuzz_regressions: edge cases of the recovery rules, the bounds against hostile
// sheets, and every input it ever failed on) are read to their end, not merely survived, on the
// same road: read, rules taken over by a sheet.

#include "cmake/TestPaths.h"
#include "zwl/Core/Lib.h"
#include "zwl/resource/ManagerContainer.h"
#include "zwl/style/StyleParser2.h"
#include "zwl/style/StyleSheet.h"
#include "zwl/style/StyleSheetManager.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ZV::ZWL {
namespace {

namespace fs = boost::filesystem;

fs::path const s_style = fs::path(zv::test::sourceDir()) / "zwl/style";
fs::path const s_testdata = s_style / "testdata";

std::vector<fs::path> filesIn(fs::path const& folder)
{
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder), end; it != end; ++it)
        if (fs::is_regular_file(it->path()))
            files.push_back(it->path());
    return files;
}

std::string bytesOf(fs::path const& file)
{
    std::ifstream in(file.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class StyleCorpus : public ::testing::Test {
protected:
    StyleCorpus() { Lib::init(); }
    ~StyleCorpus() override { Lib::deInit(); }

    // The fuzz target's road; true when the text was read (not refused for its encoding).
    static bool replay(std::string const& text)
    {
        StyleSheet sheet(*ManagerContainer::get());
        StyleParser2 parser(&sheet);
        parser.checkBOM(text);
        if (!parser.processBuffer(text, "corpus"))
            return false;
        sheet.transferParsedRules(parser);
        return true;
    }
};

TEST_F(StyleCorpus, RegressionInputsAreReadToTheirEnd)
{
    for (fs::path const& file : filesIn(s_style / "StyleParser_fuzz_regressions"))
        EXPECT_TRUE(replay(bytesOf(file))) << file;
}

TEST_F(StyleCorpus, SeedsAreRealSheets)
{
    auto const seeds = filesIn(s_testdata / "seeds");
    ASSERT_FALSE(seeds.empty());
    for (fs::path const& file : seeds) {
        StyleParser2 parser;
        EXPECT_TRUE(parser.processFile(file)) << file;
        EXPECT_FALSE(parser.getRules().empty()) << file;
    }
    EXPECT_EQ(bytesOf(s_testdata / "seeds/default.css"), StyleSheetManager::sc_defaultStyleSheet);
}

} // namespace
} // namespace ZV::ZWL
