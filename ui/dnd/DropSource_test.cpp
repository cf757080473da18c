/*
 * Checks DropSource's press-and-move state machine by feeding scripted mouse events to a subclass
 * that accepts presses left of x 100, under a virtual clock that each step may advance before its
 * event. Each table case starts with its own start timeout and compares the value returned at
 * every step: 0 not armed or not handled, 1 watching, 2 start. A second test shows that a disabled
 * source refuses even a press it would accept.
 */
#include "ui/dnd/DropSource.h"

#include "platform/darwin/VirtualClock.h"
#include "ui/event/MouseEventData.h"

#include <gtest/gtest.h>

#include <chrono>

namespace ZV::UIA {
namespace {

class Source final : public DropSource {
public:
    // Presses at x 150 in the table fall outside this bound, which is how the table produces a
    // refused press.
    bool canDragStart(GP::Point const& point) const override { return point.x < 100; }
};

struct Step {
    u32 id;
    int x, y;
    u32 button = kMouseButtonLeft;
    u32 state = kMouseButtonDown;
    // Waits add up, so the time since the press at any step is the sum of the waits after it.
    int advanceMs = 0; // before the event
    int expected = 0;
    // Sends a null payload instead, to show how each id copes with no position at all.
    bool withoutPayload = false;
};

int feed(DropSource& source, Step const& step, platform::darwin::VirtualClock& clock)
{
    clock.advance(std::chrono::milliseconds(step.advanceMs));
    if (step.withoutPayload)
        return source.handleDropSourceMouseEvent(step.id, nullptr);
    // The handler reads button and state from the payload for 1000, so only that id gets a
    // MouseButtonEventData; only moves and drags read the position of the others.
    if (step.id == kEventMouseButton) {
        MouseButtonEventData data;
        data.position = {step.x, step.y};
        data.button = step.button;
        data.state = step.state;
        return source.handleDropSourceMouseEvent(step.id, &data);
    }
    MouseEventData data;
    data.position = {step.x, step.y};
    return source.handleDropSourceMouseEvent(step.id, &data);
}

TEST(DropSource, StateTable)
{
    struct Case {
        char const* name;
        u32 timeout;
        std::vector<Step> steps;
    };
    // In the rows, the fourth and fifth values are button and state, the sixth the wait and the
    // seventh the expected result.
    constexpr u32 B = kEventMouseButton, D = kEventMouseDrag, M = kEventMouseMove, L = kEventMouseLeave;
    // In the first case the move from 10,10 to 12,11 is a squared distance of 4 + 1 = 5, so 1. At
    // 12,12 the distance reaches 8 and 500 ms is past the 100 ms timeout, so 2. In the second case
    // waits of 50 and 99 ms are too early, and at 100 ms the at-least comparison starts the drag.
    std::vector<Case> const cases = {
        {"squared distance 5 stays armed, 8 starts after the timeout", 100,
            {{B, 10, 10, 1, 1, 0, 1}, {D, 12, 11, 1, 1, 500, 1}, {D, 12, 12, 1, 1, 0, 2}}},
        {"far enough but too early keeps watching", 100,
            {{B, 10, 10, 1, 1, 0, 1}, {D, 30, 30, 1, 1, 50, 1}, {D, 31, 30, 1, 1, 49, 1}, {D, 32, 30, 1, 1, 1, 2}}},
        {"timeout 0 starts at once", 0, {{B, 10, 10, 1, 1, 0, 1}, {M, 12, 12, 1, 1, 0, 2}}},
        {"after a start the next drag needs a new press", 0,
            {{B, 10, 10, 1, 1, 0, 1}, {D, 20, 20, 1, 1, 0, 2}, {D, 30, 30, 1, 1, 0, 0}, {B, 10, 10, 1, 1, 0, 1}, {D, 20, 20, 1, 1, 0, 2}}},
        {"a drag without a press", 0, {{D, 50, 50, 1, 1, 0, 0}}},
        {"a double click never arms", 0, {{B, 10, 10, 1, kMouseButtonDoubleClick, 0, 0}, {D, 50, 50, 1, 1, 0, 0}}},
        {"a release disarms", 0, {{B, 10, 10, 1, 1, 0, 1}, {B, 10, 10, 1, kMouseButtonUp, 0, 0}, {D, 50, 50, 1, 1, 0, 0}}},
        {"right and middle buttons never arm", 0,
            {{B, 10, 10, kMouseButtonRight, 1, 0, 0}, {D, 50, 50, 1, 1, 0, 0}, {B, 10, 10, kMouseButtonMiddle, 1, 0, 0}, {D, 50, 50, 1, 1, 0, 0}}},
        {"a press the owner refuses disarms", 0, {{B, 10, 10, 1, 1, 0, 1}, {B, 150, 10, 1, 1, 0, 0}, {D, 160, 50, 1, 1, 0, 0}}},
        {"a leave disarms", 0, {{B, 10, 10, 1, 1, 0, 1}, {L, 10, 10, 1, 1, 0, 0}, {D, 50, 50, 1, 1, 0, 0}}},
        {"a leave without a payload disarms", 0, {{B, 10, 10, 1, 1, 0, 1}, {L, 0, 0, 1, 1, 0, 0, true}, {D, 50, 50, 1, 1, 0, 0}}},
        {"a press without a payload disarms", 0, {{B, 10, 10, 1, 1, 0, 1}, {B, 0, 0, 1, 1, 0, 0, true}, {D, 50, 50, 1, 1, 0, 0}}},
        {"a drag without a payload changes nothing", 0, {{B, 10, 10, 1, 1, 0, 1}, {D, 0, 0, 1, 1, 0, 0, true}, {D, 50, 50, 1, 1, 0, 2}}},
        {"other mouse ids change nothing", 0,
            {{B, 10, 10, 1, 1, 0, 1}, {kEventMouseEnter, 0, 0, 1, 1, 0, 0}, {kEventMouseWheel, 0, 0, 1, 1, 0, 0}, {D, 50, 50, 1, 1, 0, 2}}},
        {"ids outside the mouse range", 0, {{B, 10, 10, 1, 1, 0, 1}, {kEventKeyDown, 0, 0, 1, 1, 0, 0}, {D, 50, 50, 1, 1, 0, 2}}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh clock and source for each case, so no armed state or elapsed time carries over.
        platform::darwin::VirtualClock clock;
        platform::darwin::ScopedClock installed(clock);
        Source source;
        source.setDragStartTimeout(c.timeout);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(feed(source, c.steps[i], clock), c.steps[i].expected);
        }
    }
}

TEST(DropSource, ADisabledSourceNeverArms)
{
    platform::darwin::VirtualClock clock;
    platform::darwin::ScopedClock installed(clock);
    Source source;
    source.setEnabled(false);
    EXPECT_EQ(feed(source, {kEventMouseButton, 10, 10, 1, 1, 0, 0}, clock), 0);
    // isArmed shows that the press left no press time behind, beyond returning 0.
    EXPECT_FALSE(source.isArmed());
}

} // namespace
} // namespace ZV::UIA
