/*
 * Tests Font against the build's test font: widths, byte offsets under a point, alignment offsets,
 * line height per backing scale, glyph and underline pixels, line layout, clipping, and fonts that
 * fail to load. Each test loads its font under its own file name, because the system engine keeps
 * the first bytes stored under a name for the whole run. Drawing goes into InkPic pictures cleared
 * to zero, so any non-zero pixel counts as ink. Expected numbers follow from the test font's fixed
 * advances and its baseline 16 pixels below the line top at 20 pixels.
 */
#include "ui/font/Font.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "ui/font/testdata/TestFont.h"
#include "ui/picture/Picture.h"
#include "ui/resource/ResourceFacade.h"

namespace ZV::UIA {
namespace {

using Bytes = std::vector<uint8_t>;

// Reads the test font once for the suite; every test loads from the shared s_font bytes.
class FontTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    s_font = TestFont::read();
    ASSERT_FALSE(s_font.empty());
  }
  static Bytes readFile(const std::string& path) { return TestFont::readFile(path); }
  static std::unique_ptr<Font> load(Bytes& bytes, const std::string& name, int size, uint32_t style = 0) {
    return TestFont::load(bytes, name, size, style);
  }

  static Bytes s_font;
};

Bytes FontTest::s_font;

struct InkPic : Picture {
  InkPic(int w, int h) {
    setSize(w, h, true);
    clear(0);
  }
  // Scans rows from the top and returns the first with any non-zero pixel, or -1 when nothing was
  // drawn; the layout tests compare it with the expected glyph top.
  int firstInkedRow() const {
    for (int y = 0; y < getHeight(); ++y)
      for (int x = 0; x < getWidth(); ++x)
        if (getRow(y)[x] != 0) return y;
    return -1;
  }
  bool blank() const { return firstInkedRow() < 0; }
};

TEST_F(FontTest, Measures) {
  auto font = load(s_font, "measures.ttf", 20);
  EXPECT_EQ(font->getCharHeight(), 20);
  // At 20 pixels "ab" is 10 + 12 = 22. Measuring stops at the newline, a length of 2 cuts "abab"
  // to "ab", and "a b" adds the space's 6 for 28.
  struct Case { const char* text; int length; int width; } cases[] = {
      {"ab", -1, 22}, {"ab\ncd", -1, 22}, {"abab", 2, 22}, {"", -1, 0}, {"a b", -1, 28},
      {"e\xCC\x81", -1, 14},  // e + combining acute measures as the precomposed glyph
      {"c", -1, 8},           // unmapped: '?'
  };
  for (const auto& c : cases) EXPECT_EQ(font->getStringWidth(c.text, c.length), c.width) << c.text;
  // The multiline width is the widest line, 24 for "bb"; a trailing newline leaves the width of
  // "ab".
  EXPECT_EQ(font->getStringWidthMultiline("a\nbb"), 24);
  EXPECT_EQ(font->getStringWidthMultiline("ab\n"), 22);
}

