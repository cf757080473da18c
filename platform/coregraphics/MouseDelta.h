#pragma once
// CGGetLastMouseDelta: how far the pointer moved since the last call, summed over the motion
// events that the window system delivered in between. Main thread.

#include <cstdint>

namespace platform::coregraphics {

void CGGetLastMouseDelta(std::int32_t* deltaX, std::int32_t* deltaY);

// Called by the window-system layer for every pointer motion (pixels, y down).
void accumulateMouseDelta(std::int32_t dx, std::int32_t dy);

} // namespace platform::coregraphics
