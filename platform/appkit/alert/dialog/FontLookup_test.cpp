/*
 * Tests font lookup and TextRenderer against the installed system fonts and against a private
 * folder. FontFolder is a guard that points lookups at an empty temporary folder and returns them
 * to the system fonts when destroyed. The system tests expect DejaVu Sans to be installed.
 */
#include "platform/appkit/alert/dialog/FontLookup.h"

#include "platform/appkit/alert/dialog/TextRenderer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;
namespace platform::appkit::alert {

namespace {

// A font folder of the test's own, the only one lookups see while it lives.
struct FontFolder {
    // The process id keeps concurrent runs in separate folders.
    fs::path folder = fs::temp_directory_path() / ("zv-fonts-" + std::to_string(::getpid()));
    FontFolder()
    {
        fs::create_directories(folder);
        useFontFolder(folder.string());
    }
    ~FontFolder()
    {
        useFontFolder("");
        fs::remove_all(folder);
    }
};

TEST(FontLookup, FindsTheInstalledFamilyAndWeight)
{
    struct Case {
        char const* pattern;
        char const* file;
    } const cases[] = {
        {"DejaVu Sans", "DejaVuSans.ttf"},
        {"DejaVu Sans:bold", "DejaVuSans-Bold.ttf"},
    };
    for (Case const& c : cases) {
        auto const font = findFont(c.pattern);
        ASSERT_TRUE(font) << c.pattern;
        EXPECT_EQ(fs::path(font->path).filename(), c.file) << c.pattern;
        EXPECT_EQ(font->index, 0);
    }
}

TEST(FontLookup, AMissingFamilyGetsTheInstalledFontThatComesClosest)
{
    FontFolder fonts;
    auto const dejavu = findFont("DejaVu Sans");
    // Only the empty folder is searched, so no font is found.
    ASSERT_FALSE(dejavu) << "the folder is empty";
    // Lookups return to the system fonts briefly, to find a real font file to copy into the
    // folder.
    useFontFolder("");
    auto const system = findFont("DejaVu Sans");
    ASSERT_TRUE(system);
    fs::copy_file(system->path, fonts.folder / "OnlyFont.ttf");
    useFontFolder(fonts.folder.string());
    // The family does not exist, and the one copied file is the closest match, so substitution
    // picks it.
    auto const substitute = findFont("No Such Family:bold");
    ASSERT_TRUE(substitute);
    EXPECT_EQ(fs::path(substitute->path).filename(), "OnlyFont.ttf");
}

TEST(TextRenderer, WithoutAFontItSaysWhyAndDrawsNothing)
{
    FontFolder fonts;
    TextRenderer text("DejaVu Sans", 13);
    EXPECT_FALSE(text.ready());
    EXPECT_NE(text.problem().find("\"DejaVu Sans\""), std::string::npos) << text.problem();
    // The empty folder leaves no face, so the width is 0.
    EXPECT_EQ(text.width("abc"), 0);
}

TEST(TextRenderer, MeasuresTextAndDropsInvalidBytes)
{
    TextRenderer text("DejaVu Sans", 13);
    ASSERT_TRUE(text.ready()) << text.problem();
    EXPECT_TRUE(text.problem().empty());
    EXPECT_GT(text.width("abc"), text.width("ab"));
    // The literal is split so "b" is not read as a third hex digit. The lone 0xC3 lead byte and
    // the stray 0x80 are both dropped, leaving "ab".
    EXPECT_EQ(text.width("a\xC3" "b\x80"), text.width("ab")) << "invalid bytes take no room";
}

} // namespace
}  // namespace platform::appkit::alert
