/*
 * Checks the widget window on the headless window system through a 200 by 130 window holding a
 * bar, two paint- and timer-counting labels and a button, styled by a sheet set in SetUp. Tests
 * read canvas and screen pixels, send mouse and window events the way the view does, and advance
 * time in master ticks with ticks(). They cover layout and painting, hover and press looks, idle
 * ticks doing no work, a change repainting only its widget, widget timers ending with the window,
 * resizing, a backing scale change and deactivation.
 */
#include "cmake/TestPaths.h"
#include "zwl/window/Window.h"

#include "zwl/widgets/Bar.h"
#include "zwl/widgets/Button.h"
#include "zwl/widgets/Label.h"
#include "zwl/window/WidgetTestSupport_test.h"

#include <string>

namespace ZV::ZWL {
namespace {

using GP::Point;
using platform::appkit::headless::HeadlessWindowSystem;

// A label that counts its paints and timer ticks.
class ProbeLabel : public Label {
public:
    void onPaint(PaintContext& context) override
    {
        // Counted before painting, so a paint that is asked for counts even if the label draws
        // nothing.
        ++paints;
        Label::onPaint(context);
    }
    // Replaces the label's timer handling with a counter only.
    void onTimer() override { ++timers; }
    int paints = 0;
    int timers = 0;
};

// Colours as 0xAARRGGBB with full alpha: rgb(32, 64, 128) of the sheet is 20 40 80 in hex.
constexpr std::uint32_t kRootColour = 0xFF204080;
constexpr std::uint32_t kLabelColour = 0xFFFFFFFF;
constexpr std::uint32_t kButtonColour = 0xFFC8C8C8;
constexpr std::uint32_t kButtonOverColour = 0xFFDCDC00;
// rgb(200, 0, 0) of the :down rule; the over colour above is rgb(220, 220, 0).
constexpr std::uint32_t kButtonDownColour = 0xFFC80000;

// A 200 by 130 window: a vertical bar with margin 10 and spacing 5 holding two labels (30 high)
// and a button (40 high), all 180 wide.
class WidgetWindowTest : public testing::WidgetTest {
protected:
    void SetUp() override
    {
        testing::WidgetTest::SetUp();
        useSheet(std::string("* { ") + testing::kFontRule + " foreground-color: rgb(0, 0, 0); }\n"
                 "Bar.Main { background-color: rgb(32, 64, 128); margin: 10; spacing: 5; }\n"
                 "Label.Caption { background-color: rgb(255, 255, 255); height: 30; }\n"
                 "Button.Push { background-color: rgb(200, 200, 200); background-border-color: rgb(0, 0, 0); height: 40;"
                 " horizontal-alignment: center; vertical-alignment: center; }\n"
                 // Among rules of equal weight the first wins: pressed before hovered.
                 "Button.Push:down { background-color: rgb(200, 0, 0); }\n"
                 "Button.Push:over { background-color: rgb(220, 220, 0); }\n");
        m_root = std::make_shared<Bar>();
        m_root->style(kWidgetAlignmentTop, "Main");
        m_first = std::make_shared<ProbeLabel>();
        m_first->style("First", "Caption");
        m_second = std::make_shared<ProbeLabel>();
        m_second->style("Second", "Caption");
        m_button = std::make_shared<Button>();
        m_button->style("Push me", "Push");
        m_root->insertChildWidget(m_first, "first");
        m_root->insertChildWidget(m_second, "second");
        m_root->insertChildWidget(m_button, "button");
        // Layout from the sheet: the margin puts the first label at (10, 10) to 40, spacing 5 puts
        // the second at 45 to 75 and the button at 80 to 120; the width is 200 − 2 × 10 = 180,
        // leaving the bottom margin 120 to 130.
        openWindow(m_root, {200, 130});
    }

    // m_title matches the title openWindow uses by default.
    platform::appkit::headless::HeadlessWindow& native() const { return *m_system->window(m_title); }
    // Whether any pixel of the rectangle on screen is dark (text).
    bool hasInk(GP::Rect const& rect) const
    {
        // Ink is a blue channel below 0x60; every background in the sheet has blue of at least
        // 0x80, while the text is black.
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                if ((screenPixel({x, y}) & 0xFF) < 0x60)
                    return true;
        return false;
    }

