/*
 * Checks the pixels a panel drawer paints: fills with borders, pictures that are nine-sliced,
 * fixed or used as dye masks, text placement and cropping, clipping to a paint region, and the
 * backing scale factor. Each test sets a sheet with useSheet and places panels with addPanel. It
 * then calls paint, which aligns the tree before it paints, and reads whole 32-bit pixels back
 * from the canvas. A pixel that nothing painted reads as 0. The two scanning helpers below work on
 * device pixels, so at scale 2 their rectangles are twice the logical size.
 */
#include "cmake/TestPaths.h"
#include "zwl/draw/PanelDrawer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zwl/draw/testsupport/DrawingFixture.h"
#include "zwl/resource/testsupport/TestPictures.h"

namespace ZV::ZWL {
namespace {

using GP::Rect;

// The sheets' eight-digit colours, such as #ff0000ff, read back as the same word: kBlue is the
// pixel of a fill written #ff0000ff.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kBlack = 0xFF000000;
// A text style using the font written under skin/fonts by the fixture. A test that needs glyphs
// adds it to its sheet; without the foreground colour no text is drawn at all.
char const* const kText = "font-name: url('test.ttf'); font-size: 20; foreground-color: #ff000000;";

class PanelDrawerTest : public DrawingTest::Fixture {
protected:
  // Whether any pixel of the device rectangle differs from the colour.
  static bool anyOtherThan(Canvas const& canvas, Rect const& r, uint32_t colour) {
    // Rectangles are half-open: rows top to bottom - 1 and columns left to right - 1.
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (pixel(canvas, x, y) != colour) return true;
    return false;
  }
  // The smallest half-open box holding every pixel that is not the background; a lone inked pixel
  // at (7, 6) gives (7, 6, 8, 7). When nothing is inked, the box stays inverted (INT32_MAX to
  // INT32_MIN), so it equals no real rectangle.
  static Rect inked(Canvas const& canvas, Rect const& within, uint32_t background) {
    Rect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int y = within.top; y < within.bottom; ++y)
      for (int x = within.left; x < within.right; ++x)
        if (pixel(canvas, x, y) != background) box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                                                      std::max(box.bottom, y + 1)};
    return box;
  }
};

// The panel covers columns 10 to 49 and rows 10 to 29: its outermost pixels are border red, the
// next ones in are fill blue, and (9, 9) and (50, 30) lie outside it.
TEST_F(PanelDrawerTest, APanelIsFilledWithItsBorderOnTop) {
  useSheet("Label { background-color: #ff0000ff; background-border-color: #ffff0000; }");
  addPanel("label", {10, 10, 50, 30});
  auto canvas = paint({60, 40});
  EXPECT_EQ(pixel(*canvas, 9, 9), 0u);
  EXPECT_EQ(pixel(*canvas, 10, 10), kRed);
  EXPECT_EQ(pixel(*canvas, 49, 29), kRed);
  EXPECT_EQ(pixel(*canvas, 11, 11), kBlue);
  EXPECT_EQ(pixel(*canvas, 48, 28), kBlue);
  EXPECT_EQ(pixel(*canvas, 50, 30), 0u);
}

TEST_F(PanelDrawerTest, ColoursWithAlphaZeroDrawNothing) {
  useSheet("Label { background-color: rgba(255, 0, 0, 0); background-border-color: rgba(0, 0, 255, 0); }");
  addPanel("label", {0, 0, 20, 10});
  auto canvas = paint({20, 10});
  EXPECT_FALSE(anyOtherThan(*canvas, {0, 0, 20, 10}, 0u));
}

// The region leaves out columns 21 to 30. Every pixel outside that gap must match the full paint,
// so text cut by the rectangles' edges is drawn the same in both pieces.
TEST_F(PanelDrawerTest, ARegionOfTwoRectanglesPaintsEachClippedAndTheyJoinSeamlessly) {
  useSheet(std::string("Label { background-color: #ff0000ff; ") + kText + " }");
  auto label = addPanel("label", {0, 0, 60, 20});
  label->text = "ababab";
  auto whole = paint({60, 20});
  GP::Region two;
  two.addFast({0, 0, 21, 20});
  two.addFast({31, 0, 60, 20});
  auto parts = paint({60, 20}, 1.0f, &two);
  // Without ink other than the fill, the comparison below would pass whether or not text is
  // clipped.
  ASSERT_TRUE(anyOtherThan(*whole, {0, 0, 60, 20}, kBlue)) << "the text was drawn";
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x)
      ASSERT_EQ(pixel(*parts, x, y), (x >= 21 && x < 31) ? 0u : pixel(*whole, x, y)) << x << ", " << y;
}

