// The drag-and-drop parts of a widget: the source that sees mouse events first, and the drop
// target's handlers.

#include "zwl/widget/ProbeWidget_test.h"

#include <functional>

namespace ZV::ZWL::testing {
namespace {

using UIA::kMouseButtonDown;
using UIA::kMouseButtonLeft;
using UIA::kMouseButtonUp;

// Fixture with one probe widget at offset (10, 10) under the root, so pane point (20, 30) is (10,
// 20) in the widget's own coordinates.
class DragSourceTest : public PaneTest {
protected:
    void SetUp() override
    {
        PaneTest::SetUp();
        a = addProbe(*root, "a", {10, 10, 60, 60});
        tick();
    }
    void TearDown() override
    {
        a.reset();
        PaneTest::TearDown();
    }
    std::shared_ptr<ProbeWidget> a;
};

TEST_F(DragSourceTest, WithoutADragFunctionEveryEventPassesThrough)
{
    button(kMouseButtonLeft, kMouseButtonDown, {20, 30});
    mouseEvent(UIA::kEventMouseDrag, {40, 30});
    button(kMouseButtonLeft, kMouseButtonUp, {40, 30});
    // The press, drag, release and the click that follows all reach the widget; each id is its
    // base plus 1, the left button.
    EXPECT_EQ(a->mouseIds(), (std::vector<unsigned>{kWidgetMousePress + 1, kWidgetMouseDrag + 1, kWidgetMouseRelease + 1,
                                                    kWidgetMouseClick + 1}));
}

TEST_F(DragSourceTest, AnAcceptedPressBecomesASystemDrag)
{
    std::vector<GP::Point> asked;
    a->setCanDragStartFunction([&asked](GP::Point const& at) {
        asked.push_back(at);
        return true;
    });
    std::vector<GP::Point> began;
    a->setDragBeganFunction([&began](UIA::MouseEventData const& event) { began.push_back(event.position); });

    button(kMouseButtonLeft, kMouseButtonDown, {20, 30});
    // The function is asked at the press, with the point made local to the widget: (20, 30) minus
    // (10, 10).
    EXPECT_EQ(asked, std::vector<GP::Point>{GP::Point(10, 20)});
    EXPECT_TRUE(a->mouse.empty()); // the source took the press
    // The pane still records the widget as down, although the widget itself saw no press.
    EXPECT_EQ(pane->getDownWidget(), a.get());

    // Nor does the widget see this drag.
    mouseEvent(UIA::kEventMouseDrag, {21, 30}); // too short a way
    EXPECT_TRUE(began.empty());
    EXPECT_TRUE(a->mouse.empty());

    // Six units from the press start the drag: the drag-began function gets the local point (16,
    // 20), and the pane forgets its down and over widgets.
    mouseEvent(UIA::kEventMouseDrag, {26, 30});
    EXPECT_EQ(began, std::vector<GP::Point>{GP::Point(16, 20)});
    EXPECT_EQ(pane->getDownWidget(), nullptr);
    EXPECT_EQ(pane->getOverWidget(), nullptr);
    EXPECT_TRUE(a->mouse.empty());
}

TEST_F(DragSourceTest, ARefusedPressReachesTheWidget)
{
    // A refusing function leaves nothing armed, so the source passes the press on.
    a->setCanDragStartFunction([](GP::Point const&) { return false; });
    button(kMouseButtonLeft, kMouseButtonDown, {20, 30});
    EXPECT_EQ(a->mouseIds(), std::vector<unsigned>{kWidgetMousePress + 1});
}

struct DropTargetTest : ::testing::Test {
    // Builds a handler whose request answers accepts, and whose request, receive and leave each
    // append the name and a word to log; log is captured by reference and must outlive the
    // handler.
    std::shared_ptr<DropHandler> handler(bool accepts, std::vector<std::string>& log, std::string const& name)
    {
        auto h = std::make_shared<DropHandler>();
        h->request = [accepts, &log, name](UIA::DragDropRequestEventData&) {
            log.push_back(name + " asked");
            return accepts;
        };
        h->receive = [&log, name](UIA::DragDropReceiveEventData&) {
            log.push_back(name + " received");
            return true;
        };
        h->leave = [&log, name] { log.push_back(name + " left"); };
        return h;
    }
    DragDropEventTarget target;
    std::vector<std::string> log;
    UIA::DragDropRequestEventData request;
    UIA::DragDropReceiveEventData drop;
    UIA::DragDropLeavedEventData leave;
};

TEST_F(DropTargetTest, WithoutHandlersNothingIsAccepted)
{
    // With no handlers the request fails, and since nothing was accepted the drop and the leave
    // fail too.
    EXPECT_FALSE(target.onEvent(UIA::kEventDragRequest, &request));
    EXPECT_FALSE(target.onEvent(UIA::kEventDragReceive, &drop));
    EXPECT_FALSE(target.onEvent(UIA::kEventDragLeave, &leave));
}

TEST_F(DropTargetTest, TheFirstAcceptingHandlerTakesTheDrag)
{
    target.requestHandlers().push_back(handler(false, log, "first"));
    target.requestHandlers().push_back(handler(true, log, "second"));
    target.requestHandlers().push_back(handler(true, log, "third"));
    EXPECT_TRUE(target.onEvent(UIA::kEventDragRequest, &request));
    EXPECT_TRUE(target.onEvent(UIA::kEventDragReceive, &drop));
    EXPECT_TRUE(target.onEvent(UIA::kEventDragLeave, &leave));
    EXPECT_FALSE(target.onEvent(UIA::kEventDragLeave, &leave)); // the current handler went
    // The third handler is never asked because the second accepted first; only the accepting
    // handler receives and leaves.
    EXPECT_EQ(log, (std::vector<std::string>{"first asked", "second asked", "second received", "second left"}));
}

TEST_F(DropTargetTest, LeaveObserversAreAllTold)
{
    target.leaveObservers().push_back(handler(false, log, "one"));
    target.leaveObservers().push_back(handler(false, log, "two"));
    // Observers are told in list order; onObserverEvent never asks their request functions.
    target.onObserverEvent(UIA::kEventDragLeave, &leave);
    EXPECT_EQ(log, (std::vector<std::string>{"one left", "two left"}));
}

TEST_F(DropTargetTest, AHandlerWithoutARequestFunctionThrows)
{
    target.requestHandlers().push_back(std::make_shared<DropHandler>());
    // A default DropHandler has an empty request function, which dispatchRequest calls unguarded.
    EXPECT_THROW(target.onEvent(UIA::kEventDragRequest, &request), std::bad_function_call);
}

} // namespace
} // namespace ZV::ZWL::testing
