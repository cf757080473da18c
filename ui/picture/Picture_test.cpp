/*
 * Tests Picture and its PictureProperties base: property setters and the 33-byte record in both
 * byte orders, animation frame size, storage reuse and size limits, origin and clip handling, the
 * line, rectangle, fill and invert drawing calls, both compositing modes and the empty-area flags
 * of nine-slice skins. Most drawing tests paint onto a Pic cleared to a known colour and compare
 * the set of pixels that changed() reports with the exact expected set, so any stray or missing
 * pixel fails.
 */
#include "ui/picture/Picture.h"

#include "gp/stream/MemoryStream.h"

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace ZV::UIA {
namespace {

using ZV::GP::Point;
using ZV::GP::Rect;

// kClear is the default background of Pic, so changed() reports exactly the pixels a call drew.
constexpr uint32_t kRed = 0xFFFF0000, kClear = 0x00000000;

// A picture of the given size, every pixel set to fill.
struct Pic : Picture {
  Pic(int w, int h, uint32_t fill = kClear) {
    EXPECT_TRUE(setSize(w, h, true));
    clear(fill);
  }
};

// Returns the raw (x, y) storage positions of every pixel that differs from background; the origin
// plays no part, and a sorted set makes the comparison independent of drawing order.
std::set<std::pair<int, int>> changed(const Picture& p, uint32_t background = kClear) {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < p.getHeight(); ++y)
    for (int x = 0; x < p.getWidth(); ++x)
      if (p.getRow(y)[x] != background) out.insert({x, y});
  return out;
}

// Orientation toggles between the two enum values, and each resize setter touches only its own
// bit: vertical is 1, horizontal 2, both 3, and clearing horizontal leaves 1.
TEST(PictureProperties, SettersKeepTheOtherBits) {
  Picture p;
  EXPECT_EQ(p.getAnimationOrientation(), PictureProperties::eVertical);
  p.setHorizontalAnimation(true);
  EXPECT_EQ(p.getAnimationOrientation(), PictureProperties::eHorizontal);
  p.setHorizontalAnimation(false);
  EXPECT_EQ(p.getAnimationOrientation(), PictureProperties::eVertical);
  p.setVertResizable(true);
  p.setHorzResizable(true);
  EXPECT_EQ(p.getResizeFlags(), 3u);
  p.setHorzResizable(false);
  EXPECT_EQ(p.getResizeFlags(), 1u);
}

// The record is laid out as version at bytes 0 to 3, alpha at 4, orientation 5 to 8, frame count 9
// to 12, resize flags 13 to 16, then top, bottom, left and right at 17, 21, 25 and 29, ending at
// 33.
TEST(PictureProperties, RecordRoundTrip) {
  Picture p;
  p.setAlphaChannel(true);
  p.setHorizontalAnimation(true);
  p.setNumAnimations(4);
  p.setVertResizable(true);
  p.setFixedTop(-3);
  p.setFixedBottom(7);
  p.setFixedLeft(11);
  // Four distinct bytes, so a swapped byte order cannot go unnoticed.
  p.setFixedRight(0x01020304);
  for (auto order : {ZV::GP::Endian::eLittleEndian, ZV::GP::Endian::eBigEndian}) {
    unsigned char bytes[40] = {};
    ZV::GP::MemoryStream out;
    out.getMemoryStorage().init(ZV::GP::IStorage::eAccessReadWrite, bytes, sizeof bytes);
    out.setByteOrder(order);
    EXPECT_TRUE(p.write(out));
    EXPECT_EQ(out.getStorage()->getPos64(), 33);
    if (order == ZV::GP::Endian::eLittleEndian) {
      EXPECT_EQ((std::vector<unsigned char>(bytes, bytes + 6)), (std::vector<unsigned char>{1, 0, 0, 0, 1, 2}));
      // The fixed right border starts at byte 29; in little-endian its low byte 4 comes first.
      EXPECT_EQ(bytes[29], 4);
    } else {
      EXPECT_EQ((std::vector<unsigned char>(bytes, bytes + 6)), (std::vector<unsigned char>{0, 0, 0, 1, 1, 0}));
    }
    ZV::GP::MemoryStream in;
    // The reading stream holds exactly 33 bytes, so reaching the end state shows that read
    // consumed the whole record and nothing more.
    in.getMemoryStorage().init(ZV::GP::IStorage::eAccessRead, bytes, 33);
    in.setByteOrder(order);
    Picture q;
    EXPECT_TRUE(q.read(in));
    // Compared as PictureProperties so that only the record fields, through tie(), take part.
    EXPECT_TRUE(static_cast<const PictureProperties&>(q) == static_cast<const PictureProperties&>(p));
    EXPECT_EQ(in.getStorage()->getState(), ZV::GP::IStorage::eStateEnd);
  }
}

// Frames split the picture along the orientation: 3 vertical frames of 100 x 30 are 100 x 10, 3
// horizontal ones 100 / 3 = 33 wide (integer division), and 0 or 1 frames leave the whole picture.
TEST(Picture, AnimationFrameSize) {
  struct Case { bool horizontal; uint32_t frames; uint32_t w, h; } cases[] = {
      {false, 3, 100, 10}, {true, 3, 33, 30}, {false, 0, 100, 30}, {true, 0, 100, 30}, {false, 1, 100, 30}};
  for (const auto& c : cases) {
    Pic p(100, 30);
    p.setHorizontalAnimation(c.horizontal);
    p.setNumAnimations(c.frames);
    EXPECT_EQ(p.getAnimationWidth(), c.w);
    EXPECT_EQ(p.getAnimationHeight(), c.h);
  }
}

// Capacity is in bytes: 100 x 100 x 4 = 40000 is kept when shrinking with false and cut to 400
// with true; an empty size with true leaves 16 bytes.
TEST(Picture, StorageReuseAndLimits) {
  Picture p;
  EXPECT_FALSE(p.setSize(0, 0, false));  // never had a block
  EXPECT_EQ(p.getCapacity(), 0u);
  EXPECT_TRUE(p.setSize(100, 100, false));
  EXPECT_EQ(p.getCapacity(), 40000u);
  EXPECT_TRUE(p.setSize(10, 10, false));
  EXPECT_EQ(p.getCapacity(), 40000u);
  EXPECT_TRUE(p.setSize(10, 10, true));
  EXPECT_EQ(p.getCapacity(), 400u);
  EXPECT_TRUE(p.setSize(0, 0, true));
  EXPECT_EQ(p.getCapacity(), 16u);
  // Sizes from hostile files: computed in 64 bits and refused above the cap, leaving the
  // picture as it was.
  EXPECT_TRUE(p.setSize(3, 3, true));
  // 65535 x 65535 x 4 is about 17 billion bytes; this, a negative width and INT32_MAX x INT32_MAX
  // must all fail without touching the 3 x 3 picture and its 36 bytes.
  EXPECT_FALSE(p.setSize(65535, 65535, true));
  EXPECT_FALSE(p.setSize(-1, 5, true));
  EXPECT_FALSE(p.setSize(INT32_MAX, INT32_MAX, true));
  EXPECT_EQ(p.getWidth(), 3);
  EXPECT_EQ(p.getCapacity(), 36u);
}

// A new size puts the origin back at 0, 0 and the clip back to the whole picture, marked as not
// set.
TEST(Picture, SetSizeResetsOriginAndClip) {
  Pic p(20, 20);
  p.setOrigin({3, 4});
  p.setClipRect({1, 1, 5, 5});
  EXPECT_TRUE(p.setSize(8, 6, false));
  EXPECT_FALSE(p.isClipSet());
  EXPECT_EQ(p.getOrigin().x, 0);
  EXPECT_TRUE((p.getClipRect() == Rect{0, 0, 8, 6}));
}

// With origin (5, 5) the request is cut to 0..45 by 0..35, with origin (-5, -5) to 5..55 by 5..45;
// an inverted or non-overlapping request becomes an empty rect, yet isClipSet still reports true.
TEST(Picture, ClipRectIsCutToTheVisibleArea) {
  struct Case { Point origin; Rect clip; Rect expected; } cases[] = {
      {{5, 5}, {-10, -10, 100, 100}, {0, 0, 45, 35}},
      {{-5, -5}, {-10, -10, 100, 100}, {5, 5, 55, 45}},
      {{0, 0}, {10, 10, 5, 20}, {0, 0, 0, 0}},       // empty request
      {{0, 0}, {60, 0, 70, 10}, {0, 0, 0, 0}},       // no overlap
      {{0, 0}, {10, 10, 20, 20}, {10, 10, 20, 20}},
  };
  for (const auto& c : cases) {
    Pic p(50, 40);
    p.setOrigin(c.origin);
    p.setClipRect(c.clip);
    EXPECT_TRUE(p.isClipSet());
    EXPECT_TRUE(p.getClipRect() == c.expected) << p.getClipRect().left << "," << p.getClipRect().top << ","
                                               << p.getClipRect().right << "," << p.getClipRect().bottom;
  }
}

// Coordinates are offset by the origin (coordinate 5 is pixel 10 at origin 5), so moving the
// origin shifts the clip rect by the opposite amount and it still covers pixels 10..19.
TEST(Picture, SetOriginKeepsTheClipOnTheSamePixels) {
  Pic p(50, 40);
  p.setClipRect({10, 10, 20, 20});
  p.setOrigin({5, 5});
  EXPECT_TRUE((p.getClipRect() == Rect{5, 5, 15, 15}));
  p.fillArea(-100, -100, 300, 300, kRed);
  std::set<std::pair<int, int>> expected;
  for (int y = 10; y < 20; ++y)
    for (int x = 10; x < 20; ++x) expected.insert({x, y});
  EXPECT_EQ(changed(p), expected);
  p.resetClipRect();
  EXPECT_TRUE((p.getClipRect() == Rect{0, 0, 50, 40}));
}

// The end point is excluded, so 0,0 to 5,0 gives five pixels and a zero-length line none; minor
// steps round half up, so 0,0 to 4,2 reaches y = 1 at x = 1, and a reversed line keeps its start
// pixel.
TEST(Picture, Lines) {
  using Pixels = std::set<std::pair<int, int>>;
  struct Case { int x0, y0, x1, y1; Pixels expected; } cases[] = {
      {0, 0, 5, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
      {3, 3, 3, 3, {}},
      {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
      {0, 0, 0, 3, {{0, 0}, {0, 1}, {0, 2}}},
      {4, 3, 0, 3, {{4, 3}, {3, 3}, {2, 3}, {1, 3}}},
      {2, 2, 5, 5, {{2, 2}, {3, 3}, {4, 4}}},
  };
  for (const auto& c : cases) {
    Pic p(10, 10);
    p.drawLine(c.x0, c.y0, c.x1, c.y1, kRed);
    EXPECT_EQ(changed(p), c.expected) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
  }
}

// Clip 3..17 by 4..21 at origin (5, 5) covers pixels 8..22 by 9..26; clipping must not shift where
// the line's pixels fall, even for end points far outside.
TEST(Picture, ClippedLineShowsThePixelsOfTheUnclippedLine) {
  const int lines[][4] = {{-20, -7, 40, 25}, {35, -3, -8, 22}, {5, -30, 9, 60}, {-50, 12, 80, 12}, {12, 40, 3, -40}};
  for (const auto& l : lines) {
    Pic full(40, 40), clipped(40, 40);
    full.setOrigin({5, 5});
    clipped.setOrigin({5, 5});
    full.drawLine(l[0], l[1], l[2], l[3], kRed);
    clipped.setClipRect({3, 4, 17, 21});
    clipped.drawLine(l[0], l[1], l[2], l[3], kRed);
    std::set<std::pair<int, int>> expected;
    for (auto px : changed(full))
      if (px.first >= 8 && px.first < 22 && px.second >= 9 && px.second < 26) expected.insert(px);
    EXPECT_EQ(changed(clipped), expected);
  }
}

// A negative length runs leftwards from x - 1: 10, 0, -3 fills x = 7..9; a vertical run of 2 from
// y = 5 fills 5 and 6; a run past the right edge stops at x = 11.
TEST(Picture, HorizontalAndVerticalRuns) {
  Pic p(12, 12);
  p.drawLineH(10, 0, -3, kRed);
  p.drawLineV(0, 5, 2, kRed);
  p.drawLineH(8, 11, 100, kRed);  // clipped at the right edge
  EXPECT_EQ(changed(p), (std::set<std::pair<int, int>>{{7, 0}, {8, 0}, {9, 0}, {0, 5}, {0, 6}, {8, 11}, {9, 11}, {10, 11}, {11, 11}}));
  Pic q(4, 1, 0xFF102030);
  // Alpha 0 composited over an opaque pixel leaves it unchanged.
  q.drawLineH(0, 0, 4, 0x00FFFFFF);  // a transparent run leaves every pixel
  EXPECT_EQ(changed(q, 0xFF102030).size(), 0u);
}

// A line along row 5 from x 0 to 10 gives full colour on x 1..9 and half coverage (alpha 127) at
// both end pixels, with rows 4 and 6 untouched.
TEST(Picture, AntiAliasedLine) {
  Pic p(16, 12);
  p.drawLineAA(0.0f, 5.0f, 10.0f, 5.0f, kRed);
  for (int x = 1; x <= 9; ++x) EXPECT_EQ(p.getRow(5)[x], kRed) << x;
  EXPECT_EQ(p.getRow(5)[0] >> 24, 127u);
  EXPECT_EQ(p.getRow(5)[10] >> 24, 127u);
  for (int x = 0; x < 16; ++x) {
    EXPECT_EQ(p.getRow(4)[x], kClear);
    EXPECT_EQ(p.getRow(6)[x], kClear);
  }
  // Half way between two rows, coverage is shared.
  Pic q(16, 12);
  q.drawLineAA(2.0f, 3.5f, 2.0f + 0.0f, 9.5f, kRed);
  EXPECT_EQ(q.getRow(6)[2], kRed);
  Pic r(16, 12);
  // On y = 3.5 the coverage is split evenly, 127 in row 3 and 127 in row 4.
  r.drawLineAA(0.0f, 3.5f, 12.0f, 3.5f, kRed);
  EXPECT_EQ(r.getRow(3)[6] >> 24, 127u);
  EXPECT_EQ(r.getRow(4)[6] >> 24, 127u);
  // A transparent colour, a clip the line misses and unplottable points draw nothing.
  Pic s(16, 12);
  s.drawLineAA(0.0f, 0.0f, 15.0f, 11.0f, 0x00FF0000);
  s.drawLineAA(std::nanf(""), 0.0f, 15.0f, 11.0f, kRed);
  s.drawLineAA(-1e10f, 0.0f, 15.0f, 11.0f, kRed);
  s.drawLineAA(-2e7f, 0.0f, 15.0f, 11.0f, kRed);
  s.setClipRect({0, 0, 4, 4});
  s.drawLineAA(10.0f, 10.0f, 15.0f, 11.0f, kRed);
  // Only pixels inside the 4 x 4 clip may change, whatever the other calls draw.
  s.drawLineAA(-1.6e7f, -8e6f, 1.6e7f, 8e6f + 3.0f, kRed);  // long line crossing the clip
  for (auto px : changed(s)) EXPECT_TRUE(px.first < 4 && px.second < 4) << px.first << "," << px.second;
}

// A line that starts and ends on one pixel composites the start and the end coverage there.
TEST(Picture, AntiAliasedLineWithinOnePixelCompositesBothEnds) {
  // With A = 255 and a major delta of 0.4: T = 102, start fraction 51, end fraction 91.
  struct Plot {
    // Pixel the plot lands on.
    int x, y;
    // Alpha the colour carries when composited there.
    uint32_t alpha;
  };
  struct Case {
    const char* name;
    float x0, y0, x1, y1;
    // Composited in this order onto the expected picture, so it holds the start and the end
    // coverage combined.
    std::vector<Plot> plots;  // in order: start, then end
  } const cases[] = {
      {"a dot along x", 2.0f, 5.0f, 2.4f, 5.0f, {{2, 5, 127}, {2, 5, 227}}},
      {"a dot along y", 5.0f, 2.0f, 5.0f, 2.4f, {{5, 2, 127}, {5, 2, 227}}},
      {"half way between two rows", 2.0f, 5.5f, 2.4f, 5.5f, {{2, 5, 63}, {2, 6, 63}, {2, 5, 113}, {2, 6, 113}}},
  };
  for (const auto& c : cases) {
    Pic line(8, 8), expected(8, 8);
    line.drawLineAA(c.x0, c.y0, c.x1, c.y1, kRed);
    // setPixelUC composites onto the pixel already there, so two plots on one pixel accumulate
    // just as the line's start and end do.
    for (const Plot& plot : c.plots) expected.setPixelUC(plot.x, plot.y, (kRed & 0x00FFFFFFu) | (plot.alpha << 24));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) EXPECT_EQ(line.getRow(y)[x], expected.getRow(y)[x]) << c.name << " at " << x << "," << y;
  }
}

TEST(Picture, RectangleOutline) {
  using Pixels = std::set<std::pair<int, int>>;
  Pic p(10, 10);
  p.drawRectangle(1, 1, 4, 3, kRed);
  EXPECT_EQ(changed(p), (Pixels{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {1, 2}, {4, 2}}));
  // Cut by the clip: only the sides that survive uncut are drawn.
  Pic q(10, 10);
  q.setClipRect({0, 0, 10, 3});
  q.drawRectangle(1, 1, 4, 5, kRed);
  EXPECT_EQ(changed(q), (Pixels{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {4, 2}}));
  // Negative sizes are normalised.
  Pic r(10, 10);
  // 5, 5, -4, -3 becomes columns 1..4 and rows 2..4, one short of the start corner.
  r.drawRectangle(5, 5, -4, -3, kRed);
  EXPECT_EQ(changed(r), (Pixels{{1, 2}, {2, 2}, {3, 2}, {4, 2}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {1, 3}, {4, 3}}));
}

// Red at alpha 128 over white: the green and blue channels come to (0 + 32385 + 127) / 255 = 127
// and the red one to 255, so the result is 0xFFFF7F7F.
TEST(Picture, FillAreaAndInvert) {
  Pic p(6, 4, 0xFFFFFFFF);
  p.fillArea(1, 1, 2, 2, 0x80FF0000);
  EXPECT_EQ(p.getRow(1)[1], 0xFFFF7F7Fu);
  EXPECT_EQ(p.getRow(0)[0], 0xFFFFFFFFu);
  p.fillArea(4, 4, -2, -2, 0xFF00FF00);  // normalised to (2, 2, 2, 2)
  EXPECT_EQ(p.getRow(2)[2], 0xFF00FF00u);
  EXPECT_EQ(p.getRow(3)[3], 0xFF00FF00u);
  // An alpha-0 fill leaves the opaque pixels as they were.
  p.fillArea(0, 0, 6, 4, 0x00123456);
  EXPECT_EQ(p.getRow(2)[2], 0xFF00FF00u);
  Pic q(3, 3, 0x80102030);
  // Inversion flips the colour bytes and keeps alpha: 0x10, 0x20, 0x30 become 0xEF, 0xDF, 0xCF;
  // width 2 leaves x = 2 alone.
  q.invertArea(0, 0, 2, 1);
  EXPECT_EQ(q.getRow(0)[0], 0x80EFDFCFu);
  EXPECT_EQ(q.getRow(0)[2], 0x80102030u);
  // setAreaColor stores the value as is, even with alpha 0.
  q.setAreaColor({1, 1, 3, 3}, 0x00000001);
  EXPECT_EQ(q.getRow(2)[2], 0x00000001u);
}

// Legacy mixes by 256ths and clears alpha: red (255 x 128 + 255 x 128) >> 8 = 255, green and blue
// (255 x 128) >> 8 = 127, giving 0x00FF7F7F.
TEST(Picture, LegacyCompositingMode) {
  Pic p(2, 1, 0xFFFFFFFF);
  p.setUseLegacyAlphaCompositing(true);
  p.setPixelUC(0, 0, 0x80FF0000);
  EXPECT_EQ(p.getRow(0)[0], 0x00FF7F7Fu);
}

// Each frame gets nine bits, one per cell of its 3 x 3 grid from top-left (bit 1) to bottom-right
// (bit 256), set when the cell is empty; 511 means all nine are empty.
TEST(Picture, EmptyAreaFlags) {
  Pic p(30, 60);  // two frames of 30 x 30 stacked
  p.setAlphaChannel(true);
  p.setNumAnimations(2);
  p.setVertResizable(true);
  p.setHorzResizable(true);
  p.setFixedTop(10);
  p.setFixedBottom(10);
  p.setFixedLeft(10);
  p.setFixedRight(10);
  p.fillArea(10, 10, 10, 10, kRed);  // frame 0: centre only
  p.fillArea(0, 30, 5, 5, kRed);     // frame 1: top-left corner
  p.fillArea(25, 55, 5, 5, kRed);    // frame 1: bottom-right corner
  p.initEmptyAreaFlags();
  ASSERT_EQ(p.getEmptyAreaFlags().size(), 2u);
  // Frame 0 is painted only in the centre cell, so bit 16 is clear.
  EXPECT_EQ(p.getEmptyAreaFlags()[0], 511u - 16u);
  EXPECT_EQ(p.getEmptyAreaFlags()[1], 511u - 1u - 256u);
  // Without an alpha channel, and with left 20 plus right 10 filling the 30-pixel width, no flags
  // are made.
  p.setAlphaChannel(false);
  p.initEmptyAreaFlags();
  EXPECT_TRUE(p.getEmptyAreaFlags().empty());
  p.setAlphaChannel(true);
  p.setFixedLeft(20);  // no middle column left
  p.initEmptyAreaFlags();
  EXPECT_TRUE(p.getEmptyAreaFlags().empty());
}

} // namespace
} // namespace ZV::UIA