    std::shared_ptr<Bar> m_root;
    std::shared_ptr<ProbeLabel> m_first, m_second;
    std::shared_ptr<Button> m_button;
};

TEST_F(WidgetWindowTest, TheTreeIsLaidOutAndPaintedAsTheSheetSays)
{
    EXPECT_EQ(m_first->getAbsolutePos(), Point(10, 10));
    EXPECT_EQ(m_second->getAbsolutePos(), Point(10, 45));
    EXPECT_EQ(m_button->getAbsolutePos(), Point(10, 80));
    EXPECT_EQ(m_button->getSize(), Point(180, 40));
    // Writes the screen to a PNG in the build directory for looking at.
    HeadlessWindowSystem::savePng(native(), zv::test::binaryDir() + "/zwl/widget-window.png");
    struct Case {
        Point at;
        std::uint32_t colour;
    } const cases[] = {
        {{3, 3}, kRootColour},     {{195, 125}, kRootColour},   {{100, 42}, kRootColour}, // margin and spacing
        {{12, 12}, kLabelColour},  {{188, 38}, kLabelColour},   {{188, 73}, kLabelColour},
        {{12, 82}, kButtonColour}, {{10, 80}, 0xFF000000},      {{189, 119}, 0xFF000000}, // button and its border
    };
    for (Case const& c : cases) {
        EXPECT_EQ(canvasPixel(c.at), c.colour) << c.at.x << "," << c.at.y;
        // The canvas and what the native window shows must agree pixel for pixel.
        EXPECT_EQ(screenPixel(c.at), c.colour) << c.at.x << "," << c.at.y;
    }
    // Each label shows its text at its left edge, the button its caption in its middle.
    EXPECT_TRUE(hasInk({10, 10, 60, 40}));
    EXPECT_FALSE(hasInk({120, 10, 190, 40}));
    EXPECT_TRUE(hasInk({70, 80, 130, 120}));
    EXPECT_FALSE(hasInk({12, 82, 40, 118}));
}

TEST_F(WidgetWindowTest, TheButtonShowsItsOverAndDownLookAndReturnsToItsOwn)
{
    // (100, 100) lies inside the button, which spans 80 to 120; (15, 85) is a button pixel clear
    // of its centred caption.
    Point const inside{100, 100};
    mouse(UIA::kEventMouseMove, inside);
    ticks(1);
    EXPECT_EQ(screenPixel({15, 85}), kButtonOverColour);
    mouseButton(UIA::kMouseButtonLeft, UIA::kMouseButtonDown, inside);
    ticks(1);
    // While held, the :down colour wins over :over, because its rule comes first.
    EXPECT_EQ(screenPixel({15, 85}), kButtonDownColour);
    mouseButton(UIA::kMouseButtonLeft, UIA::kMouseButtonUp, inside);
    ticks(1);
    EXPECT_EQ(screenPixel({15, 85}), kButtonOverColour);
    // (100, 20) is over the first label, so the button leaves its over state.
    mouse(UIA::kEventMouseMove, {100, 20});
    ticks(1);
    EXPECT_EQ(screenPixel({15, 85}), kButtonColour);
    // The labels do not show a hover look of their own: the rule is for buttons.
    EXPECT_EQ(screenPixel({15, 15}), kLabelColour);
}

TEST_F(WidgetWindowTest, AnIdleTickPaintsAndPresentsNothing)
{
    // Two ticks settle whatever is pending before the counts are taken.
    ticks(2);
    int const presents = native().presentCount();
    int const paints = m_first->paints;
    ticks(25);
    EXPECT_EQ(native().presentCount(), presents);
    EXPECT_EQ(m_first->paints, paints);
    // Each idle tick finds nothing collected and returns before invalidating or painting.
    EXPECT_TRUE(m_window->getPendingRegion().isEmpty());
}

TEST_F(WidgetWindowTest, ALabelChangeRepaintsOnlyThatLabel)
{
    ticks(2);
    int const firstPaints = m_first->paints;
    int const secondPaints = m_second->paints;
    int const presents = native().presentCount();
    // A copy, because screen() is read again after the change.
    auto const before = native().screen();
    m_second->setText("Changed");
    ticks(1);
    EXPECT_EQ(m_second->paints, secondPaints + 1);
    EXPECT_EQ(m_first->paints, firstPaints);
    // The change reaches the screen in exactly one present.
    EXPECT_EQ(native().presentCount(), presents + 1);
    // Outside the second label's rectangle the screen is unchanged; inside it the text changed.
    auto const& after = native().screen();
    GP::Rect const label{10, 45, 190, 75};
    bool changedInside = false;
    for (int y = 0; y < 130; ++y)
        for (int x = 0; x < 200; ++x) {
            bool const inside = x >= label.left && x < label.right && y >= label.top && y < label.bottom;
            if (inside)
                changedInside = changedInside || before.pixel(x, y) != after.pixel(x, y);
            else
                ASSERT_EQ(before.pixel(x, y), after.pixel(x, y)) << x << "," << y;
        }
    EXPECT_TRUE(changedInside);
    // Setting the text it already shows marks nothing.
    m_second->setText("Changed");
    ticks(1);
    EXPECT_EQ(m_second->paints, secondPaints + 1);
}

TEST_F(WidgetWindowTest, WidgetTimersRunOnTheWindowsTickAndStopWhenTheWindowCloses)
{
    // A three-tick timer fires on the third tick only, and not again in the following five ticks.
    m_first->setTimer(3);
    ticks(2);
    EXPECT_EQ(m_first->timers, 0);
    ticks(1);
    EXPECT_EQ(m_first->timers, 1);
    ticks(5);
    EXPECT_EQ(m_first->timers, 1);
    // Armed again and the window destroyed before its two ticks pass.
    m_first->setTimer(2);
    EXPECT_TRUE(m_window->isTicking());
    m_window->destroy();
    // The turn delivers the close, which kills the master timer subscription.
    turn();
    EXPECT_FALSE(m_window->isTicking());
    ticks(10);
    EXPECT_EQ(m_first->timers, 1);
}

TEST_F(WidgetWindowTest, AResizedWindowLaysOutAndRepaintsEverything)
{
    // The native window is resized, and the turn delivers the resize, which sets the pane size,
    // lays out and repaints all; the button becomes 300 − 2 × 10 = 280 wide.
    m_system->injectGeometry(native(), {0, 0, 300, 200});
    turn();
    ticks(1);
    EXPECT_EQ(m_window->Pane::getSize(), Point(300, 200));
    EXPECT_EQ(m_button->getSize(), Point(280, 40));
    EXPECT_EQ(screenPixel({295, 195}), kRootColour);
    EXPECT_EQ(screenPixel({285, 85}), kButtonColour);
}

TEST_F(WidgetWindowTest, ABackingScaleChangeRepaintsTheCanvasAtTheNewScale)
{
    UIA::BackingScaleEventData scale;
    // At scale 2 the canvas is 400 × 260 device pixels, and device (5, 5), (30, 30), (30, 170) are
    // logical (2.5, 2.5) in the margin, (15, 15) in the first label and (15, 85) in the button.
    scale.scale = 2.0f;
    m_window->getImpl()->sendEvent(UIA::kEventWindowBackingScaleChanged, &scale, false);
    UIA::Picture const& picture = *m_window->getCanvas().getPicture();
    ASSERT_EQ(picture.getWidth(), 400);
    ASSERT_EQ(picture.getHeight(), 260);
    // The canvas was cleared by the change and painted again, in device pixels.
    EXPECT_EQ(picture.getRow(5)[5], kRootColour);
    EXPECT_EQ(picture.getRow(30)[30], kLabelColour);
    EXPECT_EQ(picture.getRow(170)[30], kButtonColour);
}

TEST_F(WidgetWindowTest, DeactivatingTheWindowForgetsTheOverAndDownWidgets)
{
    mouse(UIA::kEventMouseMove, {100, 100});
    // Move then press, so the button becomes both the over and the down widget.
    mouseButton(UIA::kMouseButtonLeft, UIA::kMouseButtonDown, {100, 100});
    EXPECT_EQ(m_window->getDownWidget(), m_button.get());
    int clicks = 0;
    m_button->clicked().connect([&](Button::tSignalData const*) { ++clicks; });
    windowNotice(UIA::kEventWindowDeactivated);
    EXPECT_EQ(m_window->getDownWidget(), nullptr);
    EXPECT_EQ(m_window->getOverWidget(), nullptr);
    // The release after deactivation finds no down widget, so the button does not click.
    mouseButton(UIA::kMouseButtonLeft, UIA::kMouseButtonUp, {100, 100});
    EXPECT_EQ(clicks, 0);
    ticks(1);
    // After the next tick the button pixel shows the over colour, as the check requires.
    EXPECT_EQ(screenPixel({15, 85}), kButtonOverColour);
}

} // namespace
} // namespace ZV::ZWL
