/*
 * These tests drive a Button through a test window's simulated mouse, tick, window and key events.
 * Each test checks the order of the signals the button emits, as names logged by the fixture.
 * Because the button sits at (10, 10), the window point (30, 20) reaches slots as the local point
 * (20, 10). Auto-repeat and hover timing are counted in ticks. The last tests check that slots
 * which destroy the button, or drop its only owner, while it emits leave it finishing its handler
 * without reading freed memory.
 */
#include "zwl/widgets/Button.h"

#include "zwl/widgets/Bar.h"
#include "zwl/window/WidgetTestSupport_test.h"

#include <string>
#include <vector>

namespace ZV::ZWL {
namespace {

using GP::Point;
using UIA::kMouseButtonDoubleClick;
using UIA::kMouseButtonDown;
using UIA::kMouseButtonLeft;
using UIA::kMouseButtonRight;
using UIA::kMouseButtonUp;

// A button at (10, 10), 100 by 30, in a window's root bar; every signal is logged by name.
class ButtonTest : public testing::WidgetTest {
protected:
    // The button opts out of alignment before its position and size are set. This makes the test
    // coordinates rest on (10, 10) and 100 by 30 inside a 200 by 100 window.
    void SetUp() override
    {
        testing::WidgetTest::SetUp();
        m_root = std::make_shared<Bar>();
        m_root->style(kWidgetAlignmentTop, "Root");
        m_button = std::make_shared<Button>();
        m_button->style("OK", "Push");
        m_button->setNoAlign(true);
        m_button->setPos({10, 10});
        m_button->setSize({100, 30});
        m_root->insertChildWidget(m_button, "button");
        // Connected before the window opens, so the first mouse move's "entered" is already
        // logged.
        connectLog(*m_button);
        openWindow(m_root, {200, 100});
    }

    void connectLog(Button& button)
    {
        // Names a signal and adds "(alternate)" when its data marks a double click.
        auto data = [](char const* name, Button::tSignalData const* d) {
            return std::string(name) + (d->alternate ? "(alternate)" : "");
        };
        button.pressed().connect([this, data](Button::tSignalData const* d, Point const& at) {
            m_log.push_back(data("pressed", d) + "@" + std::to_string(at.x) + "," + std::to_string(at.y));
        });
        button.clicked().connect([this, data](Button::tSignalData const* d) { m_log.push_back(data("clicked", d)); });
        button.alternateClicked().connect([this, data](Button::tSignalData const* d) { m_log.push_back(data("alternateClicked", d)); });
        button.rightClicked().connect([this](UIA::MouseEventData const*) { m_log.push_back("rightClicked"); });
        button.mouseEntered().connect([this] { m_log.push_back("entered"); });
        button.mouseLeft().connect([this] { m_log.push_back("left"); });
        button.hovered().connect([this] { m_log.push_back("hovered"); });
        button.released().connect([this] { m_log.push_back("released"); });
        // Repeats are counted rather than logged, so m_log stays comparable in the repeat tests.
        button.autoRepeat().connect([this] { ++m_repeats; });
    }

    // Both helpers use the window point (30, 20), which lies inside the button.
    void press(UIA::u32 state = kMouseButtonDown, UIA::u32 button = kMouseButtonLeft) { mouseButton(button, state, {30, 20}); }
    void release(UIA::u32 button = kMouseButtonLeft) { mouseButton(button, kMouseButtonUp, {30, 20}); }

