/*
 * Tests WindowingPane in a real 200 by 100 window whose root bar has a margin of 10 and holds a
 * label. Helpers attach drag handlers that log the name and local position they were asked at,
 * send drag requests through the pane, insert a probe widget that takes the key focus, feed key
 * presses through the window implementation, and read the native window's first responder through
 * the Objective-C runtime. The tests cover clearing the focus, recording and routing drag
 * requests, and the screen and clipboard services.
 */
#include "zwl/window/WindowingPane.h"

#include "platform/objc/Runtime.h"
#include "ui/dnd/DragDropSupport.h"
#include "zwl/widget/ProbeWidget_test.h"
#include "zwl/widgets/Bar.h"
#include "zwl/widgets/Label.h"
#include "zwl/window/WidgetTestSupport_test.h"

#include <string>
#include <vector>

namespace ZV::ZWL {
namespace {

using GP::Point;

class WindowingPaneTest : public testing::WidgetTest {
protected:
    void SetUp() override
    {
        testing::WidgetTest::SetUp();
        // The margin of 10 puts the label at (10,10) in the window, and the drag position
        // expectations depend on that offset.
        useSheet("Bar.Main { margin: 10; }");
        m_root = std::make_shared<Bar>();
        m_root->style(kWidgetAlignmentTop, "Main");
        m_label = std::make_shared<Label>();
        m_label->style("Drop here", nullptr);
        m_root->insertChildWidget(m_label, "label");
        openWindow(m_root, {200, 100});
    }
    // A handler on the widget that logs the position it was asked at and answers `accept`.
    void addHandler(Widget& widget, std::string const& name, bool accept)
    {
        auto handler = std::make_shared<DropHandler>();
        handler->request = [this, name, accept](UIA::DragDropRequestEventData& request) {
            // Each call adds an entry such as "label@20,5", so a test can check both the order in
            // which widgets were asked and the local position each one saw.
            m_asked.push_back(name + "@" + std::to_string(request.position.x) + "," + std::to_string(request.position.y));
            return accept;
        };
        widget.requestHandlers().push_back(handler);
    }
    bool request(Point at)
    {
        UIA::DragDropRequestEventData data;
        data.position = at;
        bool const accepted = m_window->onEvent(UIA::kEventDragRequest, &data);
        // The pane must hand the request back with its position unchanged after offering it to
        // each widget.
        EXPECT_EQ(data.position, at);
        return accepted;
    }

    // A widget that takes the key focus and every key offered to it, holding the focus.
    std::shared_ptr<testing::ProbeWidget> focusedProbe(std::string const& name = "probe")
    {
        auto probe = std::make_shared<testing::ProbeWidget>();
        probe->setStateFlags(Widget::kFlagKeyFocus, true);
        probe->takesKeys = true;
        probe->setMinSize({20, 20});
        m_root->insertChildWidget(probe, name);
        ticks(1);
        probe->setFocus();
        EXPECT_EQ(m_window->getFocusWidget(), probe.get());
        return probe;
    }
    // What the view sends for a key press.
    void keyDown(UIA::u32 key)
    {
        UIA::KeyEventData data;
        data.key = key;
        data.value = key;
        // The key goes through the window implementation as a native key press would, so it
        // reaches only the widget that currently holds the focus.
        m_window->getImpl()->sendEvent(UIA::kEventKeyDown, &data, true);
    }
    id firstResponder() const
    {
        using platform::objc::selector;
        using platform::objc::send;
        // The native window's first responder equals the native view while the window holds key
        // focus and becomes nil once killFocus releases it.
        return send<id>(static_cast<id>(m_window->getImpl()->getNativeWindow()), selector("firstResponder"));
    }

