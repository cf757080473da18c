// One complete drag inside the program: a press on the window, a move far enough, the drag over
// the window and the drop, through the view, the dragging session and the manager.
#include "ui/app/UITestSupport_test.h"
#include "ui/dnd/DragDropDelegate.h"
#include "ui/dnd/DragDropManager.h"
#include "ui/dnd/DropSource.h"
#include "ui/event/MouseEventData.h"
#include "ui/window/cocoa/ZVCocoaViewDragging_UIA_COCOA.h"
#include "platform/appkit/windowsystem/NativeInput.h"

#include <string>
#include <vector>

namespace ZV::UIA {
namespace {

using platform::appkit::NativeInputEvent;
using Kind = NativeInputEvent::Kind;

using testing::UITest;

struct Payload : DragDropData {
    explicit Payload(std::string text) : DragDropData(DragDropManager::registerFormat("zavel.test.payload")), text(std::move(text)) {}
    std::string text;
};

// A window that starts a drag of its payload from the left half and takes drops anywhere.
class DragWindow : public StandaloneWindow, public DropSource {
public:
    std::vector<std::string> log;
    // The request handler marks a drag as ours by pointer identity between this object and the
    // in-process data the delegate returns.
    std::shared_ptr<Payload> payload = std::make_shared<Payload>("moved");
    int finishedCalls = 0;
    bool dragText = false; // drag a text instead of the payload

    // In the first test this is the left half of the 400-wide window.
    bool canDragStart(ZV::GP::Point const& p) const override { return p.x < 200; }

