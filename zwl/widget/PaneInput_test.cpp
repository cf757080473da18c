// Input routing of the pane: hit testing, over, entered and down widgets, presses, releases,
// clicks, double clicks, drags, the wheel, keys, focus, input and the widget timers.

#include "zwl/widget/ProbeWidget_test.h"

#include "zwl/widget/DesignWidget.h"

#include <algorithm>

namespace ZV::ZWL::testing {
namespace {

using UIA::kMouseButtonDoubleClick;
using UIA::kMouseButtonDown;
using UIA::kMouseButtonLeft;
using UIA::kMouseButtonRight;
using UIA::kMouseButtonUp;

// Each left-button id is its base plus the left button's value, which the figures show to be 1;
// button 0 is turned away by the press handler.
constexpr unsigned kLeftPress = kWidgetMousePress + kMouseButtonLeft;             // 100002
constexpr unsigned kLeftUp = kWidgetMouseRelease + kMouseButtonLeft;              // 100008
constexpr unsigned kLeftClick = kWidgetMouseClick + kMouseButtonLeft;             // 100014
constexpr unsigned kLeftDoubleClick = kWidgetMouseDoubleClick + kMouseButtonLeft; // 100020
constexpr unsigned kLeftDrag = kWidgetMouseDrag + kMouseButtonLeft;               // 100026

// Two probes side by side in the root: a at (10, 10, 60, 60), b at (100, 10, 150, 60).
class PaneInputTest : public PaneTest {
protected:
    // All positions are in root coordinates. The tick aligns the new probes before any hit test.
    void SetUp() override
    {
        PaneTest::SetUp();
        a = addProbe(*root, "a", {10, 10, 60, 60});
        b = addProbe(*root, "b", {100, 10, 150, 60});
        tick();
    }
    void TearDown() override
    {
        a.reset();
        b.reset();
        PaneTest::TearDown();
    }

    // Returns the located widget whether or not its filter claimed the point.
    Widget* hit(GP::Point at)
    {
        UIA::MouseEventData data;
        data.position = at;
        return pane->filterMouseEventAndLocateTarget(UIA::kEventMouseMove, data).second.get();
    }

