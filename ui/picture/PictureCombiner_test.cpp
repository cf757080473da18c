/*
 * Checks PictureCombiner and its functors on small pictures filled with one value or tagged with
 * their own coordinates, so each expectation names the source pixel that must land there. Cases
 * cover functor arithmetic, clipping to destination and source, frame choice, tiling phase,
 * nine-slice placement with restored clip and origin, skipped areas, and self-overlapping copies.
 */
#include "ui/picture/PictureCombiner.h"

#include <gtest/gtest.h>

namespace ZV::UIA {
namespace {

using namespace PictureCombinerFunctors;
using ZV::GP::Rect;

struct FilledPic : Picture {
  // Fill defaults to 0, so a later check for 0 means nothing was drawn there.
  FilledPic(int w, int h, uint32_t fill = 0) {
    EXPECT_TRUE(setSize(w, h, true));
    clear(fill);
  }
};

// Each pixel of src gets a distinct opaque value telling its coordinates.
uint32_t tag(int x, int y) { return 0xFF000000u | uint32_t(y) << 8 | uint32_t(x); }
// tag puts y in bits 8-15 and x in bits 0-7, which stays unique only while both are below 256, as
// every picture size here is.
void tagAll(Picture& p) {
  for (int y = 0; y < p.getHeight(); ++y)
    for (int x = 0; x < p.getWidth(); ++x) p.getRow(y)[x] = tag(x, y);
}

TEST(PictureCombiner, PixelFunctors) {
  // Only pixel (1,1) is checked. For the case where blending keeps the destination alpha, the
  // weight is div255(0xFF x 0x80) = 128, each channel becomes div255(255 x 128) = 128, and alpha
  // 0x80 stays.
  struct Case { const char* name; uint32_t dst, src; bool srcAlpha; int mode; uint32_t expected; } cases[] = {
      {"copy without alpha flag keeps bytes", 0xFF112233, 0x10AABBCC, false, 0, 0x10AABBCC},
      {"copy with alpha composites exactly", 0xFFFFFFFF, 0x80FF0000, true, 0, 0xFFFF7F7F},
      {"copy of transparent onto transparent", 0x00445566, 0x00AABBCC, true, 0, 0x00000000},
      {"blend onto transparent leaves it", 0x00445566, 0xFFAABBCC, true, 1, 0x00445566},
      {"blend opaque replaces colour", 0xFF445566, 0xFFAABBCC, false, 1, 0xFFAABBCC},
      {"blend keeps destination alpha", 0x80000000, 0xFFFFFFFF, true, 1, 0x80808080},
      {"dye opaque mask gives the colour", 0x7F000000, 0xFF123456, true, 2, 0x7F00FF00},
      {"dye transparent mask leaves it", 0xFF010203, 0x00FFFFFF, true, 2, 0xFF010203},
  };
  for (const auto& c : cases) {
    FilledPic dst(2, 2, c.dst), src(2, 2, c.src);
    src.setAlphaChannel(c.srcAlpha);
    if (c.mode == 0) dst.putPicture<CopySource>(0, 0, src, 0, nullptr);
    if (c.mode == 1) dst.putPicture<BlendUsingAlpha>(0, 0, src, 0, nullptr);
    if (c.mode == 2) {
      DyeUsingAlphaMask dye{0xFF00FF00};
      // putPicture default-constructs its functor, which would leave colour at 0, so dye goes
      // through PictureCombiner directly.
      PictureCombiner<DyeUsingAlphaMask>(dst, dye).combine(0, 0, 2, 2, src, 0, 0);
    }
    EXPECT_EQ(dst.getRow(1)[1], c.expected) << c.name;
  }
}

TEST(PictureCombiner, CombineClipsToDestinationAndSource) {
  FilledPic dst(10, 10), src(4, 4);
  tagAll(src);
  CopySource copy;
  PictureCombiner<CopySource> combiner(dst, copy);
  // The whole rectangle (-2,-1)-(4,5) is cut to (0,0)-(4,5) and the source start moves to (2,1);
  // width is min(4, 2) = 2 and height is min(5, 3) = 3.
  combiner.combine(-2, -1, 6, 6, src, 0, 0);  // cut left and top: source point follows
  EXPECT_EQ(dst.getRow(0)[0], tag(2, 1));
  EXPECT_EQ(dst.getRow(2)[1], tag(3, 3));
  EXPECT_EQ(dst.getRow(0)[2], 0u);  // source column 4 does not exist
  EXPECT_EQ(dst.getRow(3)[0], 0u);
  FilledPic other(10, 10);
  // Starting at source column 1 leaves only 3 columns, so destination columns 4 to 6 are written
  // and column 7 is not.
  PictureCombiner<CopySource>(other, copy).combine(8, 8, -4, -4, src, 1, 1);  // spans 4..8
  EXPECT_EQ(other.getRow(4)[4], tag(1, 1));
  EXPECT_EQ(other.getRow(6)[6], tag(3, 3));
  EXPECT_EQ(other.getRow(7)[7], 0u);
}

TEST(PictureCombiner, AnimationFrames) {
  FilledPic strip(20, 60);
  tagAll(strip);
  strip.setNumAnimations(3);
  FilledPic dst(20, 20);
  // Vertical frames are 60 / 3 = 20 rows each, so frame 2 starts at row 40.
  dst.putPicture<CopySource>(0, 0, strip, 7, nullptr);  // limited to frame 2
  EXPECT_EQ(dst.getRow(0)[0], tag(0, 40));
  EXPECT_EQ(dst.getRow(19)[19], tag(19, 59));
  strip.setHorizontalAnimation(true);
  FilledPic side(20, 20);
  const Rect part{1, 2, 3, 4};
  // Frame 1 adds 20 / 3 = 6 to part's left edge of 1, giving 7; part keeps its own 2x2 size.
  side.putPicture<CopySource>(5, 5, strip, 1, &part);  // frame 1 starts at column 6
  EXPECT_EQ(side.getRow(5)[5], tag(7, 2));
  EXPECT_EQ(side.getRow(6)[6], tag(8, 3));
  EXPECT_EQ(side.getRow(7)[7], 0u);
}

TEST(PictureCombiner, Tiling) {
  FilledPic src(10, 1);
  tagAll(src);
  FilledPic dst(25, 1);
  CopySource copy;
  PictureCombiner<CopySource>(dst, copy).combineAndRepeatSource(0, 0, 25, 1, src, 0, 0, 10, 1);
  for (int x = 0; x < 25; ++x) EXPECT_EQ(dst.getRow(0)[x], tag(x % 10, 0)) << x;
  FilledPic clipped(25, 1);
  clipped.setClipRect({3, 0, 25, 1});
  // Phase 3 % 10 = 3 makes the first tile read columns 3 to 9, so every pixel still matches x %
  // 10.
  PictureCombiner<CopySource>(clipped, copy).combineAndRepeatSource(0, 0, 25, 1, src, 0, 0, 10, 1);
  EXPECT_EQ(clipped.getRow(0)[2], 0u);
  for (int x = 3; x < 25; ++x) EXPECT_EQ(clipped.getRow(0)[x], tag(x % 10, 0)) << x;
  // A zero-sized or negative source area tiles nothing (and ends).
  FilledPic untouched(25, 1);
  PictureCombiner<CopySource>(untouched, copy).combineAndRepeatSource(0, 0, 25, 1, src, 0, 0, 0, 1);
  PictureCombiner<CopySource>(untouched, copy).combineAndRepeatSource(0, 0, 25, 1, src, 0, 0, 10, 0);
  PictureCombiner<CopySource>(untouched, copy).combineAndRepeatSource(0, 0, 25, 1, src, 0, 0, -3, -3);
  for (int x = 0; x < 25; ++x) EXPECT_EQ(untouched.getRow(0)[x], 0u);
}

FilledPic& nineSliceSource(FilledPic& src) {
  tagAll(src);
  src.setVertResizable(true);
  src.setHorzResizable(true);
  src.setFixedTop(10);
  src.setFixedBottom(10);
  src.setFixedLeft(10);
  src.setFixedRight(10);
  return src;
}

TEST(PictureCombiner, NineSlice) {
  FilledPic src(30, 30);
  nineSliceSource(src);
  FilledPic dst(120, 70);
  dst.setOrigin({10, 10});
  dst.setClipRect({-5, -5, 200, 200});
  const Rect before = dst.getClipRect();
  // Borders of 10 leave an 80 x 30 middle filled with 10x10 centre tiles; at(25,23) is offset
  // (15,13) from the middle's corner, which gives source (10 + 5, 10 + 3).
  dst.putStretched<CopySource>({0, 0, 100, 50}, src, 0, nullptr);
  EXPECT_EQ(dst.getClipRect().left, before.left);
  EXPECT_EQ(dst.getClipRect().right, before.right);
  EXPECT_EQ(dst.getOrigin().x, 10);
  // getRow takes unshifted rows, so local (x, y) has the origin of 10 added.
  auto at = [&](int x, int y) { return dst.getRow(y + 10)[x + 10]; };
  EXPECT_EQ(at(0, 0), tag(0, 0));
  EXPECT_EQ(at(99, 0), tag(29, 0));
  EXPECT_EQ(at(0, 49), tag(0, 29));
  EXPECT_EQ(at(99, 49), tag(29, 29));
  EXPECT_EQ(at(95, 45), tag(25, 25));
  EXPECT_EQ(at(10, 10), tag(10, 10));   // centre repeated, not scaled
  EXPECT_EQ(at(25, 23), tag(15, 13));
  EXPECT_EQ(at(89, 39), tag(19, 19));
  EXPECT_EQ(at(50, 3), tag(10, 3));     // top edge
  EXPECT_EQ(at(100, 20), 0u);           // nothing outside dst
  EXPECT_EQ(at(20, 50), 0u);
  // No clip before: none after.
  FilledPic plain(120, 70);
  plain.putStretched<BlendUsingAlpha>({0, 0, 100, 50}, src, 0, nullptr);
  EXPECT_FALSE(plain.isClipSet());
}

TEST(PictureCombiner, NineSliceSkipsEmptyAreasAndDegenerateFrames) {
  FilledPic src(30, 30);
  nineSliceSource(src);
  src.setAlphaChannel(true);
  src.setAreaColor({10, 10, 20, 20}, 0);  // transparent centre...
  src.initEmptyAreaFlags();
  // Bit 16 marks the centre tile in the nine-slice placement, so the centre is skipped and the
  // fill remains.
  EXPECT_EQ(src.getEmptyAreaFlags()[0], 16u);
  FilledPic dst(60, 60, 0xFF0000FF);
  dst.putStretched<CopySource>({0, 0, 60, 60}, src, 0, nullptr);
  EXPECT_EQ(dst.getRow(30)[30], 0xFF0000FFu);  // ...is not drawn at all
  // A middle of width 0 draws nothing.
  FilledPic narrow(20, 30);
  nineSliceSource(narrow);
  FilledPic dst2(60, 60);
  // A width of 20 minus borders of 10 + 10 gives mw = 0, so the placement returns before drawing
  // any slice.
  dst2.putStretched<CopySource>({0, 0, 60, 60}, narrow, 0, nullptr);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_EQ(dst2.getRow(y)[x], 0u);
}

TEST(PictureCombiner, NineSliceIntoATargetSmallerThanItsBorders) {
  FilledPic src(30, 30);
  nineSliceSource(src);
  FilledPic dst(40, 40);
  // midW = 15 - 20 and midH = 7 - 20 are negative, so only the four 10x10 corners are drawn,
  // overlapping one another and clipped to dst.
  dst.putStretched<CopySource>({5, 5, 20, 12}, src, 0, nullptr);  // 15 x 7 < 20 x 20 of borders
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      const uint32_t p = dst.getRow(y)[x];
      if (x < 5 || x >= 20 || y < 5 || y >= 12) {
        ASSERT_EQ(p, 0u) << x << "," << y;
        continue;
      }
      // Only corner pixels, each from its own corner of the source.
      const int sx = p & 0xFF, sy = (p >> 8) & 0xFF;
      ASSERT_TRUE((sx < 10 || sx >= 20) && (sy < 10 || sy >= 20)) << x << "," << y;
    }
}

TEST(PictureCombiner, UnstretchedFrameHonoursTheClipArgument) {
  FilledPic src(10, 10);
  tagAll(src);
  FilledPic dst(20, 20);
  const Rect clip{0, 0, 4, 4};
  // With no resize flags the frame is drawn unstretched at (2,2) inside clip, so (3,3) reads
  // source (1,1) and (4,4) is clipped away.
  dst.putStretched<CopySource>({2, 2, 20, 20}, src, 0, &clip);
  EXPECT_EQ(dst.getRow(3)[3], tag(1, 1));
  EXPECT_EQ(dst.getRow(4)[4], 0u);
  EXPECT_FALSE(dst.isClipSet());
}

TEST(PictureCombiner, OverlappingCopyWithinOnePicture) {
  FilledPic p(8, 8);
  tagAll(p);
  // The destination lies two rows below the source in the same picture, so rows are copied
  // bottom-up and each row is read before it is overwritten.
  p.putPicture<CopySource>(2, 2, p, 0, nullptr);
  EXPECT_EQ(p.getRow(2)[2], tag(0, 0));
  EXPECT_EQ(p.getRow(7)[7], tag(5, 5));
}

} // namespace
} // namespace ZV::UIA
