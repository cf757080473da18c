#include "cmake/TestPaths.h"
#include "zwl/draw/BackgroundDrawingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#include "ui/font/Font.h"
#include "ui/font/testdata/TestFont.h"
#include "ui/picture/Picture.h"
#include "zwl/resource/LazyPicture.h"
#include "zwl/resource/testsupport/TestPictures.h"

namespace ZV::ZWL {
namespace {

using ZV::GP::Point;
using ZV::GP::Rect;

constexpr uint32_t kCanvasRed = 0xFFFF0000;

uint32_t pixel(Canvas const& canvas, int x, int y) { return canvas.getPicture()->getRow(y)[x]; }

std::unique_ptr<BackgroundDrawingCanvas> makeCanvas(Point logicalSize, float scale) {
  auto canvas = std::make_unique<BackgroundDrawingCanvas>();
  canvas->setBackingScaleFactor(scale);
  canvas->onSize(logicalSize);
  return canvas;
}

// Every device pixel is the colour inside the rectangle and 0 outside it.
void expectFilledExactly(Canvas const& canvas, Rect const& device, uint32_t colour) {
  UIA::Picture const& picture = *canvas.getPicture();
  for (int y = 0; y < picture.getHeight(); ++y)
    for (int x = 0; x < picture.getWidth(); ++x) {
      const bool inside = x >= device.left && x < device.right && y >= device.top && y < device.bottom;
      ASSERT_EQ(pixel(canvas, x, y), inside ? colour : 0u) << "device pixel " << x << ", " << y;
    }
}

TEST(BackgroundDrawingCanvas, TheDevicePictureIsTheLogicalSizeTimesTheScaleRounded) {
  auto canvas = makeCanvas({5, 3}, 1.25f);
  EXPECT_EQ(canvas->getPicture()->getWidth(), 6);   // 6.25
  EXPECT_EQ(canvas->getPicture()->getHeight(), 4);  // 3.75
  canvas->setBackingScaleFactor(2.0f);
  EXPECT_EQ(canvas->getPicture()->getWidth(), 10);
  EXPECT_EQ(canvas->getPicture()->getHeight(), 6);
  EXPECT_EQ(canvas->getBackingScaleFactor(), 2.0f);
}

TEST(BackgroundDrawingCanvas, ARectangleCoversEveryDevicePixelItTouches) {
  struct Case {
    float scale;
    Rect logical;
    Rect device;
  } const cases[] = {
      {1.0f, {1, 1, 3, 3}, {1, 1, 3, 3}},
      {2.0f, {1, 1, 3, 3}, {2, 2, 6, 6}},
      {1.5f, {1, 1, 2, 2}, {1, 1, 3, 3}},  // left 1.5 rounded down, right 3.0
      {1.25f, {1, 1, 3, 2}, {1, 1, 4, 3}}, // 1.25 down to 1, 3.75 up to 4, 2.5 up to 3
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.scale);
    auto canvas = makeCanvas({8, 8}, c.scale);
    canvas->fillRect(c.logical, kCanvasRed);
    expectFilledExactly(*canvas, c.device, kCanvasRed);
  }
}

TEST(BackgroundDrawingCanvas, TheOriginIsKeptInDevicePixelsAndReadBackInLogicalUnits) {
  for (float scale : {1.0f, 1.5f, 2.0f}) {
    auto canvas = makeCanvas({20, 20}, scale);
    canvas->setOrigin({3, 5});
    EXPECT_EQ(canvas->getOrigin(), Point(3, 5)) << scale;
    canvas->fillRect({0, 0, 1, 1}, kCanvasRed);
    EXPECT_EQ(pixel(*canvas, int(3 * scale + 0.5f), int(5 * scale + 0.5f)), kCanvasRed) << scale;
    canvas->resetOrigin();
    EXPECT_EQ(canvas->getOrigin(), Point(0, 0));
  }
}

TEST(BackgroundDrawingCanvas, AtScaleTwoAStraightLineIsAStrokeTwoPixelsWideThatIgnoresTheClip) {
  auto canvas = makeCanvas({20, 10}, 2.0f);
  canvas->setClip({0, 0, 2, 2});
  canvas->drawLineH({0, 4}, 10, kCanvasRed);
  canvas->resetClip();
  // From device (0, 8) to (20, 8), one pixel on each side of the centre line.
  expectFilledExactly(*canvas, {0, 7, 20, 9}, kCanvasRed);
}

TEST(BackgroundDrawingCanvas, AtScaleOneAStraightLineIsOnePixelClippedToTheClip) {
  auto canvas = makeCanvas({20, 10}, 1.0f);
  canvas->setClip({0, 0, 5, 10});
  canvas->drawLineH({0, 4}, 10, kCanvasRed);
  canvas->resetClip();
  expectFilledExactly(*canvas, {0, 4, 5, 5}, kCanvasRed);
  canvas->clear(0);
  canvas->drawLineV({2, 1}, 3, kCanvasRed);
  expectFilledExactly(*canvas, {2, 1, 3, 4}, kCanvasRed);
}

TEST(BackgroundDrawingCanvas, StrokesCompositeSourceOverInStraightAlpha) {
  auto canvas = makeCanvas({10, 10}, 2.0f);
  canvas->setAreaColor({0, 5, 10, 10}, 0xFFFFFFFF);
  canvas->drawLineV({2, 0}, 10, 0x80FF0000);  // half-transparent red over transparent, then white
  const uint32_t overTransparent = pixel(*canvas, 4, 2), overWhite = pixel(*canvas, 4, 15);
  auto near = [](uint32_t actual, uint32_t expected) {
    for (int shift = 0; shift < 32; shift += 8)
      if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 1) return false;
    return true;
  };
  // Straight alpha: the colour stays full red where nothing was below, not darkened.
  EXPECT_TRUE(near(overTransparent, 0x80FF0000)) << std::hex << overTransparent;
  EXPECT_TRUE(near(overWhite, 0xFFFF7F7F)) << std::hex << overWhite;
}

