/*
 * Tests Picture::cloneAndScale in both sampling modes: result sizes, scaled fixed borders and
 * copied properties, and that the scaled pixels are source pixels covering the whole copy, also
 * for sources one pixel wide or high. Each source pixel encodes its own position, so any output
 * pixel can be traced back to its source.
 */
#include <gtest/gtest.h>

#include "ui/picture/Picture.h"

namespace ZV::UIA {
namespace {

// Each pixel is opaque with y in the second byte and x in the low byte, so (3, 2) holds
// 0xFF000203; sizes must stay below 256 for this to be unambiguous.
struct TaggedPic : Picture {
  TaggedPic(int w, int h) {
    EXPECT_TRUE(setSize(w, h, true));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) getRow(y)[x] = 0xFF000000u | uint32_t(y) << 8 | uint32_t(x);
  }
};

TEST(PictureScale, SizesAndBorders) {
  // Sizes round half away from zero through lroundf: 15 x 0.5 = 7.5 gives 8, 7 x 0.5 = 3.5 gives 4
  // and fixed left 3 x 0.5 = 1.5 gives 2; zero and negative scales give an empty copy with border
  // 0.
  struct Case { int w, h; float scale; int ew, eh, left; } cases[] = {
      {15, 7, 2.0f, 30, 14, 6}, {15, 7, 0.5f, 8, 4, 2}, {15, 7, 0.0f, 0, 0, 0}, {15, 7, -1.0f, 0, 0, 0}};
  for (auto sampling : {Picture::eSmooth, Picture::eNearestNeighbour}) {
    for (const auto& c : cases) {
      TaggedPic p(c.w, c.h);
      p.setAlphaChannel(true);
      p.setNumAnimations(3);
      p.setHorzResizable(true);
      p.setFixedLeft(3);
      auto q = p.cloneAndScale(c.scale, sampling);
      EXPECT_EQ(q->getWidth(), c.ew);
      EXPECT_EQ(q->getHeight(), c.eh);
      EXPECT_EQ(q->getFixedLeft(), c.left);
      EXPECT_TRUE(q->getAlphaChannel());
      EXPECT_EQ(q->getNumAnimations(), 3u);
      EXPECT_TRUE(q->isHorzResizable());
      EXPECT_TRUE(q->getEmptyAreaFlags().empty());
    }
  }
}

TEST(PictureScale, NearestNeighbourPicksSourcePixels) {
  TaggedPic p(4, 4);
  auto q = p.cloneAndScale(2.0f, Picture::eNearestNeighbour);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t v = q->getRow(y)[x];
      EXPECT_EQ(v >> 24, 0xFFu);
      EXPECT_LT(v & 0xFF, 4u);
      EXPECT_LT((v >> 8) & 0xFF, 4u);
    }
  // Corners map onto corners: (0, 0) comes from (0, 0) and (7, 7) from (3, 3).
  EXPECT_EQ(q->getRow(0)[0], p.getRow(0)[0]);
  EXPECT_EQ(q->getRow(7)[7], p.getRow(3)[3]);
}

// Every destination pixel is written, also for sources one pixel wide or high.
TEST(PictureScale, OnePixelWideSourcesFillTheWholeCopy) {
  // The results are 4 x 20, 15 x 3, 7 x 7 and 1 x 5 (9 x 0.5 = 4.5 rounds up).
  struct Case { int w, h; float scale; } cases[] = {{1, 5, 4.0f}, {5, 1, 3.0f}, {1, 1, 7.0f}, {1, 9, 0.5f}};
  for (auto sampling : {Picture::eSmooth, Picture::eNearestNeighbour}) {
    for (const auto& c : cases) {
      TaggedPic p(c.w, c.h);
      auto q = p.cloneAndScale(c.scale, sampling);
      for (int y = 0; y < q->getHeight(); ++y)
        for (int x = 0; x < q->getWidth(); ++x) {
          const uint32_t v = q->getRow(y)[x];
          ASSERT_EQ(v >> 24, 0xFFu) << c.w << "x" << c.h << " at " << x << "," << y;
          ASSERT_LT(v & 0xFF, uint32_t(c.w));
          ASSERT_LT((v >> 8) & 0xFF, uint32_t(c.h));
          // With a single source column, every output pixel must come from x = 0.
          if (c.w == 1) {
            ASSERT_EQ(v & 0xFF, 0u);
          }
        }
    }
  }
}

} // namespace
} // namespace ZV::UIA