    std::shared_ptr<Bar> m_root;
    std::shared_ptr<Button> m_button;
    std::vector<std::string> m_log;
    int m_repeats = 0;
};

using Log = std::vector<std::string>;

TEST_F(ButtonTest, APressAndReleaseEmitPressedReleasedAndClicked)
{
    mouse(UIA::kEventMouseMove, {30, 20});
    press();
    release();
    // The pressed point is local: (30 - 10, 20 - 10).
    EXPECT_EQ(m_log, (Log{"entered", "pressed@20,10", "released", "clicked"}));
}

TEST_F(ButtonTest, ADoubleClickEmitsAnAlternatePressAndClickAndNoClickOnTheFinalRelease)
{
    mouse(UIA::kEventMouseMove, {30, 20});
    // Cleared after the move, so "entered" is not part of the expectation.
    m_log.clear();
    press();
    release();
    press(kMouseButtonDoubleClick);
    release();
    // The double-click press logs a plain pressed, then the alternate press and click from the
    // double-click event. The final release logs only released, with no further click.
    EXPECT_EQ(m_log, (Log{"pressed@20,10", "released", "clicked", "pressed@20,10", "pressed(alternate)@20,10",
                          "clicked(alternate)", "released"}));

    // With alternate clicks enabled the double click is an alternate click.
    m_button->setAlternateClicksEnabled(true);
    m_log.clear();
    press();
    release();
    press(kMouseButtonDoubleClick);
    release();
    // Only the activation signal changes: pressed still carries the alternate flag.
    EXPECT_EQ(m_log, (Log{"pressed@20,10", "released", "clicked", "pressed@20,10", "pressed(alternate)@20,10",
                          "alternateClicked(alternate)", "released"}));
}

TEST_F(ButtonTest, ARightClickReportsTheEventAndMovingOffBeforeTheReleaseClicksNothing)
{
    mouse(UIA::kEventMouseMove, {30, 20});
    // A right press and release log only rightClicked, with no pressed, released or clicked.
    press(kMouseButtonDown, kMouseButtonRight);
    release(kMouseButtonRight);
    EXPECT_EQ(m_log, (Log{"entered", "rightClicked"}));
    m_log.clear();
    press();
    // (150, 80) is outside the button, which spans x 10 to 110 and y 10 to 40. Releasing there
    // gives released but no click.
    mouse(UIA::kEventMouseDrag, {150, 80});
    mouseButton(kMouseButtonLeft, kMouseButtonUp, {150, 80});
    EXPECT_EQ(m_log, (Log{"pressed@20,10", "released"}));
}

TEST_F(ButtonTest, HoldingRepeatsAfter200msThenEvery40msUntilTheRelease)
{
    mouse(UIA::kEventMouseMove, {30, 20});
    press();
    // In this setup the repeat delay is 5 ticks and the period 1 tick. These are the name's 200 ms
    // and 40 ms.
    ticks(4);
    EXPECT_EQ(m_repeats, 0);
    ticks(1);
    EXPECT_EQ(m_repeats, 1);
    // Ten ticks after the press: after ticks 5, 6, 7, 8, 9 and 10. Leaving does not stop it.
    mouse(UIA::kEventMouseDrag, {150, 80});
    // Five more ticks give five more repeats, although the mouse is now off the button.
    ticks(5);
    EXPECT_EQ(m_repeats, 6);
    mouseButton(kMouseButtonLeft, kMouseButtonUp, {150, 80});
    // After the release, twenty ticks add no repeat.
    ticks(20);
    EXPECT_EQ(m_repeats, 6);
    EXPECT_EQ(m_log.back(), "released");
}

TEST_F(ButtonTest, TheHoverDelayEmitsHoveredOnceWhenTheMouseStays)
{
    // Ten ticks from entering to hovered.
    m_button->setHoverDelay(10);
    // Leaving before the delay: entered and left only.
    mouse(UIA::kEventMouseMove, {30, 20});
    ticks(9);
    // Leaving at tick 9 stops the hover timer, so the next twenty ticks emit nothing.
    mouse(UIA::kEventMouseMove, {150, 80});
    ticks(20);
    EXPECT_EQ(m_log, (Log{"entered", "left"}));
    // Staying: hovered once, after ten ticks.
    m_log.clear();
    mouse(UIA::kEventMouseMove, {30, 20});
    ticks(9);
    EXPECT_EQ(m_log, (Log{"entered"}));
    ticks(1);
    EXPECT_EQ(m_log, (Log{"entered", "hovered"}));
    // onTimer does not rearm after hovered, so no further hovered follows.
    ticks(30);
    EXPECT_EQ(m_log.size(), 2u);
    // A press while the delay runs emits hovered at once, before pressed.
    mouse(UIA::kEventMouseMove, {150, 80});
    mouse(UIA::kEventMouseMove, {30, 20});
    m_log.clear();
    ticks(3);
    press();
    // Three ticks into the ten, the press cuts the delay short and emits hovered first.
    EXPECT_EQ(m_log, (Log{"hovered", "pressed@20,10"}));
    release();
}

TEST_F(ButtonTest, ReturnClicksInKeyModeOneAndAlternateClicksInKeyModeTwo)
{
    UIA::KeyEventData key;
    // 5 is the code onKey compares with kKeyReturn, with Shift as a modifier.
    key.key = 5 | UIA::kModifierShift;
    // In key mode none the key is still taken, but nothing is emitted.
    EXPECT_TRUE(m_button->onKey(UIA::kEventKeyDown, key));
    EXPECT_TRUE(m_log.empty());
    m_button->setKeyMode(Button::kKeyModeClick);
    Button::tSignalData seen;
    m_button->clicked().connect([&](Button::tSignalData const* d) { seen = *d; });
    // Marks the key as repeated, so the clicked data should report first as false.
    key.firstPress = false;
    EXPECT_TRUE(m_button->onKey(UIA::kEventKeyDown, key));
    EXPECT_EQ(m_log, (Log{"clicked"}));
    // The state keeps only the modifier bits; the key code under the code mask is dropped.
    EXPECT_EQ(seen.state, UIA::kModifierShift);
    EXPECT_FALSE(seen.first);
    m_button->setKeyMode(Button::kKeyModeAlternateClick);
    EXPECT_TRUE(m_button->onKey(UIA::kEventKeyDown, key));
    EXPECT_EQ(m_log.back(), "alternateClicked");
    // Other keys and key up are not taken.
    key.key = 6;
    EXPECT_FALSE(m_button->onKey(UIA::kEventKeyDown, key));
    key.key = 5;
    EXPECT_FALSE(m_button->onKey(UIA::kEventKeyUp, key));
}

TEST_F(ButtonTest, AWindowDeactivatedWhileTheButtonIsHeldReleasesItAndItStopsRepeating)
{
    mouse(UIA::kEventMouseMove, {30, 20});
    press();
    ticks(6);
    // Five ticks of delay and one of period give two repeats after six ticks.
    EXPECT_EQ(m_repeats, 2);
    // The window loses the key status (the user switched to another program) with the button held.
    windowNotice(UIA::kEventWindowResignedKey);
    windowNotice(UIA::kEventWindowDeactivated);
    EXPECT_EQ(m_log.back(), "released");
    EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "clicked"), 0);
    ticks(50);
    // Repeats stop because onTimer returns without rearming once isDown is false.
    EXPECT_EQ(m_repeats, 2);
    EXPECT_EQ(m_window->getDownWidget(), nullptr);
    // The up that follows somewhere later clicks nothing.
    release();
    EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "clicked"), 0);
}

