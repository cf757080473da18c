/*
 * Tests start and stop of the widget library. The container and its style-sheet manager exist only
 * between init and deInit, and a second init ends the process through its assertion. Widgets,
 * regions and picture handles made while the library ran stay usable after it stops.
 */
#include "zwl/Core/Lib.h"

#include <gtest/gtest.h>

#include "gp/region/Region.h"
#include "zwl/draw/testsupport/DrawingFixture.h"
#include "zwl/resource/ManagerContainer.h"
#include "zwl/resource/testsupport/TestPictures.h"
#include "zwl/style/StyleSheetManager.h"

namespace ZV::ZWL {
namespace {

TEST(Lib, StartingMakesTheContainerWithTheDefaultSheetAndStoppingRemovesIt) {
  EXPECT_FALSE(Lib::isInitialized());
  EXPECT_EQ(Lib::getManagerContainer(), nullptr);
  ASSERT_TRUE(Lib::init());
  EXPECT_TRUE(Lib::isInitialized());
  ASSERT_NE(Lib::getManagerContainer(), nullptr);
  // The container's and the style-sheet manager's own accessors reach the objects Lib holds.
  EXPECT_EQ(ManagerContainer::get(), Lib::getManagerContainer());
  EXPECT_EQ(StyleSheetManager::get(), &Lib::getManagerContainer()->getStyleSheetManager());
  EXPECT_FALSE(Lib::isSetUseLegacyAlphaCompositing());
  EXPECT_FALSE(Lib::isFontHintingEnabled());
  Lib::deInit();
  EXPECT_FALSE(Lib::isInitialized());
  EXPECT_EQ(Lib::getManagerContainer(), nullptr);
  Lib::deInit();  // stopping a stopped library does nothing
  ASSERT_TRUE(Lib::init());
  Lib::deInit();
}

TEST(LibDeathTest, StartingTwiceFailsAnAssertion) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  // The statement must end the process with exit code 1 and a message that matches the pattern.
  EXPECT_EXIT(
      {
        Lib::init();
        Lib::init();
      },
      ::testing::ExitedWithCode(1), "Error .*Init_ZWL");
}

// Stopping the library while the window's tree, regions and picture handles still live: what
// they do afterwards (painting, being destroyed) finds the library stopped and touches nothing
// that went with it.
class LibStop : public DrawingTest::Fixture {};

TEST_F(LibStop, WidgetsRegionsAndPicturesOutlivingTheLibraryAreSafe) {
  m_root.write("skin/pictures/panel.png", TestPictures::solidPng(4, 4, 0xFF00FF00));
  useSheet("Label { background-color: #ff0000ff; image: url('panel.png'); fixed: 1; font-name: url('test.ttf'); "
           "font-size: 20; foreground-color: #ff000000; }");
  auto label = addPanel("label", {0, 0, 40, 20});
  label->text = "ab";
  auto painted = paint({40, 20});
  ASSERT_EQ(pixel(*painted, 35, 10), 0xFF00FF00u) << "the picture was drawn while the library ran";
  // Resolved before the stop, so this handle holds the loaded picture.
  LazyPicture picture = label->getStyleProperty<LazyPicture>(zv::symbol("picture"), LazyPicture());
  ASSERT_NE(picture.resolve(1.0f), nullptr);
  // Never resolved before the stop, so afterwards it can only ask the container, which is gone.
  LazyPicture unresolved = label->getStyleProperty<LazyPicture>(zv::symbol("picture"), LazyPicture());
  GP::Region region;
  region.addFast({0, 0, 10, 10});
  region.addFast({20, 0, 30, 10});

  // Stops the library while the tree, both handles and the region are still alive.
  Lib::deInit();

  // The tree paints nothing more, but stays usable and is destroyed safely.
  BackgroundDrawingCanvas canvas;
  canvas.onSize({40, 20});
  GP::Region all;
  all.addFast({0, 0, 40, 20});
  m_pane->paint(canvas, all, Pane::kPaintAll);
  // Neither the background colour nor the picture reaches the canvas, so both sample points stay
  // 0.
  EXPECT_EQ(pixel(canvas, 35, 10), 0u);
  EXPECT_EQ(pixel(canvas, 5, 5), 0u);
  EXPECT_NE(picture.resolve(1.0f), nullptr) << "a picture already in a handle stays with it";
  EXPECT_EQ(unresolved.resolve(1.0f), nullptr) << "the container that would load it is gone";
  // The picture is 4 pixels wide, so scale 2 gives a copy 8 wide.
  EXPECT_EQ(picture.resolve(2.0f)->getWidth(), 8) << "scaled copies are made from the kept picture";
  // The region still accepts items after the pool stopped: 2 items become 3.
  region.addFast({0, 20, 5, 25});
  EXPECT_EQ(region.getItemCount(), 3);
  // Restyling, removing and destroying each run after the stop; the order goes from widget to pane
  // to root.
  label->setStyle("other");
  m_root_widget->eraseChild(*label);
  label.reset();
  m_pane.reset();
  m_root_widget.reset();
  region.clear();
}

} // namespace
} // namespace ZV::ZWL