// Calls the label's onPaint directly, bypassing the pane, with a region that misses the label's
// place (0 to 30). The drawer itself must then keep the canvas empty.
TEST_F(PanelDrawerTest, AWidgetOutsideTheRegionDrawsNothingEvenWhenItsPainterRuns) {
  useSheet(std::string("Label { background-color: #ff0000ff; ") + kText + " }");
  auto label = addPanel("label", {0, 0, 30, 20});
  label->text = "ab";
  // The styles are read and the drawing caches built here; onPaint is called later without a pane
  // paint.
  align({60, 20});
  BackgroundDrawingCanvas canvas;
  canvas.onSize({60, 20});
  GP::Region elsewhere;
  elsewhere.addFast({40, 0, 60, 20});
  PaintContext context(canvas, elsewhere, label->getClipRect());
  label->onPaint(context);
  EXPECT_FALSE(anyOtherThan(canvas, {0, 0, 60, 20}, 0u));
}

TEST_F(PanelDrawerTest, WithoutAForegroundColourThereIsNoText) {
  useSheet("Label { background-color: #ff0000ff; font-name: url('test.ttf'); font-size: 20; }");
  auto label = addPanel("label", {0, 0, 30, 20});
  label->text = "ab";
  auto canvas = paint({30, 20});
  EXPECT_FALSE(anyOtherThan(*canvas, {0, 0, 30, 20}, kBlue));
}

TEST_F(PanelDrawerTest, AMissingPictureLeavesTheFill) {
  useSheet("Label { background-color: #ff0000ff; image: url('none.png'); }");
  addPanel("label", {0, 0, 20, 10});
  auto canvas = paint({20, 10});
  EXPECT_FALSE(anyOtherThan(*canvas, {0, 0, 20, 10}, kBlue));
}

// A 3 x 3 frame: red corners, green edges, a blue centre.
std::vector<uint8_t> framePng() {
  return TestPictures::png({{kRed, kGreen, kRed}, {kGreen, kBlue, kGreen}, {kRed, kGreen, kRed}});
}

// With margin 2, the picture fills (2, 2) to (18, 8). fixed: 1 keeps its one-pixel red corners at
// (2, 2) and (17, 7) and stretches the green edges and the blue centre. (1, 1) and (18, 8) lie in
// the margin and keep the grey fill.
TEST_F(PanelDrawerTest, AResizablePictureIsNineSlicedIntoThePanelLessItsMargins) {
  m_root.write("skin/pictures/frame.png", framePng());
  useSheet("Label { background-color: #ff808080; margin: 2; image: url('frame.png'); fixed: 1; }");
  addPanel("label", {0, 0, 20, 10});
  auto canvas = paint({20, 10});
  // Saved into the build folder so the result can be looked at.
  TestPictures::savePng(*canvas->getPicture(), zv::test::binaryDir() + "/zwl/panel-nine-slice.png");
  EXPECT_EQ(pixel(*canvas, 1, 1), 0xFF808080u) << "the margin keeps the fill";
  EXPECT_EQ(pixel(*canvas, 2, 2), kRed);
  EXPECT_EQ(pixel(*canvas, 17, 7), kRed);
  EXPECT_EQ(pixel(*canvas, 10, 2), kGreen);
  EXPECT_EQ(pixel(*canvas, 2, 5), kGreen);
  EXPECT_EQ(pixel(*canvas, 10, 5), kBlue);
  EXPECT_EQ(pixel(*canvas, 18, 8), 0xFF808080u);
}

// The 2 x 2 dot goes to the inner top-left (4, 4), moved by (3, 2) to (7, 6), and inks (7, 6, 9,
// 8). The panel shrinks to 2 + 4 + 4 = 10 each way.
TEST_F(PanelDrawerTest, AFixedSizePictureSitsAtTheInnerTopLeftMovedByItsDisplacement) {
  m_root.write("skin/pictures/dot.png", TestPictures::solidPng(2, 2, kRed));
  useSheet("Label { background-color: #ff0000ff; margin: 4; image: url('dot.png'); relative-left: 3; relative-top: 2; }");
  auto label = addPanel("label", {0, 0, 30, 30});
  auto canvas = paint({30, 30});
  // The picture also fixes the panel's size: its own plus the margins.
  EXPECT_EQ(label->getSize(), GP::Point(10, 10));
  EXPECT_EQ(inked(*canvas, {0, 0, 10, 10}, kBlue), Rect(7, 6, 9, 8));
}

