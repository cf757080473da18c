// The bounds of a skin's fonts and pictures, each at its edge: a font file (8 MiB), all font
// files (16 MiB), a font size (128 pixels), a picture's pixels (4,194,304), all pictures'
// pixels (8,388,608) and the scans of a progressive JPEG (64). Each table has a row exactly at
// the bound, which is taken, and one just past it, which is refused with one message and taken
// as missing. The files are real: the test font padded with trailing bytes (sparse), and PNG or
// JPEG files of a few kilobytes.

#include "zwl/resource/ManagerContainer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "ui/font/Font.h"
#include "ui/font/testdata/TestFont.h"
#include "ui/picture/Picture.h"
#include "ui/picture/readers/TestImages.h"
#include "zwl/resource/testsupport/TestSkin.h"
#include "zwl/style/PropertyNames.h"
#include "zwl/style/StyleSheet.h"
#include "zwl/style/StyleTestSupport.h"

namespace ZV::ZWL {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace bfs = boost::filesystem;

constexpr long long s_edgeMebibyte = 1024 * 1024;

class SkinEdgeTest {
protected:
  ManagerContainer& container() { return *ManagerContainer::get(); }
  static UIA::Font::CreateData edgeFontData(std::string const& name, int32_t size) {
    return {name, 0, size, 0, UIA::getSystemFontEngine().handle()};
  }
  // The test font with trailing bytes up to the size (sparse): a real font of that many bytes.
  void paddedFont(std::string const& name, long long size) {
    static UIA::TestFont::Bytes const font = UIA::TestFont::read();
    ASSERT_FALSE(font.empty()) << "the build did not make the test font";
    ASSERT_LE(font.size(), size_t(size));
    bfs::path const file = m_root.write("skin/fonts/" + name, font);
    ASSERT_EQ(::truncate(file.c_str(), off_t(size)), 0);
  }