    bool onEvent(u32 id, EventData* data) override
    {
        // Ids 1000 to 1005 go to the drop source and are all swallowed here. A relative move
        // (1006) falls through to the base window.
        if (id >= kEventMouseButton && id <= kEventMouseLeave) {
            // 2 means the source has just disarmed itself and the drag must start now. The payload
            // drag offers copy and move, effects 1 and 2, which requests then report as offered 3.
            if (handleDropSourceMouseEvent(id, data) == 2) {
                log.push_back("drag starts");
                if (dragText)
                    getDragDropDelegate().DoAsyncDragText("text", DragDropSupport::kDropEffectCopy, nullptr, [this] { ++finishedCalls; });
                else
                    getDragDropDelegate().DoAsyncDragWithCallback(this, payload,
                    static_cast<DragDropSupport::DropEffect>(DragDropSupport::kDropEffectCopy | DragDropSupport::kDropEffectMove), this,
                    nullptr, [this] { ++finishedCalls; });
            }
            return true;
        }
        if (id == kEventDragRequest) {
            auto* request = static_cast<DragDropRequestEventData*>(data);
            DragDropData* in = DNDDelegate::getInternalDragDropData(*request);
            log.push_back("request " + std::to_string(request->position.x) + "," + std::to_string(request->position.y) + " offered "
                + std::to_string(request->offeredEffects) + (in == payload.get() ? " ours" : " unknown"));
            // Move when it is offered, else copy: the payload drag (3) gets 2 and the text drag
            // (1) gets 1, which the drop then reports as its effect.
            request->answerEffect = (request->offeredEffects & DragDropSupport::kDropEffectMove) ? DragDropSupport::kDropEffectMove
                                                                                                 : DragDropSupport::kDropEffectCopy;
            request->dropTarget = this;
            return true;
        }
        if (id == kEventDragReceive) {
            auto* receive = static_cast<DragDropReceiveEventData*>(data);
            // Null unless the drag carries in-process data with the payload's format id, so a text
            // drag logs nothing.
            auto const* in = static_cast<Payload const*>(getDragDropDelegate().getFormat(*receive, DragDropFormat{payload->getFormatId()}));
            log.push_back("drop effect " + std::to_string(receive->dropEffect) + " of " + (in ? in->text : "nothing"));
            return true;
        }
        if (id == kEventDragLeave) {
            log.push_back("leave");
            return true;
        }
        if (id == kEventDragFinished) {
            log.push_back("finished " + std::to_string(static_cast<DragDropFinishedEventData*>(data)->result));
            return true;
        }
        return StandaloneWindow::onEvent(id, data);
    }
};

class InProcessDragTest : public UITest {
protected:
    // One turn of the loop after each injected event, so its effects are logged before the next
    // assertion.
    void input(platform::appkit::headless::HeadlessWindow& native, Kind kind, int x, int y)
    {
        NativeInputEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        m_system->injectInput(native, e);
        turn();
    }
};

TEST_F(InProcessDragTest, FromPressToDrop)
{
    DragWindow window;
    Window::CreateData data;
    data.flags = 0x5 | 0x10;
    data.rect = {0, 0, 400, 300};
    data.setTitle("Drag");
    ASSERT_TRUE(window.create(data));
    window.show(true);
    turn();
    auto* native = m_system->window("Drag");
    ASSERT_NE(native, nullptr);

    input(*native, Kind::Motion, 50, 50);
    input(*native, Kind::ButtonDown, 50, 50);
    // From 50,50 to 51,51 is a squared distance of 2, below 8, so the source stays armed without
    // starting.
    input(*native, Kind::Motion, 51, 51); // too near: no drag yet
    EXPECT_TRUE(window.log.empty());
    // 60,60 gives 100 + 100 = 200, well past 8, so handleDropSourceMouseEvent returns 2.
    input(*native, Kind::Motion, 60, 60); // far enough: the drag starts
    EXPECT_EQ(window.log, std::vector<std::string>{"drag starts"});
    EXPECT_TRUE(DragDropManager::isDragInProgress());
    input(*native, Kind::Motion, 300, 200); // over the window: a request
    // The release brings one last request at its own point, then the drop, the leave and the 1304
    // result.
    input(*native, Kind::ButtonUp, 310, 210);
    // The window answered move, so the drop effect is 2 and the result is kDropResultMove, also 2.
    // The completion callback runs once alongside it.
    EXPECT_EQ(window.log, (std::vector<std::string>{"drag starts", "request 300,200 offered 3 ours", "request 310,210 offered 3 ours",
                              "drop effect 2 of moved", "leave", "finished 2"}));
    EXPECT_EQ(window.finishedCalls, 1);
    EXPECT_FALSE(DragDropManager::isDragInProgress());

    // After the drag, a stale reference to its data counts for nothing.
    DragEventData stale;
    EXPECT_EQ(DNDDelegate::getInternalDragDropData(stale), nullptr);
}

TEST_F(InProcessDragTest, InProcessDataIsRefusedOverAnotherWindow)
{
    DragWindow source;
    DragWindow other;
    Window::CreateData data;
    data.flags = 0x5 | 0x10 | 0x2;
    data.rect = {0, 0, 200, 200};
    data.setTitle("Source");
    ASSERT_TRUE(source.create(data));
    Window::CreateData second = data;
    second.flags = 0x1 | 0x10 | 0x2;
    second.rect = {300, 0, 500, 200};
    second.setTitle("Other");
    ASSERT_TRUE(other.create(second));
    source.show(true);
    other.show(true);
    turn();
    auto* native = m_system->window("Source");
    ASSERT_NE(native, nullptr);
    input(*native, Kind::ButtonDown, 20, 20);
    input(*native, Kind::Motion, 40, 40);
    ASSERT_EQ(source.log, std::vector<std::string>{"drag starts"});
    // The pointer, still reported to the pressed window, crosses into the other window.
    ZV::GP::Point sourceOrigin{0, 0}, otherOrigin{0, 0};
    source.toScreen(sourceOrigin);
    other.toScreen(otherOrigin);
    // dx is the screen distance between the two windows' origins, so the point dx + 50 in
    // source-view coordinates lies at x 50 in the other window.
    int const dx = otherOrigin.x - sourceOrigin.x;
    input(*native, Kind::Motion, dx + 50, 50);
    input(*native, Kind::ButtonUp, dx + 50, 50);
    EXPECT_TRUE(other.log.empty()); // never asked
    // The other window never sees in-process data. 64 is kDropResultNone, which the mapping test
    // below gives for operation 0.
    EXPECT_EQ(source.log, (std::vector<std::string>{"drag starts", "finished 64"}));
    EXPECT_EQ(source.finishedCalls, 1);

    // A text dragged the same way is offered to the other window, which takes it.
    source.dragText = true;
    source.log.clear();
    m_clock.advance(std::chrono::seconds(2)); // a second press soon after would be a double click
    input(*native, Kind::ButtonDown, 20, 20);
    input(*native, Kind::Motion, 40, 40);
    input(*native, Kind::Motion, dx + 50, 50);
    input(*native, Kind::ButtonUp, dx + 50, 50);
    // The text drag offers only copy (1). The other window finds no in-process data, answers copy
    // and receives effect 1, and it finds nothing under the payload format. Positions arrive in
    // its own view coordinates.
    EXPECT_EQ(other.log, (std::vector<std::string>{"request 50,50 offered 1 unknown", "request 50,50 offered 1 unknown",
                             "drop effect 1 of nothing", "leave"}));
    EXPECT_EQ(source.log, std::vector<std::string>{"drag starts"}); // no receiver: no 1304
    // The completion callback still runs without a 1304 event, which brings the count to 2.
    EXPECT_EQ(source.finishedCalls, 2);
}

} // namespace

namespace {

TEST(ViewDragging, EffectsAndResultsMapAsAppKitsOperations)
{
    using ZV::UIA::COCOA::ViewDragging;
    // An effect maps only when it is one known bit: 1 to 1, move (2) to 16 and link (4) to 2. The
    // combinations 3 and 5, and 8, which DropEffect lacks, all map to 0.
    struct EffectCase {
        unsigned effect;
        unsigned long operation;
    } const effects[] = {{0, 0}, {1, 1}, {2, 16}, {3, 0}, {4, 2}, {5, 0}, {8, 0}};
    for (auto c : effects)
        EXPECT_EQ(ViewDragging::operationForEffect(c.effect), c.operation) << c.effect;
    // Operation 0 gives kDropResultNone (64), 16 gives move (2) and 32 gives delete (128).
    // Operations with no single mapping (8, 3, 17) give kDropResultFailed (0).
    struct ResultCase {
        unsigned long operation;
        unsigned result;
    } const results[] = {{0, 64}, {1, 1}, {2, 4}, {4, 8}, {16, 2}, {32, 128}, {8, 0}, {3, 0}, {17, 0}};
    for (auto c : results)
        EXPECT_EQ(ViewDragging::dropResultForOperation(c.operation), c.result) << c.operation;
}

} // namespace
}  // namespace ZV::UIA