// The mask is one opaque and one clear pixel. Across 8 columns the test expects even columns in
// the dye colour and odd ones keeping the fill, so the two-pixel mask repeats instead of
// stretching.
TEST_F(PanelDrawerTest, ADyeMaskPaintsTheDyeColourThroughItsAlpha) {
  m_root.write("skin/pictures/mask.png", TestPictures::png({{0xFF000000, 0x00000000}}));
  useSheet("Label { background-color: #ff0000ff; dye-mask: url('mask.png'); fixed: 0; dye-color: #ff00ff00; }");
  addPanel("label", {0, 0, 8, 4});
  auto canvas = paint({8, 4});
  for (int x = 0; x < 8; ++x) EXPECT_EQ(pixel(*canvas, x, 2), x % 2 == 0 ? kGreen : kBlue) << x;
}

// Two panels with the same text: one aligned right and bottom, the other in the lower half with
// the same style moved by (-5, -3).
TEST_F(PanelDrawerTest, TextFollowsTheAlignmentAndDisplacementOfTheStyle) {
  useSheet(std::string("Label { ") + kText + " horizontal-alignment: right; vertical-alignment: bottom; } " +
           "Label.moved { foreground-relative-left: -5; foreground-relative-top: -3; }");
  auto right = addPanel("right", {0, 0, 40, 30});
  right->text = "a";
  auto moved = addPanel("moved", {0, 30, 40, 60}, "moved");
  moved->text = "a";
  auto canvas = paint({40, 60});
  const Rect ink = inked(*canvas, {0, 0, 40, 30}, 0u);
  // The glyph's box ends a side bearing short of its advance, which ends at the right edge.
  EXPECT_GE(ink.right, 38);
  EXPECT_GT(ink.left, 25);
  EXPECT_GT(ink.top, 5) << "bottom aligned";
  const Rect movedInk = inked(*canvas, {0, 30, 40, 60}, 0u);
  // The moved panel sits 30 rows lower, so its ink is compared after taking those 30 off.
  EXPECT_EQ(movedInk.left, ink.left - 5);
  EXPECT_EQ(movedInk.bottom - 30, ink.bottom - 3);
  // Right alignment in 40 pixels gives an offset of 30, so "a" measures 10 in this font at size
  // 20.
  EXPECT_EQ(right->m_drawer.getHorizontalAlignmentOffset(*right, "a", 40), 30);
}

TEST_F(PanelDrawerTest, TheCroppingFunctionGetsTheRoomInDevicePixelsAndItsResultIsDrawn) {
  useSheet(std::string("Label { margin: 2; ") + kText + " foreground-relative-left: 4; }");
  auto label = addPanel("label", {0, 0, 40, 24});
  label->text = "abababab";
  std::vector<int> widths;
  // Records each width it is asked for and keeps only the first character.
  label->m_drawer.setCropFunction([&](GP::CharSequence<char> const& text, UIA::Font const&, int width) {
    widths.push_back(width);
    return text.str().substr(0, 1);
  });
  // The inner width is 40 - 2 x 2 = 36, less the displacement 4, giving 32; at scale 2 that is 64
  // device pixels.
  auto canvas = paint({40, 24}, 2.0f);
  // Inner width 36 less the displacement 4, at scale 2.
  ASSERT_FALSE(widths.empty());
  EXPECT_EQ(widths.front(), 64);
  const Rect ink = inked(*canvas, {0, 0, 80, 48}, 0u);
  // (margin 2 + displacement 4) x 2, plus the glyph's side bearing.
  EXPECT_GE(ink.left, 12);
  EXPECT_LT(ink.left, 16);
  // The one kept glyph starts at least at 12, and 20 more device pixels are its 10-pixel advance
  // doubled.
  EXPECT_LE(ink.right, 12 + 20) << "only the one glyph kept was drawn";
}

