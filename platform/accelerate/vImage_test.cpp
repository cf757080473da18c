/*
 * Tests the ARGB8888 scaler. One case checks that a two-pixel row scaled to four interpolates
 * between pixel centres and overwrites the whole output. The other runs a table of bad arguments
 * and checks the error code each one returns.
 */
#include "platform/accelerate/vImage.h"

#include <vector>

#include <gtest/gtest.h>

namespace platform::accelerate {
namespace {

TEST(vImageScale, InterpolatesBetweenPixelCentresAndWritesEveryPixel) {
  // Two pixels, channel values 0 and 200, scaled to four: centres at 0.25 steps, edges repeated.
  std::vector<uint8_t> in{0, 0, 0, 0, 200, 200, 200, 200}, out(16, 0xEE);
  // vImage_Buffer is {data, height, width, rowBytes}: one row of 2 pixels at 4 bytes each takes 8
  // bytes, and the output row of 4 pixels takes 16.
  const vImage_Buffer src{in.data(), 1, 2, 8}, dst{out.data(), 1, 4, 16};
  ASSERT_EQ(vImageScale_ARGB8888(&src, &dst, nullptr, kvImageNoFlags), kvImageNoError);
  // The output starts as 0xEE, so any byte left unwritten would show. Output pixel 1 maps to
  // source x = 1.5 × 2/4 − 0.5 = 0.25, giving 0.25 × 200 = 50. Pixel 2 maps to 0.75, giving 150.
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 16),
            (std::vector<uint8_t>{0, 0, 0, 0, 50, 50, 50, 50, 150, 150, 150, 150, 200, 200, 200, 200}));
}

TEST(vImageScale, RefusesBadArguments) {
  std::vector<uint8_t> in(16), out(16);
  const vImage_Buffer src{in.data(), 2, 2, 8}, dst{out.data(), 2, 2, 8};
  // Each buffer breaks one rule: height 0, rowBytes 4 for two 4-byte pixels, and null data.
  const vImage_Buffer empty{in.data(), 0, 2, 8}, narrowRows{in.data(), 2, 2, 4}, noData{nullptr, 2, 2, 8};
  // A non-null temp pointer and a flags value of 8 are each refused with kvImageInvalidParameter.
  struct Case { const vImage_Buffer* src; const vImage_Buffer* dst; void* temp; vImage_Flags flags; vImage_Error result; } cases[] = {
      {nullptr, &dst, nullptr, 0, kvImageNullPointerArgument},
      {&noData, &dst, nullptr, 0, kvImageNullPointerArgument},
      {&src, &dst, in.data(), 0, kvImageInvalidParameter},
      {&src, &dst, nullptr, 8, kvImageInvalidParameter},
      {&empty, &dst, nullptr, 0, kvImageInvalidParameter},
      {&narrowRows, &dst, nullptr, 0, kvImageInvalidParameter},
  };
  for (const auto& c : cases) EXPECT_EQ(vImageScale_ARGB8888(c.src, c.dst, c.temp, c.flags), c.result);
}

} // namespace
} // namespace platform::accelerate
