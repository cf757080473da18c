/*
 * Sums pointer motion from accumulateMouseDelta into two counters that CGGetLastMouseDelta reports
 * and clears.
 */
#include "platform/coregraphics/MouseDelta.h"

namespace platform::coregraphics {

namespace {
std::int32_t s_dx = 0, s_dy = 0;
}

void CGGetLastMouseDelta(std::int32_t* deltaX, std::int32_t* deltaY)
{
    if (deltaX)
        *deltaX = s_dx;
    if (deltaY)
        *deltaY = s_dy;
    // Cleared even when both pointers are null.
    s_dx = s_dy = 0;
}

void accumulateMouseDelta(std::int32_t dx, std::int32_t dy)
{
    s_dx += dx;
    s_dy += dy;
}

} // namespace platform::coregraphics