TEST_F(FontTest, CharPositions) {
  auto font = load(s_font, "positions.ttf", 20);
  // Over "aaa" each character spans 10 pixels. At x 10, exactly on a boundary, eDown gives the
  // character starting there (1) and eUp its end (2). eNearest at 8 rounds up to the boundary at
  // 10, and past the text eUp stops at 3.
  struct Case { int x; Font::eRounding rounding; int offset; } cases[] = {
      {0, Font::eNearest, 0}, {10, Font::eNearest, 1}, {10, Font::eDown, 1}, {10, Font::eUp, 2},
      {2, Font::eNearest, 0}, {8, Font::eNearest, 1}, {15, Font::eDown, 1}, {15, Font::eUp, 2}, {100, Font::eUp, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(font->getCharPos("aaa", c.x, c.rounding), c.offset) << c.x << " " << c.rounding;
  // Offsets are in bytes: é spans x 10 to 24 and bytes 1 to 3, so x 13 gives its start, 1, or its
  // end, 3.
  EXPECT_EQ(font->getCharPos("a\xC3\xA9", 13, Font::eDown), 1);  // inside the two-byte é
  EXPECT_EQ(font->getCharPos("a\xC3\xA9", 13, Font::eUp), 3);
  // The search stops at the newline, so x 50 cannot go past offset 2.
  EXPECT_EQ(font->getCharPos("aa\naa", 50, Font::eNearest), 2);
}

TEST_F(FontTest, AlignmentOffsets) {
  auto font = load(s_font, "align.ttf", 20);
  // A 10-pixel "a" in 15 pixels gives (15 - 10 + 1) / 2 = 3 centred, 15 - 10 = 5 right and 0 left.
  EXPECT_EQ(font->getHorizontalAlignmentOffset("a", Font::eAlignment(0), 15), 3);
  EXPECT_EQ(font->getHorizontalAlignmentOffset("a", Font::eRight, 15), 5);
  EXPECT_EQ(font->getHorizontalAlignmentOffset("a", Font::eLeft, 15), 0);
  // Text wider than the width ("abab", 44 pixels) is expected at 0 rather than at a negative
  // offset.
  EXPECT_EQ(font->getHorizontalAlignmentOffset("abab", Font::eRight, 15), 0);
  // Only the first line is measured, so "a" over "bbbb" still gives 5.
  EXPECT_EQ(font->getHorizontalAlignmentOffset("a\nbbbb", Font::eRight, 15), 5);
}

TEST_F(FontTest, BackingScales) {
  // FreeType reports the underline's centre (position - thickness / 2, -125 units), so at 12
  // pixels ascent 10 minus underline -2 reaches the line height of 12, which grows by one.
  auto font = load(s_font, "scales.ttf", 12);
  EXPECT_EQ(font->getCharHeight(), 13);
  // Scale 2 asks for a 24-pixel face: the height becomes 24 and the 6-pixel "a" becomes 12.
  font->setBackingScaleFactor(2.0f);
  EXPECT_EQ(font->getCharHeight(), 24);
  EXPECT_EQ(font->getStringWidth("a", -1), 12);
  font->setBackingScaleFactor(std::nanf(""));  // no cache: measured as a font without one
  EXPECT_EQ(font->getCharHeight(), 10);
  EXPECT_EQ(font->getStringWidth("a", -1), 0);
  // Going back to scale 1 restores the first measures.
  font->setBackingScaleFactor(1.0f);
  EXPECT_EQ(font->getCharHeight(), 13);
  EXPECT_EQ(font->getStringWidth("a", -1), 6);
}

TEST_F(FontTest, RendersGlyphsInTheTextColour) {
  auto font = load(s_font, "render.ttf", 20);
  InkPic p(60, 40);
  font->renderTextMultiline(p, {0, 0, 60, 40}, "a", 0xFFFF0000, Font::eAlignment(Font::eLeft | Font::eTop), 0);
  // Box from x 1..9, rows baseline - 16 .. baseline + 4 with the baseline at 16.
  EXPECT_EQ(p.getRow(10)[5], 0xFFFE0000u);
  // With top alignment the glyph top, 16 above the baseline, lands on row 0 at full alpha, and
  // column 20, past the 10-pixel advance, stays blank.
  EXPECT_EQ(p.getRow(0)[5] >> 24, 0xFFu);
  EXPECT_EQ(p.getRow(10)[20], 0u);
  EXPECT_EQ(p.firstInkedRow(), 0);
  // Drawing must leave the picture without a clip of its own.
  EXPECT_FALSE(p.isClipSet());
}

TEST_F(FontTest, UnknownCodePointsDrawTheFallbackGlyph) {
  auto font = load(s_font, "fallback.ttf", 20);
  InkPic unknown(40, 30), question(40, 30);
  const auto top = Font::eAlignment(Font::eLeft | Font::eTop);
  font->renderTextMultiline(unknown, {0, 0, 40, 30}, "\xE4\xB8\x80", 0xFF00FF00, top, 0);  // U+4E00
  font->renderTextMultiline(question, {0, 0, 40, 30}, "?", 0xFF00FF00, top, 0);
  // The fallback must draw something, so the comparison below cannot pass on two blank pictures.
  EXPECT_FALSE(question.blank());
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(unknown.getRow(y)[x], question.getRow(y)[x]);
}

TEST_F(FontTest, LayoutOfLines) {
  auto font = load(s_font, "layout.ttf", 20);
  struct Case { const char* name; const char* text; uint32_t alignment; int spacing; int firstRow; } cases[] = {
      // Two lines of 20 with spacing 2: 42 high; centred in 100 the first baseline is at
      // 10 + 16 + 29, the glyph tops 16 above it.
      {"centred", "a\na", Font::eLeft, 2, 10 + 29},
      {"top", "a\na", Font::eLeft | Font::eTop, 2, 10},
      {"bottom", "a\na", Font::eLeft | Font::eBottom, 2, 110 - 42},
  };
  for (const auto& c : cases) {
    InkPic p(80, 140);
    // The rect runs from row 10 to 110: top alignment puts the first glyph top at 10, and bottom
    // alignment puts the top of the 42-pixel block at 110 - 42 = 68.
    font->renderTextMultiline(p, {0, 10, 80, 110}, c.text, 0xFF0000FF, Font::eAlignment(c.alignment), c.spacing);
    EXPECT_EQ(p.firstInkedRow(), c.firstRow) << c.name;
  }
  InkPic centred(80, 40);
  // eTop alone sets no horizontal bit, so the line is centred horizontally.
  font->renderTextMultiline(centred, {0, 0, 80, 40}, "a", 0xFF0000FF, Font::eTop, 0);
  EXPECT_EQ(centred.getRow(5)[35 + 5], 0xFF0000FEu);  // x offset (80 - 10 + 1) / 2 = 35
  EXPECT_EQ(centred.getRow(5)[34], 0u);
}

TEST_F(FontTest, ClipAndTransparency) {
  auto font = load(s_font, "clip.ttf", 20);
  InkPic p(60, 40);
  // A colour with zero alpha draws nothing.
  font->renderTextMultiline(p, {0, 0, 60, 40}, "aaa", 0x00FF0000, Font::eTop, 0);
  EXPECT_TRUE(p.blank());
  p.setClipRect({0, 0, 5, 40});
  font->renderTextMultiline(p, {0, 0, 60, 40}, "a", 0xFFFF0000, Font::eAlignment(Font::eLeft | Font::eTop), 0);
  EXPECT_NE(p.getRow(10)[4], 0u);
  EXPECT_EQ(p.getRow(10)[5], 0u);
  // The caller's clip cuts the glyph at column 5 and stays in place, unchanged, after drawing.
  EXPECT_TRUE(p.isClipSet());
  EXPECT_EQ(p.getClipRect().right, 5);
}

TEST_F(FontTest, Underline) {
  auto font = load(s_font, "underline.ttf", 20, Font::eUnderline);
  InkPic p(60, 40);
  // A space has no ink, so every pixel drawn here belongs to the underline.
  font->renderTextMultiline(p, {0, 0, 60, 40}, " ", 0xFFFF0000, Font::eAlignment(Font::eLeft | Font::eTop), 0);
  // Underline position -3 (FreeType's -125 units, below the baseline at 16), one pixel thick,
  // as wide as the space's 6 pixels.
  EXPECT_EQ(p.getRow(19)[0], 0xFFFF0000u);
  EXPECT_EQ(p.getRow(19)[5], 0xFFFF0000u);
  EXPECT_EQ(p.getRow(19)[6], 0u);
  EXPECT_EQ(p.getRow(18)[0], 0u);
  EXPECT_EQ(p.getRow(20)[0], 0u);
}

TEST_F(FontTest, FontsThatCannotLoad) {
  Bytes junk(500, 0x33), empty;
  // Half of the test font keeps its TrueType signature, so it gets past the signature check yet
  // still fails to load.
  Bytes truncated(s_font.begin(), s_font.begin() + s_font.size() / 2);
  for (auto* bytes : {&junk, &empty, &truncated}) {
    // The size is part of the name, so each input is stored under a name of its own.
    auto font = load(*bytes, "broken" + std::to_string(bytes->size()) + ".ttf", 20);
    EXPECT_EQ(font->getCharHeight(), 10);
    EXPECT_EQ(font->getStringWidth("abc", -1), 0);
    InkPic p(20, 20);
    font->renderTextMultiline(p, {0, 0, 20, 20}, "a", 0xFFFFFFFF, Font::eTop, 0);
    EXPECT_TRUE(p.blank());
  }
  // A resource id that the test never registers gives the same unloaded height.
  Font missing(Font::CreateData{"", 4242, 20, Font::eByResourceId, getSystemFontEngine().handle()});
  EXPECT_EQ(missing.getCharHeight(), 10);
}

// A bitmap-only face (here BDF, one of FreeType's bitmap formats) has no design units to take
// metrics from and 1-bit glyphs: it is refused like a file that does not load.
TEST_F(FontTest, BitmapOnlyFontsAreRefused) {
  // Builds a BDF file in memory with two 8-pixel glyphs, for '?' and 'a'.
  std::string bdf =
      "STARTFONT 2.1\nFONT -misc-zvtest-medium-r-normal--8-80-75-75-c-80-iso10646-1\nSIZE 8 75 75\n"
      "FONTBOUNDINGBOX 8 8 0 -1\nSTARTPROPERTIES 2\nFONT_ASCENT 7\nFONT_DESCENT 1\nENDPROPERTIES\nCHARS 2\n";
  for (const char* glyph : {"question 63", "a 97"}) {
    const std::string g(glyph);
    bdf += "STARTCHAR " + g.substr(0, g.find(' ')) + "\nENCODING " + g.substr(g.find(' ') + 1) +
           "\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 -1\nBITMAP\n";
    for (int row = 0; row < 8; ++row) bdf += row % 2 ? "FF\n" : "81\n";
    bdf += "ENDCHAR\n";
  }
  bdf += "ENDFONT\n";
  Bytes bytes(bdf.begin(), bdf.end());
  // Neither the font's own 8 pixels nor 16 gives a face.
  for (int size : {8, 16}) {
    auto font = load(bytes, "bitmap.bdf", size);
    EXPECT_EQ(font->getCharHeight(), 10);
    EXPECT_EQ(font->getStringWidth("a?", -1), 0);
    InkPic p(20, 20);
    font->renderTextMultiline(p, {0, 0, 20, 20}, "a", 0xFFFFFFFF, Font::eTop, 0);
    EXPECT_TRUE(p.blank());
  }
}

TEST_F(FontTest, LoadsFromTheResourceMap) {
  // Registers the test font as TTFd resource 31 and clears the map right after construction; "b"
  // still measures 12 afterwards.
  auto& types = ResourceFacade::resourceMap().types;
  types[ResourceFacade::typeKey("TTFd")] = std::make_unique<ResourceMap::IdMap>();
  (*types[ResourceFacade::typeKey("TTFd")])[31] = {s_font.data(), s_font.size()};
  Font font(Font::CreateData{"", 31, 20, Font::eByResourceId, getSystemFontEngine().handle()});
  ResourceFacade::clearResourceMap();
  EXPECT_EQ(font.getCharHeight(), 20);
  EXPECT_EQ(font.getStringWidth("b", -1), 12);
}

TEST_F(FontTest, DebianFontInPlace) {
  const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  Bytes dejavu = readFile(path);
  // The test is skipped, not failed, when the system font file is absent.
  if (dejavu.empty()) GTEST_SKIP() << path << " (fonts-dejavu-core) is not installed";
  auto font = load(dejavu, "DejaVuSans.ttf", 14, Font::eHinting);
  // Only bounds are checked, because this font's metrics are not those of the test font.
  EXPECT_GT(font->getCharHeight(), 14);
  EXPECT_GT(font->getStringWidth("Hello", -1), 20);
  // A private-use code point has no glyph: measured and drawn as '?'.
  EXPECT_EQ(font->getStringWidth("\xEE\x80\x80", -1), font->getStringWidth("?", -1));
  InkPic p(100, 30);
  font->renderTextMultiline(p, {0, 0, 100, 30}, "Hello \xC3\xA9", 0xFF000000, Font::eLeft, 0);
  EXPECT_FALSE(p.blank());
}

} // namespace
} // namespace ZV::UIA
