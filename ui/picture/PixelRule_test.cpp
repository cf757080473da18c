/*
 * Tests the compositing rules of PixelRule.h: compositeExact against a double-precision
 * straight-alpha reference for every pair of colour and destination alpha, its identities, worked
 * examples for both rules, and that a run gives the same pixels as single calls.
 */
#include "ui/picture/PixelRule.h"

#include <cmath>

#include <gtest/gtest.h>

namespace ZV::UIA {
namespace {

// Packs four channel bytes into 0xAARRGGBB.
uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// Straight-alpha source-over in double precision, the rule the integer arithmetic rounds.
TEST(PixelRule, ExactRuleMatchesDoubleReferenceForEveryAlphaPair) {
  // Eight channel levels, extremes and near-extremes included, keep the loop at 256 x 256 x 64
  // calls.
  const uint32_t levels[] = {0, 1, 17, 100, 128, 200, 254, 255};
  int worst = 0;
  for (uint32_t a = 0; a < 256; ++a) {
    for (uint32_t d = 0; d < 256; ++d) {
      for (uint32_t c : levels) {
        for (uint32_t dc : levels) {
          const uint32_t got = PictureSCALAR::compositeExact(argb(d, dc, dc, dc), argb(a, c, c, c));
          // Reference alpha a + d (255 - a) / 255; a = 128 over d = 255 gives 255.
          const double outA = a + d * (255.0 - a) / 255.0;
          ASSERT_EQ(got >> 24, std::min(255u, uint32_t(std::lround(outA)))) << a << " " << d;
          // A fully transparent result must be the all-zero pixel.
          if (got >> 24 == 0) {
            ASSERT_EQ(got, 0u);
            continue;
          }
          // The result alpha is rounded to an integer before it divides, so the colour is
          // compared with the reference at that alpha (within 1), and with the reference at
          // the unrounded alpha within what half a unit of alpha can move it.
          const double h = double(got >> 24);
          const double mixed = c * a + dc * d * (255.0 - a) / 255.0;
          const int diff = std::abs(int(got & 0xFF) - int(std::lround(std::min(255.0, mixed / h))));
          const double drift = std::abs(double(got & 0xFF) - std::min(255.0, mixed / outA));
          worst = std::max(worst, diff);
          ASSERT_LE(diff, 1) << "a=" << a << " d=" << d << " c=" << c << " dc=" << dc;
          ASSERT_LE(drift, 1.0 + 255.0 * 0.5 / h) << "a=" << a << " d=" << d << " c=" << c << " dc=" << dc;
        }
      }
    }
  }
  // Records the largest rounding difference seen in the test's report.
  RecordProperty("worst_channel_difference", worst);
}

// An opaque colour returns itself over any destination alpha, an alpha-0 colour returns an opaque
// destination unchanged, and alpha 0 over alpha 0 gives 0.
TEST(PixelRule, ExactRuleIdentities) {
  for (uint32_t d = 0; d < 256; ++d) {
    const uint32_t dst = argb(d, 10, 20, 30);
    EXPECT_EQ(PictureSCALAR::compositeExact(dst, argb(255, 1, 2, 3)), argb(255, 1, 2, 3));
  }
  for (uint32_t c = 0; c < 256; c += 5) {
    EXPECT_EQ(PictureSCALAR::compositeExact(argb(255, c, 255 - c, 7), argb(0, 9, 9, 9)), argb(255, c, 255 - c, 7));
  }
  EXPECT_EQ(PictureSCALAR::compositeExact(argb(0, 50, 60, 70), argb(0, 9, 9, 9)), 0u);
}

TEST(PixelRule, Examples) {
  // Over a transparent black pixel the exact rule keeps red at alpha 128, while legacy mixes with
  // black to (255 x 128) >> 8 = 127 and clears alpha.
  struct Case { uint32_t dst, colour, exact, legacy; } cases[] = {
      {argb(255, 255, 255, 255), argb(128, 255, 0, 0), argb(255, 255, 127, 127), argb(0, 255, 127, 127)},
      {argb(0, 0, 0, 0), argb(128, 255, 0, 0), argb(128, 255, 0, 0), argb(0, 127, 0, 0)},
      {argb(255, 1, 2, 3), argb(0, 255, 255, 255), argb(255, 1, 2, 3), argb(255, 1, 2, 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PictureSCALAR::compositeExact(c.dst, c.colour), c.exact);
    EXPECT_EQ(PictureSCALAR::compositeLegacy(c.dst, c.colour), c.legacy);
  }
}

// Seven pixels cover one four-pixel step and a three-pixel tail, with destination alphas 0 to 240.
TEST(PixelRule, RunsUseTheSameFormulasAsSinglePixels) {
  uint32_t run[7], single[7];
  for (int i = 0; i < 7; ++i) run[i] = single[i] = argb(i * 40, i * 30, 255 - i * 20, i);
  PictureSCALAR::fillLineTransparentImpl(run, 7, argb(77, 200, 100, 50), false);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(run[i], PictureSCALAR::compositeExact(single[i], argb(77, 200, 100, 50)));
}

} // namespace
} // namespace ZV::UIA