TEST(BackgroundDrawingCanvas, APixelIsSetOnlyInsideTheClip) {
  auto canvas = makeCanvas({10, 10}, 1.0f);
  canvas->setClip({0, 0, 0, 0});
  canvas->setPixel({1, 1}, kCanvasRed);
  EXPECT_EQ(pixel(*canvas, 1, 1), 0u);
  canvas->resetClip();
  canvas->setPixel({1, 1}, kCanvasRed);
  canvas->setPixel({10, 1}, kCanvasRed);
  canvas->setPixel({-1, 1}, kCanvasRed);
  expectFilledExactly(*canvas, {1, 1, 2, 2}, kCanvasRed);
}

TEST(BackgroundDrawingCanvas, OnlyAChangeOfSizeOrScaleClearsThePicture) {
  auto canvas = makeCanvas({4, 4}, 1.0f);
  canvas->clear(kCanvasRed);
  canvas->onSize({4, 4});
  canvas->setBackingScaleFactor(1.0f);
  EXPECT_EQ(pixel(*canvas, 3, 3), kCanvasRed);
  canvas->onSize({4, 5});
  EXPECT_EQ(pixel(*canvas, 3, 3), 0u);
  canvas->clear(kCanvasRed);
  canvas->setBackingScaleFactor(2.0f);
  EXPECT_EQ(canvas->getPicture()->getWidth(), 8);
  EXPECT_EQ(pixel(*canvas, 3, 3), 0u);
  canvas->setBackingScaleFactor(0.0f);
  EXPECT_EQ(canvas->getBackingScaleFactor(), 2.0f) << "a factor that is no positive number is not taken";
}

// Writing one pixel past a row's end lands on the next row's first pixel, and past the last
// row outside the picture's memory: a rectangle rounded outward at a fractional scale must
// therefore be cut to the picture.
TEST(BackgroundDrawingCanvas, AStoredAreaRoundedOutwardStaysInsideThePicture) {
  auto canvas = makeCanvas({5, 3}, 1.25f);  // 6 x 4 pixels; a right edge of 5 becomes 7
  canvas->setAreaColor({1, 0, 5, 1}, kCanvasRed);
  expectFilledExactly(*canvas, {1, 0, 6, 2}, kCanvasRed);
  canvas->setAreaColor({0, 0, 5, 3}, kCanvasRed);  // the whole logical area, as the pane clears it
  expectFilledExactly(*canvas, {0, 0, 6, 4}, kCanvasRed);
}

