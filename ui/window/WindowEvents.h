#pragma once
// Payloads of the window events that carry data.

#include "gp/geometry/Point.h"
#include "ui/event/EventData.h"

namespace ZV::UIA {

class DeviceContext;

// 1000002: the device context and the dirty rectangle in view coordinates.
struct PaintEventData : EventData {
    DeviceContext* dc = nullptr;
    double x = 0, y = 0, width = 0, height = 0;
};

// 1000011: the ideal client size, filled by the handler.
struct IdealSizeEventData : EventData {
    ZV::GP::Point size;
};

} // namespace ZV::UIA