  TestSkin::TempFolder m_root;
  TestSkin::WorkingDirectory m_cwd{m_root.path()};
  TestSkin::CapturedMessages m_sinks;
  TestSkin::LibraryOnSkinSearch m_library;
};

// ---- font files ----

struct FontFileEdgeCase {
  char const* name;
  std::vector<long long> sizes; // of the skin's font files, asked for in order
  char const* refusal;          // of the last file, or null when it is taken
};

void PrintTo(FontFileEdgeCase const& c, std::ostream* out) { *out << c.name; }

class SkinFontFileEdge : public SkinEdgeTest, public ::testing::TestWithParam<FontFileEdgeCase> {};

// A taken file gives a font with its face ("ab" is 22 pixels wide at 20); the refused one no font.
TEST_P(SkinFontFileEdge, TheFileThatWouldPassTheBoundIsRefused) {
  FontFileEdgeCase const& c = GetParam();
  // Names of their own: the font engine keeps a file's bytes for the process under its name.
  std::vector<std::string> names;
  for (size_t i = 0; i < c.sizes.size(); ++i) {
    names.push_back("edge-file-" + std::to_string(c.sizes[i]) + "-" + std::to_string(i) + ".ttf");
    paddedFont(names.back(), c.sizes[i]);
  }
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    UIA::Font const* font = container().getFont(edgeFontData(names[i], 20));
    if (i + 1 < names.size() || !c.refusal) {
      ASSERT_NE(font, nullptr);
      EXPECT_EQ(font->getStringWidth("ab", 2), 22);
    } else {
      EXPECT_EQ(font, nullptr);
    }
  }
  if (c.refusal)
    EXPECT_THAT(m_sinks.messages(), ElementsAre(AllOf(HasSubstr("\"fonts/" + names.back() + "\""), HasSubstr(c.refusal))));
  else
    EXPECT_THAT(m_sinks.messages(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SkinFontFileEdge,
    ::testing::Values(
        FontFileEdgeCase{"a file of 8 MiB", {8 * s_edgeMebibyte}, nullptr},
        FontFileEdgeCase{"a file one byte past 8 MiB",
                         {8 * s_edgeMebibyte + 1},
                         "is larger than the limit of 8388608 bytes for a font file (8388609 bytes)"},
        FontFileEdgeCase{"files of 16 MiB together", {8 * s_edgeMebibyte, 7 * s_edgeMebibyte, s_edgeMebibyte}, nullptr},
        FontFileEdgeCase{"files one byte past 16 MiB together",
                         {8 * s_edgeMebibyte, 7 * s_edgeMebibyte, s_edgeMebibyte + 1},
                         "would pass the limit of 16777216 bytes for all the skin's font files (1048577 bytes after "
                         "15728640)"}),
    [](auto const& info) { return std::to_string(info.index); });

// ---- font size ----

class SkinFontSizeEdge : public SkinEdgeTest, public ::testing::TestWithParam<int32_t> {};

// A sheet's font size at the bound makes the font of that size; one past is refused with a
// message, and the rule's font keeps the default size.
TEST_P(SkinFontSizeEdge, TheSizePastTheBoundIsRefused) {
  int32_t const size = GetParam();
  m_root.write("skin/fonts/edge-size.ttf", UIA::TestFont::read());
  m_root.write("skin/stylesheets/main.css",
               "A { font-name: url('edge-size.ttf'); font-size: " + std::to_string(size) + "; }\n");
  StyleSheet sheet(container());
  ASSERT_TRUE(sheet.load("main.css"));
  test::ClassWidget a("A");
  Property const* font = sheet.findProperty(a, properties::font);
  ASSERT_TRUE(font && *font->get<UIA::Font const*>());
  int32_t const taken = size <= UIA::Font::kMaxSize ? size : 12;
  // "a" is half an em wide.
  EXPECT_EQ((*font->get<UIA::Font const*>())->getStringWidth("a", 1), taken / 2);
  if (size <= UIA::Font::kMaxSize)
    EXPECT_THAT(m_sinks.messages(), IsEmpty());
  else
    EXPECT_THAT(m_sinks.messages(), ElementsAre(AllOf(HasSubstr("main.css"), HasSubstr("refused font-size 129: larger "
                                                                                       "than the limit of 128 pixels"))));
}

INSTANTIATE_TEST_SUITE_P(Table, SkinFontSizeEdge, ::testing::Values(128, 129),
                         [](auto const& info) { return std::to_string(info.param); });

// ---- pictures ----

// A grey PNG of the size, a few kilobytes however large; made once per size.
UIA::TestImages::Bytes const& edgeGreyPng(int width, int height) {
  static std::map<std::pair<int, int>, UIA::TestImages::Bytes> made;
  auto& png = made[{width, height}];
  if (png.empty())
    png = UIA::TestImages::writePng(UIA::TestImages::PngParams(width, height, PNG_COLOR_TYPE_GRAY, 8,
                                                               UIA::TestImages::Bytes(size_t(width) * size_t(height), 90)));
  return png;
}

struct PictureUse {
  int width, height;
  bool anotherCopy; // the file of the use before, under other properties: a copy of its pixels
};

struct PictureEdgeCase {
  char const* name;
  std::vector<PictureUse> uses; // asked for in order, of files p0.png, p1.png...
  char const* refusal;          // of the last use, or null when it is taken
};

void PrintTo(PictureEdgeCase const& c, std::ostream* out) { *out << c.name; }

class SkinPictureEdge : public SkinEdgeTest, public ::testing::TestWithParam<PictureEdgeCase> {};

TEST_P(SkinPictureEdge, ThePictureThatWouldPassTheBoundIsMissing) {
  PictureEdgeCase const& c = GetParam();
  UIA::PictureProperties bordered;
  bordered.setFixedLeft(1);
  bordered.setHorzResizable(true);
  std::string file;
  for (size_t i = 0; i < c.uses.size(); ++i) {
    PictureUse const& use = c.uses[i];
    if (!use.anotherCopy) {
      file = "p" + std::to_string(i) + ".png";
      m_root.write("skin/pictures/" + file, edgeGreyPng(use.width, use.height));
    }
    SCOPED_TRACE(file);
    UIA::Picture const* picture =
        container().getImage(file, use.anotherCopy ? bordered : UIA::PictureProperties()).resolve(1.0f);
    if (i + 1 < c.uses.size() || !c.refusal) {
      ASSERT_NE(picture, nullptr);
      EXPECT_EQ(picture->getWidth(), use.width);
      EXPECT_EQ(picture->getHeight(), use.height);
    } else {
      EXPECT_EQ(picture, nullptr);
    }
  }
  if (c.refusal)
    EXPECT_THAT(m_sinks.messages(), ElementsAre(AllOf(HasSubstr("\"pictures/" + file + "\""), HasSubstr(c.refusal))));
  else
    EXPECT_THAT(m_sinks.messages(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SkinPictureEdge,
    ::testing::Values(
        PictureEdgeCase{"a picture of 2048 x 2048 pixels", {{2048, 2048, false}}, nullptr},
        // 4,194,305 is 2113 x 1985.
        PictureEdgeCase{"a picture of one pixel more",
                        {{2113, 1985, false}},
                        "is larger than the limit of 4194304 pixels for a picture (4194305 pixels)"},
        PictureEdgeCase{"pictures of 8,388,608 pixels together",
                        {{2048, 2048, false}, {2048, 2047, false}, {2048, 1, false}},
                        nullptr},
        PictureEdgeCase{"pictures of one pixel more together",
                        {{2048, 2048, false}, {2048, 2047, false}, {2049, 1, false}},
                        "would pass the limit of 8388608 pixels for all the skin's pictures (2049 pixels after "
                        "8386560)"},
        // A picture under other properties is a copy of its pixels, counted like a decode.
        PictureEdgeCase{"pictures and a copy of 8,388,608 pixels together",
                        {{2048, 2048, false}, {2048, 2047, false}, {32, 32, false}, {32, 32, true}},
                        nullptr},
        PictureEdgeCase{"pictures and a copy of one pixel more together",
                        {{2048, 2048, false}, {2048, 2047, false}, {1, 1, false}, {32, 32, false}, {32, 32, true}},
                        "with other properties would pass the limit of 8388608 pixels for all the skin's pictures"}),
    [](auto const& info) { return std::to_string(info.index); });

// ---- scans of a progressive JPEG ----

// A grey progressive JPEG of this many scans (64 or more): its DC coefficients, in one scan or,
// past 64, refined bit by bit, then each AC coefficient in a scan of its own.
UIA::TestImages::Bytes edgeJpegOfScans(int scans) {
  UIA::TestImages::JpegParams params;
  params.width = params.height = 16;
  params.components = 1;
  params.input = params.stored = JCS_GRAYSCALE;
  params.pixel = {150};
  int const dcBits = scans - 63;
  for (int bit = dcBits - 1; bit >= 0; --bit)
    params.scanScript.push_back({1, {0}, 0, 0, bit == dcBits - 1 ? 0 : bit + 1, bit});
  for (int k = 1; k <= 63; ++k) params.scanScript.push_back({1, {0}, k, k, 0, 0});
  return UIA::TestImages::writeJpeg(params);
}

class SkinJpegScanEdge : public SkinEdgeTest, public ::testing::TestWithParam<int> {};

TEST_P(SkinJpegScanEdge, TheScanPastTheBoundStopsTheDecode) {
  int const scans = GetParam();
  m_root.write("skin/pictures/scans.jpg", edgeJpegOfScans(scans));
  UIA::Picture const* picture = container().getImage("scans.jpg", {}).resolve(1.0f);
  if (scans <= ManagerContainer::sc_maxJpegScans) {
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getWidth(), 16);
    EXPECT_NEAR(int(picture->getRow(8)[8] & 0xFFu), 150, 2);
    EXPECT_THAT(m_sinks.messages(), IsEmpty());
  } else {
    EXPECT_EQ(picture, nullptr);
    EXPECT_THAT(m_sinks.messages(), ElementsAre(AllOf(HasSubstr("\"pictures/scans.jpg\""), HasSubstr("more than 64 scans"))));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SkinJpegScanEdge, ::testing::Values(64, 65),
                         [](auto const& info) { return std::to_string(info.param); });

} // namespace
} // namespace ZV::ZWL
