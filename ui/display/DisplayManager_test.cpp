/*
 * Tests the display list against screens injected into the headless window system. It covers
 * layout detection and sorting for side-by-side and stacked screens, and the delayed event after a
 * display reconfiguration. It also checks which cursor a window shows for the blank, pointing-hand
 * and null handles.
 */
#include "ui/app/UITestSupport_test.h"
#include "ui/display/CursorManager.h"
#include "ui/display/DisplayManager.h"
#include "platform/coregraphics/Display.h"

namespace ZV::UIA {
namespace {

using platform::appkit::PixelRect;
using platform::appkit::ScreenInfo;
using namespace std::chrono_literals;

using testing::UITest;

class DisplayManagerTest : public UITest {
protected:
    // Each rectangle serves as both frame and visible frame at scale 1; turn lets the injection
    // take effect.
    void setScreens(std::vector<PixelRect> frames)
    {
        std::vector<ScreenInfo> screens;
        for (PixelRect r : frames)
            screens.push_back({r, r, 1.0});
        m_system->injectScreens(screens);
        turn();
    }
    void TearDown() override
    {
        // Restores a single 1280 by 1024 screen, then waits 2 s so that any notification timer
        // fires before the application goes away.
        setScreens({{0, 0, 1280, 1024}});
        runFor(2s);
        UITest::TearDown();
    }
    // Counts the display-change events the test application has received.
    int displaysChanged() const { return static_cast<int>(std::count(m_app->seen.begin(), m_app->seen.end(), kEventDisplaysChanged)); }
};

TEST_F(DisplayManagerTest, SideBySideDisplaysAreHorizontalAndSortedByLeft)
{
    // The right-hand screen is listed first; its middle, 2640, lies outside 0..1920, so the layout
    // is horizontal. Sorting puts left 0 first, and the bounds reach 3360.
    setScreens({{1920, 0, 3360, 900}, {0, 0, 1920, 1080}});
    DisplayManager::onDisplayChange();
    EXPECT_FALSE(DisplayManager::isVerticalLayout());
    ASSERT_EQ(DisplayManager::getDisplays().size(), 2u);
    EXPECT_EQ(DisplayManager::getDisplays()[0].frame.left, 0);
    EXPECT_EQ(DisplayManager::getDisplayBounds().left, 0);
    EXPECT_EQ(DisplayManager::getDisplayBounds().right, 3360);
}

TEST_F(DisplayManagerTest, ADisplayAboveTheFirstIsAVerticalLayoutSortedByTop)
{
    // The second screen's span, 200..1640, contains the first screen's middle, 960, so the layout
    // is vertical, and sorting by top puts -900 first.
    setScreens({{0, 0, 1920, 1080}, {200, -900, 1640, 0}});
    DisplayManager::onDisplayChange();
    EXPECT_TRUE(DisplayManager::isVerticalLayout());
    ASSERT_EQ(DisplayManager::getDisplays().size(), 2u);
    EXPECT_EQ(DisplayManager::getDisplays()[0].frame.top, -900);
}

TEST_F(DisplayManagerTest, AModeChangeNotifiesTheApplicationOneSecondLater)
{
    using namespace platform::coregraphics;
    // The test expects no event within 2 s of a begin-configuration notice. A set-mode notice
    // yields one event only after a full second: none at 900 ms, one at 1100 ms.
    postDisplayReconfiguration(CGMainDisplayID(), kCGDisplayBeginConfigurationFlag);
    runFor(2s);
    EXPECT_EQ(displaysChanged(), 0);
    postDisplayReconfiguration(CGMainDisplayID(), kCGDisplaySetModeFlag);
    runFor(900ms);
    EXPECT_EQ(displaysChanged(), 0);
    runFor(200ms);
    EXPECT_EQ(displaysChanged(), 1);
}

TEST_F(DisplayManagerTest, TheNullCursorShowsTheArrowAndTheBlankCursorHidesThePointer)
{
    StandaloneWindow window;
    ASSERT_TRUE(window.create({}));
    window.show(true);
    auto* native = m_system->window("");
    // Slot 12 is the blank cursor and slot 13 the pointing hand, following the manager's table.
    window.setCursor(CursorManager::getStdCursor(CursorManager::kBlankCursor));
    EXPECT_TRUE(native->cursorBlank());
    window.setCursor(CursorManager::getStdCursor(13));
    EXPECT_EQ(native->cursor(), platform::appkit::StandardCursor::PointingHand);
    // A null handle brings back the arrow and ends the blank pointer.
    CursorManager::setSystemCursor(nullptr);
    EXPECT_EQ(native->cursor(), platform::appkit::StandardCursor::Arrow);
    EXPECT_FALSE(native->cursorBlank());
}

} // namespace
}  // namespace ZV::UIA