    std::shared_ptr<ProbeWidget> a, b;
};

TEST_F(PaneInputTest, HitTestFindsTheTopmostShownEnabledWidget)
{
    auto top = addProbe(*a, "top", {0, 0, 20, 20});
    auto disabled = addProbe(*b, "disabled", {0, 0, 20, 20});
    disabled->setEnabled(false);
    // Absolute rects: top is (10, 10, 30, 30) inside a, disabled is (100, 10, 120, 30) inside b,
    // and empty is a zero-width column at x 125.
    auto empty = addProbe(*b, "empty", {25, 0, 25, 20}); // zero width
    tick();
    struct Case {
        GP::Point at;
        Widget* expected;
    } const cases[] = {
        {{15, 15}, top.get()}, {{45, 45}, a.get()}, {{60, 15}, root.get()}, // right edge excluded
        {{105, 15}, b.get()},   // a disabled widget is not hit; its parent is
        {{135, 15}, b.get()},   // neither is one with an empty clip
        {{250, 15}, nullptr},
    };
    for (auto const& c : cases)
        EXPECT_EQ(hit(c.at), c.expected) << c.at.x << "," << c.at.y;

    // With a deactivated, the point over its child falls through to the root.
    a->setActive(false);
    tick();
    EXPECT_EQ(hit({15, 15}), root.get());
}

TEST_F(PaneInputTest, OverlaysAreHitFirst)
{
    auto menu = addProbe(*root, "menu", {30, 30, 80, 80});
    // Re-inserting a makes it the last child, so it is above the menu at (40, 40).
    root->insertChildWidget(a, "a"); // a is the last child now, drawn over the menu
    tick();
    EXPECT_EQ(hit({40, 40}), a.get());
    pane->addOverlayWidget(menu);
    // As an overlay, the menu is tried before the root's tree. (20, 20) lies outside it and still
    // reaches a.
    EXPECT_EQ(hit({40, 40}), menu.get());
    EXPECT_EQ(hit({20, 20}), a.get());
}

TEST_F(PaneInputTest, PressAndReleaseOverOneWidgetClicks)
{
    button(kMouseButtonLeft, kMouseButtonDown, {20, 30});
    EXPECT_EQ(pane->getDownWidget(), a.get());
    EXPECT_TRUE(a->isDown());
    button(kMouseButtonLeft, kMouseButtonUp, {21, 31});
    // Positions are local to a at (10, 10): the press at (20, 30) becomes (10, 20), and the up and
    // the click at (21, 31) become (11, 21).
    EXPECT_EQ(a->mouse, (std::vector<MouseRecord>{{kLeftPress, {10, 20}, kMouseButtonLeft, kMouseButtonDown},
                                                  {kLeftUp, {11, 21}, kMouseButtonLeft, kMouseButtonUp},
                                                  {kLeftClick, {11, 21}, kMouseButtonLeft, kMouseButtonUp}}));
    EXPECT_EQ(pane->getDownWidget(), nullptr);
    EXPECT_FALSE(a->isDown());
}

TEST_F(PaneInputTest, ReleaseOverAnotherWidgetIsNoClick)
{
    button(kMouseButtonLeft, kMouseButtonDown, {20, 30});
    mouseEvent(UIA::kEventMouseDrag, {110, 30});
    // This release sets the over widget to b, so a gets its up but no click.
    button(kMouseButtonLeft, kMouseButtonUp, {110, 30});
    EXPECT_EQ(a->mouseIds(), (std::vector<unsigned>{kLeftPress, kLeftDrag, kLeftUp}));
    EXPECT_EQ(a->mouse[1].position, (GP::Point{100, 20})); // the drag is local to the down widget
    EXPECT_TRUE(b->mouse.empty());
    EXPECT_EQ(pane->getOverWidget(), b.get());
}

TEST_F(PaneInputTest, DoubleClickIsNoClick)
{
    button(kMouseButtonLeft, kMouseButtonDown, {20, 30});
    button(kMouseButtonLeft, kMouseButtonUp, {20, 30});
    a->mouse.clear();
    // The double click follows its press at once; the release that ends it gives an up but no
    // click.
    button(kMouseButtonLeft, kMouseButtonDoubleClick, {20, 30});
    button(kMouseButtonLeft, kMouseButtonUp, {20, 30});
    EXPECT_EQ(a->mouseIds(), (std::vector<unsigned>{kLeftPress, kLeftDoubleClick, kLeftUp}));
    EXPECT_EQ(a->mouse[1].state, kMouseButtonDoubleClick);
}

TEST_F(PaneInputTest, PressOnADisabledWidgetDoesNothing)
{
    a->setEnabled(false);
    tick();
    // Disabled widgets are skipped by the hit test, so the press lands on the root and a stays
    // untouched.
    button(kMouseButtonLeft, kMouseButtonDown, {20, 30});
    EXPECT_TRUE(a->mouse.empty());
    EXPECT_NE(pane->getDownWidget(), a.get());
    EXPECT_FALSE(a->isDown());
}

TEST_F(PaneInputTest, ASecondButtonGoesToTheDownWidget)
{
    button(kMouseButtonLeft, kMouseButtonDown, {20, 30});
    // The second press goes to the down widget a, even though the mouse is over b.
    button(kMouseButtonRight, kMouseButtonDown, {110, 30});
    button(kMouseButtonRight, kMouseButtonUp, {110, 30});
    // Any up releases every held button, lowest state first.
    EXPECT_EQ(a->mouseIds(), (std::vector<unsigned>{kLeftPress, kWidgetMousePress + kMouseButtonRight, kLeftUp,
                                                    kWidgetMouseRelease + kMouseButtonRight}));
    EXPECT_TRUE(b->mouse.empty());
    EXPECT_EQ(pane->getDownWidget(), nullptr);
}

TEST_F(PaneInputTest, MovesEnterAndLeaveWidgets)
{
    mouseEvent(UIA::kEventMouseMove, {20, 30});
    mouseEvent(UIA::kEventMouseMove, {21, 30});
    mouseEvent(UIA::kEventMouseMove, {110, 30});
    // The enter comes before the first move. The leave is local to a: (110, 30) minus (10, 10) is
    // (100, 20).
    EXPECT_EQ(a->mouse, (std::vector<MouseRecord>{{UIA::kEventMouseEnter, {10, 20}},
                                                  {UIA::kEventMouseMove, {10, 20}},
                                                  {UIA::kEventMouseMove, {11, 20}},
                                                  {UIA::kEventMouseLeave, {100, 20}}}));
    EXPECT_EQ(b->mouseIds(), (std::vector<unsigned>{UIA::kEventMouseEnter, UIA::kEventMouseMove}));
    // A window leave does no hit test: the entered widget b gets the leave, and both the over and
    // entered widgets are cleared.
    mouseEvent(UIA::kEventMouseLeave, {300, 30});
    EXPECT_EQ(b->mouseIds().back(), UIA::kEventMouseLeave);
    EXPECT_EQ(pane->getOverWidget(), nullptr);
    EXPECT_EQ(pane->getEnteredWidget(), nullptr);
}

TEST_F(PaneInputTest, OverWidgetIsMarkedOnlyWhenItCanShowHover)
{
    b->setCanOver(true);
    tick();
    mouseEvent(UIA::kEventMouseMove, {20, 30});
    // a cannot show hover, so becoming the over widget leaves it clean.
    EXPECT_EQ(a->getInvalidAspects(), 0u);
    mouseEvent(UIA::kEventMouseMove, {110, 30});
    EXPECT_NE(b->getInvalidAspects(), 0u);
    tick();
    // Only b's rect is collected by the next update.
    EXPECT_EQ(collected.getExtents(), (GP::Rect{100, 10, 150, 60}));
    b->setCanOver(false);
    EXPECT_EQ(pane->getOverWidget(), nullptr);
}

class FilteringProbe : public ProbeWidget {
public:
    // Any point inside the probe counts as a filtered hit.
    bool filterMouseEvent(bool inside, unsigned, UIA::MouseEventData const&) override { return inside; }
};

TEST_F(PaneInputTest, AFilteredHitIsALeave)
{
    auto filtering = std::make_shared<FilteringProbe>();
    filtering->setSize({20, 20});
    a->insertChildWidget(filtering, "filtering");
    tick();
    // The filtering child covers (10, 10, 30, 30), so (40, 30) hits a unfiltered and (15, 15) hits
    // the child filtered.
    mouseEvent(UIA::kEventMouseMove, {40, 30});
    ASSERT_EQ(pane->getOverWidget(), a.get());
    mouseEvent(UIA::kEventMouseMove, {15, 15});
    EXPECT_EQ(pane->getOverWidget(), nullptr);
    EXPECT_EQ(a->mouseIds().back(), UIA::kEventMouseLeave);
    EXPECT_TRUE(filtering->mouse.empty());
}

TEST_F(PaneInputTest, WheelKeepsTheFractionPerDirection)
{
    // The wheel helper's default axis is 1, as the remainder check shows. -500 is half a step, so
    // nothing is sent until the second one.
    wheel(-500, {20, 30});
    EXPECT_TRUE(a->wheel.empty());
    wheel(-500, {20, 30});
    EXPECT_EQ(a->wheel, std::vector<int>{1});
    // +500 gives -0.5, which differs in sign from the remainder 0, so the remainder is replaced,
    // not added to.
    wheel(500, {20, 30});
    EXPECT_EQ(a->wheel, std::vector<int>{1});
    EXPECT_DOUBLE_EQ(pane->getWheelRemainder(1), -0.5);
    // On axis 0, -2500 gives 2.5: two steps are sent and 0.5 is kept.
    wheel(-2500, {20, 30}, 0);
    EXPECT_EQ(a->wheel, (std::vector<int>{1, 2}));
    EXPECT_DOUBLE_EQ(pane->getWheelRemainder(0), 0.5);
    // The amount 2147483.648 has the opposite sign to axis 1's remainder of -0.5, so it is taken
    // alone and truncated.
    wheel(INT32_MIN, {20, 30}); // the negated delta does not fit 32 bits
    EXPECT_EQ(a->wheel.back(), 2147483);
}

TEST_F(PaneInputTest, WheelPassesToTheParentByDefault)
{
    class Forwarding : public ProbeWidget {
    public:
        void onWheel(UIA::MouseWheelEventData const& data) override { Widget::onWheel(data); }
    };
    auto forwarding = std::make_shared<Forwarding>();
    forwarding->setSize({10, 10});
    a->insertChildWidget(forwarding, "forwarding");
    tick();
    // -1000 is one step; forwarding's base onWheel hands it to the parent a.
    wheel(-1000, {12, 12});
    EXPECT_EQ(a->wheel, std::vector<int>{1});
}

TEST_F(PaneInputTest, TimersAreOneShotAndCountShownTicks)
{
    // The count starts at 3, so the timer fires on the third tick and only once.
    a->setTimer(3);
    tick();
    tick();
    EXPECT_EQ(a->timers, 0);
    tick();
    EXPECT_EQ(a->timers, 1);
    tick();
    tick();
    tick();
    EXPECT_EQ(a->timers, 1);
    EXPECT_EQ(pane->getWidgetTimer(*a), -1); // the spent entry went

    a->setTimer(2);
    tick();
    // Zero cancels the pending count before it runs down.
    a->setTimer(0);
    tick();
    tick();
    EXPECT_EQ(a->timers, 1);

    a->setTimer(2);
    // While a is inactive the count of 2 is kept, and the two ticks after reactivation fire it.
    a->setActive(false);
    tick();
    tick();
    tick();
    EXPECT_EQ(a->timers, 1); // a hidden widget's count does not run down
    a->setActive(true);
    tick();
    tick();
    EXPECT_EQ(a->timers, 2);
}

TEST_F(PaneInputTest, ATimerSetBeforeInsertionStartsAtTheFirstAlignment)
{
    auto late = std::make_shared<ProbeWidget>();
    late->setSize({5, 5});
    // The count is kept by the widget until a pane's alignment takes it, so just after insertion
    // the pane has no entry.
    late->setTimer(2);
    root->insertChildWidget(late, "late");
    EXPECT_EQ(pane->getWidgetTimer(*late), -1);
    tick(); // executeTimers runs before this tick's alignment hands the count over
    EXPECT_EQ(pane->getWidgetTimer(*late), 2);
    tick();
    tick();
    EXPECT_EQ(late->timers, 1);
}

TEST_F(PaneInputTest, TimerRearmedFromOnTimerRunsEveryTick)
{
    // Re-arming with 1 from inside onTimer makes the timer fire on every tick: 5 ticks give 5
    // calls.
    a->timerHook = [](ProbeWidget& self) { self.setTimer(1); };
    a->setTimer(1);
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_EQ(a->timers, 5);
}

TEST_F(PaneInputTest, RemovingTheFocusWidgetMovesTheFocusUp)
{
    a->setStateFlags(Widget::kFlagKeyFocus, true);
    auto inner = addProbe(*a, "inner", {0, 0, 20, 20});
    auto innermost = addProbe(*inner, "innermost", {0, 0, 10, 10});
    innermost->setStateFlags(Widget::kFlagKeyFocus, true);
    tick();
    // (12, 12) lies in innermost's (10, 10, 20, 20), and innermost is its own nearest key-focus
    // widget.
    button(kMouseButtonLeft, kMouseButtonDown, {12, 12});
    button(kMouseButtonLeft, kMouseButtonUp, {12, 12});
    ASSERT_EQ(pane->getFocusWidget(), innermost.get());
    // The focus goes to the nearest key-focus ancestor of the parent inner, which is a. Since the
    // focus was cleared first, no previous focus is left.
    inner->eraseChild(*innermost);
    EXPECT_EQ(pane->getFocusWidget(), a.get());
    EXPECT_EQ(pane->getPreviousFocusWidget(), nullptr);
}

TEST_F(PaneInputTest, KeysGoToTheInputThenTheFocusChain)
{
    root->setStateFlags(Widget::kFlagKeyFocus, true);
    auto field = addProbe(*a, "field", {0, 0, 20, 20});
    field->setStateFlags(Widget::kFlagKeyInput, true);
    tick();
    // The press finds field as the input. Its nearest key-focus ancestor is the root, because a
    // lacks the bit.
    button(kMouseButtonLeft, kMouseButtonDown, {12, 12});
    button(kMouseButtonLeft, kMouseButtonUp, {12, 12});
    ASSERT_EQ(pane->getInputWidget(), field.get());
    EXPECT_EQ(field->inputs, 1);
    EXPECT_EQ(pane->getFocusWidget(), root.get());

    UIA::KeyEventData key;
    // The field declines, a is skipped for lacking the role, and the root's focus handler
    // declines, so the result is false while both saw the key.
    EXPECT_FALSE(pane->onEvent(UIA::kEventKeyDown, &key));
    EXPECT_EQ(field->keys, std::vector<unsigned>{UIA::kEventKeyDown});
    EXPECT_EQ(root->keys, std::vector<unsigned>{UIA::kEventKeyDown});
    field->takesKeys = true;
    // Once the input widget takes the key, the focus chain is not offered it.
    EXPECT_TRUE(pane->onEvent(UIA::kEventKeyDown, &key));
    EXPECT_EQ(root->keys.size(), 1u);
    // Text payloads are not key payloads.
    UIA::TextEventData text;
    // Ids in the key range other than key down and up are not routed, so the field sees nothing
    // new.
    EXPECT_FALSE(pane->onEvent(UIA::kEventTextInsert, &text));
    EXPECT_EQ(field->keys.size(), 2u);

    // Nothing above b takes key input, so the input is cleared and field gets its second onInput.
    button(kMouseButtonLeft, kMouseButtonDown, {110, 30});
    EXPECT_EQ(pane->getInputWidget(), nullptr);
    EXPECT_EQ(field->inputs, 2);
}

// A window deactivated while a button is held: the held widget gets its release (no click), so
// that a widget repeating on a timer until the release stops.
TEST_F(PaneInputTest, CancellingTheCaptureReleasesTheHeldButton)
{
    // The press arms a five-tick timer and the release disarms it; each firing re-arms for one
    // tick, like a repeating button.
    a->mouseHook = [this](unsigned id) {
        if (id == kLeftPress)
            a->setTimer(5);
        if (id == kLeftUp)
            a->setTimer(0);
    };
    a->timerHook = [](ProbeWidget& self) { self.setTimer(1); };
    button(kMouseButtonLeft, kMouseButtonDown, {20, 30});
    for (int i = 0; i < 7; ++i)
        tick();
    // Fires at ticks 5, 6 and 7.
    ASSERT_EQ(a->timers, 3);
    pane->cancelMouseCapture();
    // The cancel sends the held widget its release but no click. The release hook sets the timer
    // to zero, so the count stays at 3.
    EXPECT_EQ(a->mouseIds(), (std::vector<unsigned>{kLeftPress, kLeftUp}));
    EXPECT_EQ(pane->getDownWidget(), nullptr);
    EXPECT_EQ(pane->getOverWidget(), nullptr);
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_EQ(a->timers, 3);
    // The release that comes later finds nothing held.
    button(kMouseButtonLeft, kMouseButtonUp, {20, 30});
    EXPECT_EQ(a->mouseIds(), (std::vector<unsigned>{kLeftPress, kLeftUp}));
}

// A click handler that removes its own widget (and its overlay) from the tree: the pane keeps
// what it dispatches to alive until the dispatch ends (AddressSanitizer watches).
TEST_F(PaneInputTest, AClickHandlerMayDestroyItsWidget)
{
    // The menu is both a root child and an overlay; the item covers (10, 10, 50, 50).
    auto overlay = addProbe(*root, "menu", {0, 0, 200, 100});
    auto item = addProbe(*overlay, "item", {10, 10, 50, 50});
    pane->addOverlayWidget(overlay);
    tick();
    std::weak_ptr<ProbeWidget> const watchItem = item;
    std::weak_ptr<ProbeWidget> const watchOverlay = overlay;
    item->mouseHook = [this](unsigned id) {
        if (id == kLeftClick)
            root->eraseChild(*pane->getOverlays().front());
    };
    // From here only the tree holds the item and the menu, so the pane's own holds are all that
    // keep them alive during the click.
    item.reset();
    overlay.reset();
    button(kMouseButtonLeft, kMouseButtonDown, {20, 20});
    button(kMouseButtonLeft, kMouseButtonUp, {20, 20});
    EXPECT_TRUE(watchItem.expired());
    EXPECT_TRUE(watchOverlay.expired());
    EXPECT_TRUE(pane->getOverlays().empty());
    EXPECT_EQ(pane->getDownWidget(), nullptr);
    // The tick after the removal checks that nothing in the pane still points at the destroyed
    // widgets.
    tick();
}

// The first of two releases removes the held widget (the release comes over another widget, so
// nothing else holds it): the second still reaches a live widget.
TEST_F(PaneInputTest, AReleaseHandlerMayDestroyItsWidget)
{
    std::vector<unsigned> seen;
    a->mouseHook = [this, &seen, self = a.get()](unsigned id) {
        seen.push_back(id);
        if (id == kLeftUp)
            root->eraseChild(*self);
    };
    std::weak_ptr<ProbeWidget> const watch = a;
    button(kMouseButtonLeft, kMouseButtonDown, {20, 30});
    // Both buttons are held on a, so one release sends two ups. The local reset leaves the tree,
    // and then the pane's receiver, as a's only owners.
    button(kMouseButtonRight, kMouseButtonDown, {20, 30});
    a.reset();
    // Over b there is no click. The left up erases a, yet the right up still reaches it through
    // the receiver held for the loop.
    button(kMouseButtonLeft, kMouseButtonUp, {110, 30});
    EXPECT_EQ(seen, (std::vector<unsigned>{kLeftPress, kWidgetMousePress + kMouseButtonRight, kLeftUp,
                                           kWidgetMouseRelease + kMouseButtonRight}));
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(pane->getDownWidget(), nullptr);
}

TEST_F(PaneInputTest, OverlaySignalTellsTheFirstAndTheLast)
{
    std::vector<bool> signalled;
    pane->getOverlaySignal().connect([&signalled](bool on) { signalled.push_back(on); });
    pane->addOverlayWidget(a);
    pane->addOverlayWidget(b);
    // Adding a widget that is already an overlay moves it to the end without a signal.
    pane->addOverlayWidget(a); // moved to the end, no signal
    pane->removeOverlayWidget(*a);
    pane->removeOverlayWidget(*b);
    EXPECT_EQ(signalled, (std::vector<bool>{true, false}));
}

// Erasing all overlays ends also when an overlay belongs to another pane or to none.
TEST_F(PaneInputTest, ErasingAllOverlaysAlwaysEnds)
{
    Pane other;
    auto foreignRoot = std::make_shared<ProbeWidget>();
    // foreign lives in the other pane's tree, and loose has no parent at all.
    other.setRoot(foreignRoot, "other");
    auto foreign = addProbe(*foreignRoot, "foreign", {0, 0, 10, 10});
    auto loose = std::make_shared<ProbeWidget>();
    pane->addOverlayWidget(foreign);
    pane->addOverlayWidget(loose);
    pane->addOverlayWidget(a);
    pane->eraseAllOverlayWidgets();
    EXPECT_TRUE(pane->getOverlays().empty());
    EXPECT_EQ(foreign->getParent(), foreignRoot.get()); // another pane's tree is left alone
    // The overlay a, which was a child of this pane's root, is detached.
    EXPECT_EQ(a->getParent(), nullptr);
    // The other pane's root is cleared before the pane is destroyed at the end of the test.
    other.setRoot(nullptr, "");
}

TEST_F(PaneInputTest, PanesAreListedWhileTheyLive)
{
    Pane* listed = nullptr;
    {
        Pane extra;
        listed = &extra;
        // The pane is listed while it lives and is dropped from the list when it is destroyed.
        EXPECT_NE(std::find(DesignWidget::s_ActivePanes.begin(), DesignWidget::s_ActivePanes.end(), listed),
                  DesignWidget::s_ActivePanes.end());
    }
    EXPECT_EQ(std::find(DesignWidget::s_ActivePanes.begin(), DesignWidget::s_ActivePanes.end(), listed),
              DesignWidget::s_ActivePanes.end());
}

TEST_F(PaneInputTest, NoRootNoRouting)
{
    pane->setRoot(nullptr, "");
    // Without a root, onMouse returns false and routes nothing.
    EXPECT_FALSE(mouseEvent(UIA::kEventMouseMove, {20, 30}));
    EXPECT_TRUE(a->mouse.empty());
}

} // namespace
} // namespace ZV::ZWL::testing