    std::shared_ptr<Bar> m_root;
    std::shared_ptr<Label> m_label;
    std::vector<std::string> m_asked;
};

TEST_F(WindowingPaneTest, TheWindowResigningKeyClearsTheFocusSoKeysNoLongerReachIt)
{
    auto probe = focusedProbe();
    keyDown('A');
    EXPECT_EQ(probe->keys, std::vector<unsigned>{UIA::kEventKeyDown});
    ticks(1);
    // Paints are counted only after a tick, so the later comparison sees the repaint caused by the
    // resign notice alone.
    int const paints = probe->paints;
    windowNotice(UIA::kEventWindowResignedKey);
    EXPECT_EQ(m_window->getFocusWidget(), nullptr);
    keyDown('B');
    // The second key is not delivered because no widget holds the focus.
    EXPECT_EQ(probe->keys.size(), 1u);
    // It was marked: it shows itself without the focus.
    ticks(1);
    EXPECT_GT(probe->paints, paints);
}

TEST_F(WindowingPaneTest, HidingTheFocusWidgetKillsTheFocusAndReleasesTheWindowsKeyFocus)
{
    auto probe = focusedProbe();
    id const view = static_cast<id>(m_window->getImpl()->getNativeView());
    EXPECT_EQ(firstResponder(), view);
    keyDown('A');
    ASSERT_EQ(probe->keys.size(), 1u);
    // Deactivating the focused widget, followed by one tick, must clear the pane's focus and
    // release the native first responder.
    probe->setActive(false);
    ticks(1);
    EXPECT_EQ(m_window->getFocusWidget(), nullptr);
    EXPECT_EQ(firstResponder(), id(nullptr));
    keyDown('B');
    EXPECT_EQ(probe->keys.size(), 1u);
    // killFocus itself, with a focus widget: marked, cleared, the window's key focus released.
    auto other = focusedProbe("other");
    EXPECT_EQ(firstResponder(), view);
    ticks(1);
    int const paints = other->paints;
    m_window->killFocus();
    EXPECT_EQ(m_window->getFocusWidget(), nullptr);
    EXPECT_EQ(firstResponder(), id(nullptr));
    ticks(1);
    EXPECT_GT(other->paints, paints);
}

TEST_F(WindowingPaneTest, ADragRequestsPositionBecomesTheLastMousePosition)
{
    request({30, 15});
    EXPECT_EQ(m_window->getLastMousePosition(), Point(30, 15));
    // Also where nobody is asked.
    request({500, 400});
    // The position is recorded even though it lies outside the 200 by 100 window and no widget is
    // asked.
    EXPECT_EQ(m_window->getLastMousePosition(), Point(500, 400));
}

TEST_F(WindowingPaneTest, ADragRequestAsksTheWidgetUnderItThenItsAncestorsAtTheirOwnPositions)
{
    addHandler(*m_label, "label", false);
    addHandler(*m_root, "root", false);
    EXPECT_FALSE(request({30, 15}));
    // The label's origin is (10,10), so the request at (30,15) reaches it as (20,5); the root sits
    // at the window origin and sees the position unchanged.
    EXPECT_EQ(m_asked, (std::vector<std::string>{"label@20,5", "root@30,15"}));
    // The first that accepts ends the walk.
    m_asked.clear();
    m_label->requestHandlers().clear();
    addHandler(*m_label, "label", true);
    EXPECT_TRUE(request({30, 15}));
    EXPECT_EQ(m_asked, (std::vector<std::string>{"label@20,5"}));
    // Outside every widget's clip nobody is asked; other drag ids are not routed.
    m_asked.clear();
    EXPECT_FALSE(request({500, 500}));
    UIA::DragDropLeavedEventData leave;
    // Leave falls inside the drag range, so it reaches onDragDrop, which refuses every id except
    // the request.
    EXPECT_FALSE(m_window->onEvent(UIA::kEventDragLeave, &leave));
    EXPECT_TRUE(m_asked.empty());
}

TEST_F(WindowingPaneTest, WindowServicesReachTheNativeWindow)
{
    Point p = m_window->translateToScreen({5, 7});
    Point expected{5, 7};
    // The expected value applies the base window's toScreen directly to (5,7), which treats the
    // pane's window translation as leaving the point unchanged.
    m_window->UIA::WindowBase::toScreen(expected);
    EXPECT_EQ(p, expected);
    // The text makes a round trip through the system clipboard via the text format.
    m_window->copyToClipboard("firmware 1.2.3");
    EXPECT_EQ(m_window->getTextFromClipboard(), "firmware 1.2.3");
}

} // namespace
} // namespace ZV::ZWL