// Under the address sanitizer any write outside the picture's memory ends the test.
TEST(BackgroundDrawingCanvas, NothingIsEverWrittenOutsideThePictureAtAnyScale) {
  auto mask = std::make_shared<UIA::Picture>();
  mask->setSize(3, 3, true);
  mask->clear(0xFF000000);
  mask->setVertResizable(true);
  mask->setHorzResizable(true);
  mask->setFixedTop(1);
  mask->setFixedLeft(1);
  mask->setFixedRight(1);
  mask->setFixedBottom(1);
  mask->initEmptyAreaFlags();
  const LazyPicture picture{std::shared_ptr<UIA::Picture const>(mask)};
  const Rect huge{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
  const Rect extreme{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};

  for (float scale : {1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.5f, 3.0f}) {
    // The last size is beyond any picture: the canvas then keeps the picture it has (none).
    for (Point size : {Point(5, 3), Point(7, 5), Point(1, 1), Point(0, 0), Point(INT32_MAX, 3)}) {
      for (Point origin : {Point(0, 0), Point(size.x - 1, size.y - 1), Point(-3, -3), Point(INT32_MAX, INT32_MIN)}) {
        SCOPED_TRACE(::testing::Message() << scale << " size " << size.x << "x" << size.y << " origin " << origin.x);
        auto canvas = makeCanvas(size, scale);
        canvas->setOrigin(origin);
        const Rect whole{0, 0, size.x, size.y};
        for (Rect r : {whole, Rect{-5, -5, std::min(size.x, INT32_MAX - 5) + 5, size.y + 5}, huge, extreme}) {
          canvas->setAreaColor(r, kCanvasRed);
          canvas->fillRect(r, kCanvasRed);
          canvas->drawRect(r, kCanvasRed);
          canvas->invertArea(r);
          canvas->drawPictureStretched(r, picture, 0, nullptr, eCombineBlendUsingAlpha);
          canvas->drawPictureStretched(r, picture, 0, &r, eCombineCopySource);
          canvas->dyeUsingStretchedAlphaMask(r, kCanvasRed, picture, 0, nullptr);
          canvas->drawPicture({r.right - 1, r.bottom - 1}, picture, 0, nullptr, eCombineCopySource);
          canvas->drawPicture({r.left, r.top}, picture, 0, &whole, eCombineBlendUsingAlpha);
          canvas->setClip(r);
          // At scale 1 the picture's own line walks every point of the line, so far-away end
          // points are left to the other scales, whose strokes are cut to the picture first.
          if (scale != 1.0f || r == whole) canvas->drawLine({r.left, r.top}, {r.right, r.bottom}, kCanvasRed, false);
          canvas->drawLine({size.x, 0}, {0, size.y}, kCanvasRed, false);
          canvas->drawLineH({r.left, size.y}, INT32_MAX, kCanvasRed);
          canvas->drawLineV({size.x, r.top}, INT32_MIN, kCanvasRed);
          canvas->drawLineAA(float(r.left), float(r.top), float(r.right), float(r.bottom), kCanvasRed);
          canvas->drawLineAA(-1e30f, 0.5f, 1e30f, 0.5f, kCanvasRed);
          canvas->setPixel({size.x, size.y}, kCanvasRed);
          canvas->setPixel({r.right, r.bottom}, kCanvasRed);
          canvas->resetClip();
        }
      }
    }
  }
}

class CanvasText : public ::testing::Test {
protected:
  static void SetUpTestSuite() { s_bytes = UIA::TestFont::read(); }
  void SetUp() override {
    ASSERT_FALSE(s_bytes.empty()) << "the build did not make the test font";
    m_font = UIA::TestFont::load(s_bytes, "canvas-test", 20);
  }
  static UIA::TestFont::Bytes s_bytes;
  std::unique_ptr<UIA::Font> m_font;
};
UIA::TestFont::Bytes CanvasText::s_bytes;

// Turned text is the horizontal text turned a quarter counter-clockwise, pixel for pixel, and
// a rectangle partly outside the picture shows the part of it inside.
TEST_F(CanvasText, TurnedTextIsHorizontalTextTurnedAndClippedToThePicture) {
  auto horizontal = makeCanvas({40, 20}, 1.0f);
  horizontal->drawText("ab", {0, 0, 40, 20}, *m_font, 0xFF000000, eAlignLeft, eTextHorizontal);
  auto turned = makeCanvas({20, 40}, 1.0f);
  // Left becomes top and bottom becomes left when the text is turned.
  const auto alignment = eTextAlignment(eAlignLeft | eAlignBottom);
  turned->drawText("ab", {0, 0, 20, 40}, *m_font, 0xFF000000, alignment, eTextRotated90);
  auto cut = makeCanvas({20, 40}, 1.0f);
  cut->drawText("ab", {-10, 0, 10, 40}, *m_font, 0xFF000000, alignment, eTextRotated90);
  TestPictures::savePng(*horizontal->getPicture(), zv::test::binaryDir() + "/zwl/canvas-text-horizontal.png");
  TestPictures::savePng(*turned->getPicture(), zv::test::binaryDir() + "/zwl/canvas-text-turned.png");

  int inked = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      const uint32_t expected = pixel(*horizontal, x, y);
      inked += expected != 0;
      ASSERT_EQ(pixel(*turned, y, 39 - x), expected) << x << ", " << y;
    }
  EXPECT_GT(inked, 100) << "the text was drawn";
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 20; ++x)
      ASSERT_EQ(pixel(*cut, x, y), x < 10 ? pixel(*turned, x + 10, y) : 0u) << x << ", " << y;
}

TEST_F(CanvasText, TextAtScaleTwoUsesTheFontAtTwiceItsSize) {
  auto canvas = makeCanvas({40, 20}, 2.0f);
  canvas->drawText("a", {0, 0, 40, 20}, *m_font, 0xFF000000, eAlignLeft, eTextHorizontal);
  EXPECT_EQ(m_font->getBackingScaleFactor(), 2.0f);
  int right = -1;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 80; ++x)
      if (pixel(*canvas, x, y) != 0) right = std::max(right, x);
  // The glyph "a" advances 10 pixels at size 20, so 20 device pixels at scale 2.
  EXPECT_GT(right, 10);
  EXPECT_LT(right, 20);
}

} // namespace
} // namespace ZV::ZWL