TEST_F(ButtonTest, TheRepeatStopsWhenTheButtonIsNoLongerHeldDownEvenWithoutARelease)
{
    mouse(UIA::kEventMouseMove, {30, 20});
    press();
    ticks(5);
    EXPECT_EQ(m_repeats, 1);
    // A system drag starting forgets the down widget without a release.
    m_window->resetOverAndDown();
    ticks(50);
    EXPECT_EQ(m_repeats, 1);
}

TEST_F(ButtonTest, ASlotThatDestroysTheButtonOnReleaseOrClickReadsNoFreedMemory)
{
    // Each slot removes the button from its tree and drops the test's reference: the button goes
    // while its signal runs (the sanitizer build reports any read of it afterwards).
    struct Case {
        char const* signal;
        bool doubleClick;
    } const cases[] = {{"released", false}, {"clicked", false}, {"pressed", true}, {"clicked", true}};
    for (Case const& c : cases) {
        auto button = std::make_shared<Button>();
        button->style("Bye", "Push");
        button->setNoAlign(true);
        button->setPos({10, 40});
        button->setSize({100, 30});
        // A second button under the first, at (10, 40), so the window point (30, 50) falls inside
        // it.
        m_root->insertChildWidget(button, "doomed");
        ticks(1);
        std::weak_ptr<Button> watch = button;
        int calls = 0;
        // Erases the button from the bar through the weak pointer, then drops the test's own
        // reference. After both, only the button's handler-local shared_ptr keeps it alive.
        auto destroy = [&] {
            ++calls;
            if (auto b = watch.lock())
                m_root->eraseChild(*b);
            button.reset();
        };
        std::string const signal = c.signal;
        if (signal == "released")
            button->released().connect(destroy);
        else if (signal == "clicked")
            button->clicked().connect([&](Button::tSignalData const* d) {
                // Only the click whose alternate flag matches the case destroys. In the
                // double-click case the first plain click passes by.
                if (d->alternate == c.doubleClick)
                    destroy();
            });
        else
            button->pressed().connect([&](Button::tSignalData const* d, Point const&) {
                // Only the alternate press of the double click destroys, not the first plain
                // press.
                if (d->alternate)
                    destroy();
            });
        mouse(UIA::kEventMouseMove, {30, 50});
        if (c.doubleClick) {
            mouseButton(kMouseButtonLeft, kMouseButtonDown, {30, 50});
            mouseButton(kMouseButtonLeft, kMouseButtonUp, {30, 50});
            mouseButton(kMouseButtonLeft, kMouseButtonDoubleClick, {30, 50});
        } else {
            mouseButton(kMouseButtonLeft, kMouseButtonDown, {30, 50});
        }
        // In every case the destroying slot has already run by the end of this release; calls must
        // be exactly 1 and the button gone.
        mouseButton(kMouseButtonLeft, kMouseButtonUp, {30, 50});
        EXPECT_EQ(calls, 1) << c.signal << c.doubleClick;
        EXPECT_TRUE(watch.expired()) << c.signal << c.doubleClick;
        ticks(10);
    }
}

// The button is in no pane and its handler is called directly, so the test's shared_ptr is its
// only owner.
TEST_F(ButtonTest, AButtonWhoseOnlyOwnerGoesInAPressedSlotStillFinishesTheDoubleClick)
{
    // Without the pane holding it: the slot drops the last reference while the button is
    // between its two signals of a double click.
    auto button = std::make_shared<Button>();
    button->style("Bye", nullptr);
    int clicks = 0;
    button->pressed().connect([&](Button::tSignalData const* d, Point const&) {
        if (d->alternate)
            button.reset();
    });
    button->clicked().connect([&](Button::tSignalData const* d) { clicks += d->alternate ? 1 : 0; });
    std::weak_ptr<Button> watch = button;
    UIA::MouseButtonEventData press;
    press.button = kMouseButtonLeft;
    press.state = kMouseButtonDoubleClick;
    // The call goes through a raw pointer, because the slot resets the shared_ptr while the call
    // runs.
    Button* raw = button.get();
    raw->onMouse(kWidgetMouseDoubleClick + kMouseButtonLeft, press);
    // clicked still went out with the alternate flag after the only owner was gone.
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(watch.expired());
}

} // namespace
} // namespace ZV::ZWL
