/*
 * Tests LazyPicture's order of resolving, its caching, the sharing between copies and its refusal
 * of bad scales. The loaders are lambdas that record each call, so the tests see which scales were
 * asked and how often.
 */
#include "zwl/resource/LazyPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ui/picture/Picture.h"

namespace ZV::ZWL {
namespace {

// A picture of the size whose pixel (x, y) is 0xFF000000 | (y << 8) | x.
std::shared_ptr<UIA::Picture> numbered(int width, int height) {
  // Each pixel carries its own coordinates, so a pixel of a scaled copy shows which source pixel
  // it came from.
  auto picture = std::make_shared<UIA::Picture>();
  picture->setSize(width, height, true);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture->getRow(y)[x] = 0xFF000000u | uint32_t(y << 8) | uint32_t(x);
  return picture;
}

TEST(LazyPicture, AnEmptyHandleResolvesToNothingAtAnyScale) {
  LazyPicture empty;
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_TRUE(LazyPicture::gEmptyPicture.isEmpty());
  EXPECT_EQ(empty.resolve(1.0f), nullptr);
  EXPECT_EQ(empty.resolve(2.0f), nullptr);
  EXPECT_TRUE(LazyPicture(std::shared_ptr<UIA::Picture const>()).isEmpty());
}

TEST(LazyPicture, WithoutLoaderOtherScalesAreTheUnitPictureScaledByNearestNeighbourAndKept) {
  LazyPicture handle(std::shared_ptr<UIA::Picture const>(numbered(2, 2)));
  UIA::Picture const* unit = handle.resolve(1.0f);
  ASSERT_NE(unit, nullptr);
  UIA::Picture const* doubled = handle.resolve(2.0f);
  ASSERT_NE(doubled, nullptr);
  ASSERT_EQ(doubled->getWidth(), 4);
  ASSERT_EQ(doubled->getHeight(), 4);
  // Each source pixel becomes a 2 x 2 block.
  EXPECT_EQ(doubled->getRow(0)[1], unit->getRow(0)[0]);
  EXPECT_EQ(doubled->getRow(3)[2], unit->getRow(1)[1]);
  EXPECT_EQ(doubled->getRow(2)[0], unit->getRow(1)[0]);
  EXPECT_EQ(handle.resolve(2.0f), doubled) << "the scaled picture is kept";
  EXPECT_EQ(handle.resolve(1.0f), unit);
}

TEST(LazyPicture, TheLoaderIsAskedPerScaleAndFallsBackToItsUnitPictureScaled) {
  std::vector<float> asked;
  LazyPicture handle([&](float scale) -> std::shared_ptr<UIA::Picture const> {
    asked.push_back(scale);
    if (scale == 1.0f) return numbered(3, 1);
    return nullptr;  // no double-resolution file
  });
  EXPECT_FALSE(handle.isEmpty());
  UIA::Picture const* doubled = handle.resolve(2.0f);
  ASSERT_NE(doubled, nullptr);
  EXPECT_EQ(doubled->getWidth(), 6);
  // Scale 2 is asked first and misses, and only then scale 1.
  EXPECT_EQ((std::vector<float>{2.0f, 1.0f}), asked);
  // Both pictures are kept: neither scale asks the loader again.
  EXPECT_EQ(handle.resolve(2.0f), doubled);
  ASSERT_NE(handle.resolve(1.0f), nullptr);
  EXPECT_EQ(handle.resolve(1.0f)->getWidth(), 3);
  EXPECT_EQ(asked.size(), 2u);
  // A third scale reuses the kept unit picture.
  EXPECT_EQ(handle.resolve(3.0f)->getWidth(), 9);
  EXPECT_EQ((std::vector<float>{2.0f, 1.0f, 3.0f}), asked);
}

TEST(LazyPicture, ALoaderThatGivesNothingAtUnitScaleGivesNothingAndTriesAgainLater) {
  int calls = 0;
  LazyPicture handle([&](float) -> std::shared_ptr<UIA::Picture const> {
    ++calls;
    return nullptr;
  });
  EXPECT_EQ(handle.resolve(1.0f), nullptr);
  EXPECT_EQ(handle.resolve(2.0f), nullptr);
  EXPECT_EQ(handle.resolve(1.0f), nullptr);
  // Resolving 1 makes one call, 2 makes two (2, then 1), and 1 again makes one more: 4 in all.
  EXPECT_EQ(calls, 4) << "a miss is not kept";
}

TEST(LazyPicture, CopiesShareThePicturesAlreadyLoaded) {
  int calls = 0;
  LazyPicture original([&](float) -> std::shared_ptr<UIA::Picture const> {
    ++calls;
    return numbered(1, 1);
  });
  UIA::Picture const* picture = original.resolve(1.0f);
  // The copy takes the cached pictures, so it resolves to the same one without a load.
  LazyPicture copy = original;
  EXPECT_EQ(copy.resolve(1.0f), picture);
  // Emptying the original drops its own hold on the picture; the copy still holds it.
  original = LazyPicture();
  EXPECT_EQ(copy.resolve(1.0f), picture) << "the copy keeps the picture alive";
  EXPECT_EQ(calls, 1);
}

TEST(LazyPicture, AScaleThatIsNotAPositiveNumberHasNoPicture) {
  int calls = 0;
  LazyPicture handle([&](float) -> std::shared_ptr<UIA::Picture const> {
    ++calls;
    return numbered(1, 1);
  });
  // Each of these scales is refused before the loader runs, so calls stays 0.
  for (float scale : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    EXPECT_EQ(handle.resolve(scale), nullptr) << scale;
  EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace ZV::ZWL