TEST_F(PanelDrawerTest, WithoutACroppingFunctionTheTextPassesUnchanged) {
  useSheet(std::string("Label { ") + kText + " }");
  auto label = addPanel("label", {0, 0, 10, 20});
  align({10, 20});
  // The width 10 has no effect without a crop function.
  EXPECT_EQ(label->m_drawer.getCroppedString(1.0f, "abababab", 10), "abababab");
  // Horizontal text gets the rectangle's width (10), text rotated by 90 degrees its height (20),
  // and the rotation value 5 gets 0.
  EXPECT_EQ(label->m_drawer.getMaxTextLength({0, 0, 10, 20}, eTextHorizontal), 10);
  EXPECT_EQ(label->m_drawer.getMaxTextLength({0, 0, 10, 20}, eTextRotated90), 20);
  EXPECT_EQ(label->m_drawer.getMaxTextLength({0, 0, 10, 20}, eTextRotation(5)), 0);
}

// The panel (1, 1, 4, 3) covers device pixels (2, 2) to (8, 6) at scale 2, but its border stays
// one device pixel: (2, 2) is red and (3, 3) is already blue.
TEST_F(PanelDrawerTest, AtScaleTwoEveryPanelCoversTwiceAsManyPixels) {
  useSheet("Label { background-color: #ff0000ff; background-border-color: #ffff0000; }");
  addPanel("label", {1, 1, 4, 3});
  auto canvas = paint({5, 4}, 2.0f);
  EXPECT_EQ(inked(*canvas, {0, 0, 10, 8}, 0u), Rect(2, 2, 8, 6));
  EXPECT_EQ(pixel(*canvas, 2, 2), kRed);
  EXPECT_EQ(pixel(*canvas, 3, 3), kBlue) << "the border is one device pixel wide";
}

// With the canvas origin at (10, 5) added to coordinates at the ends of the int32 range, none may
// wrap onto the canvas. The first rectangle covers everything and fills only the clip (10, 5, 30,
// 15); the other two lie far outside and add no ink.
TEST_F(PanelDrawerTest, DrawingRectanglesAtTheEndsOfTheRangeAreClippedWithoutWrapping) {
  BackgroundDrawingCanvas canvas;
  canvas.onSize({40, 20});
  canvas.setOrigin({10, 5});
  GP::Region region;
  region.addFast({0, 0, 40, 20});
  PaintContext context(canvas, region, {10, 5, 30, 15});
  for (Rect r : {Rect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, Rect{INT32_MAX - 1, 0, INT32_MAX, 10},
                 Rect{INT32_MIN, INT32_MIN, INT32_MIN + 1, INT32_MIN + 1}})
    context.drawFillRect(r, kRed, kBlue);
  canvas.resetOrigin();
  // Only the widget's rectangle was filled.
  EXPECT_EQ(inked(canvas, {0, 0, 40, 20}, 0u), Rect(10, 5, 30, 15));
}

// Without text and borders (whose widths are device pixels), a tree painted at scale 2 is the
// tree at scale 1 with every pixel doubled: fills, nine-sliced pictures scaled from their
// plain file and dye masks all land on the same logical places.
TEST_F(PanelDrawerTest, AtScaleTwoTheWholePictureIsTheScaleOnePictureDoubled) {
  m_root.write("skin/pictures/frame.png", framePng());
  // A 2 x 2 checker: opaque on the diagonal, clear elsewhere.
  m_root.write("skin/pictures/mask.png", TestPictures::png({{0xFF000000, 0x00000000}, {0x00000000, 0xFF000000}}));
  useSheet("Label { background-color: #ff0000ff; margin: 1; } "
           "Label.framed { image: url('frame.png'); fixed: 1; } "
           "Label.dyed { dye-mask: url('mask.png'); fixed: 0; dye-color: #ffffff00; picture-includes-margin: yes; }");
  addPanel("plain", {1, 1, 9, 5});
  addPanel("framed", {10, 1, 29, 12}, "framed");
  addPanel("dyed", {2, 7, 9, 14}, "dyed");
  auto single = paint({30, 15}, 1.0f);
  auto doubled = paint({30, 15}, 2.0f);
  TestPictures::savePng(*single->getPicture(), zv::test::binaryDir() + "/zwl/panels-scale1.png");
  TestPictures::savePng(*doubled->getPicture(), zv::test::binaryDir() + "/zwl/panels-scale2.png");
  // 30 logical pixels at scale 2 make 60 device pixels.
  ASSERT_EQ(doubled->getPicture()->getWidth(), 60);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_EQ(pixel(*doubled, x, y), pixel(*single, x / 2, y / 2)) << x << ", " << y;
}

} // namespace
} // namespace ZV::ZWL
