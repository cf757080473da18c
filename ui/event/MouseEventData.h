#pragma once
// Mouse payloads (events 1000 to 1006). Positions are view coordinates: origin top-left, y down.

#include "gp/geometry/Point.h"
#include "ui/event/EventData.h"

#include <cstdint>

namespace ZV::UIA {

enum eMouseButton : u32 { kMouseButtonLeft = 1, kMouseButtonRight = 2, kMouseButtonMiddle = 4 };
enum eMouseButtonState : u32 { kMouseButtonDown = 1, kMouseButtonUp = 2, kMouseButtonDoubleClick = 3 };

struct MouseEventData : EventData {
    ZV::GP::Point position;
    u32 modifiers = 0;
    // Relative movement, filled for kEventMouseRelativeMove only.
    double relativeX = 0;
    double relativeY = 0;
};

// A button payload is a mouse payload: receivers that want the position and modifiers only take
// it as a MouseEventData.
struct MouseButtonEventData : MouseEventData {
    u32 button = 0; // eMouseButton
    u32 state = 0;  // eMouseButtonState
};

// One event per axis; the delta counts 1000 per scroll unit.
struct MouseWheelEventData : MouseEventData {
    std::int32_t delta = 0;
    u32 axis = 0; // 0 horizontal, 1 vertical
    static constexpr std::int32_t getDeltaUnit() { return 1000; }
};

} // namespace ZV::UIA
