/*
 * Keeps process-wide state for the display services. A list of reconfiguration callbacks is called
 * by postDisplayReconfiguration in registration order. A mouse delta is summed by postMouseDelta
 * and cleared on each read. The installed pointer-warp function receives positions from
 * CGWarpMouseCursorPosition rounded to whole pixels.
 */
#include "platform/coregraphics/Display.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace platform::coregraphics {

namespace {
std::vector<std::pair<CGDisplayReconfigurationCallBack, void*>>& callbacks()
{
    // A function-local static is built on first use, whichever call comes first.
    static std::vector<std::pair<CGDisplayReconfigurationCallBack, void*>> s_callbacks;
    return s_callbacks;
}
} // namespace

CGDirectDisplayID CGMainDisplayID() { return 1; }

// Display 0 gives null; any other ID gets a new sRGB space that the caller releases.
CGColorSpaceRef CGDisplayCopyColorSpace(CGDirectDisplayID display) { return display ? CGColorSpaceCreateWithName("sRGB") : nullptr; }

int CGDisplayRegisterReconfigurationCallback(CGDisplayReconfigurationCallBack callback, void* userInfo)
{
    auto entry = std::make_pair(callback, userInfo);
    // Null callbacks are ignored, and a callback with its user info is matched as a pair, so the
    // same callback may be registered with different user info.
    if (callback && std::find(callbacks().begin(), callbacks().end(), entry) == callbacks().end())
        callbacks().push_back(entry);
    return 0;
}

int CGDisplayRemoveReconfigurationCallback(CGDisplayReconfigurationCallBack callback, void* userInfo)
{
    // Removing a pair that is not registered does nothing.
    std::erase(callbacks(), std::make_pair(callback, userInfo));
    return 0;
}

void postDisplayReconfiguration(CGDirectDisplayID display, CGDisplayChangeSummaryFlags flags)
{
    // Because the loop runs over a copy, a callback that removes itself or another is still called
    // this round; changes apply from the next notice.
    auto copy = callbacks(); // a callback may remove itself
    for (auto const& [cb, info] : copy)
        cb(display, flags, info);
}

} // namespace platform::coregraphics

namespace platform::coregraphics {

namespace {
std::int32_t s_deltaX = 0;
std::int32_t s_deltaY = 0;
} // namespace

void CGGetLastMouseDelta(std::int32_t* deltaX, std::int32_t* deltaY)
{
    if (deltaX)
        *deltaX = s_deltaX;
    if (deltaY)
        *deltaY = s_deltaY;
    // Reading resets the sums, even when both out pointers are null.
    s_deltaX = 0;
    s_deltaY = 0;
}

void postMouseDelta(std::int32_t deltaX, std::int32_t deltaY)
{
    s_deltaX += deltaX;
    s_deltaY += deltaY;
}

} // namespace platform::coregraphics

namespace platform::coregraphics {

namespace {
PointerWarp s_warp = nullptr;

bool toPixel(CGFloat v, int* out)
{
    // Rounding is half away from zero (10.5 gives 11, -0.5 gives -1). The range is checked before
    // the cast because converting an out-of-range double to int is undefined.
    CGFloat const r = std::round(v);
    if (!std::isfinite(r) || r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
        return false;
    *out = static_cast<int>(r);
    return true;
}
} // namespace

CGError CGWarpMouseCursorPosition(CGPoint newCursorPosition)
{
    int x = 0, y = 0;
    if (!toPixel(newCursorPosition.x, &x) || !toPixel(newCursorPosition.y, &y))
        return kCGErrorIllegalArgument;
    // Without an installed warp function, or when it declines, the result is kCGErrorFailure.
    return s_warp && s_warp(x, y) ? kCGErrorSuccess : kCGErrorFailure;
}

void setPointerWarp(PointerWarp warp) { s_warp = warp; }

} // namespace platform::coregraphics
