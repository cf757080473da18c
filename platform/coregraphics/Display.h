#pragma once
// Display services of CoreGraphics: the main display, its colour space and the reconfiguration
// callbacks. The window system reports a changed display configuration through
// postDisplayReconfiguration (XRandR notices, or a test); callbacks run on the main thread.

#include "platform/coregraphics/Context.h"
#include "platform/coregraphics/Geometry.h"

#include <cstdint>

namespace platform::coregraphics {

using CGDirectDisplayID = std::uint32_t;
using CGDisplayChangeSummaryFlags = std::uint32_t;
using CGDisplayReconfigurationCallBack = void (*)(CGDirectDisplayID, CGDisplayChangeSummaryFlags, void* userInfo);

enum : CGDisplayChangeSummaryFlags {
    kCGDisplayBeginConfigurationFlag = 0x1,
    kCGDisplayMovedFlag = 0x4,
    kCGDisplaySetMainFlag = 0x8,
    kCGDisplaySetModeFlag = 0x10,
    kCGDisplayAddFlag = 0x20,
    kCGDisplayRemoveFlag = 0x100,
    kCGDisplayEnabledFlag = 0x200,
    kCGDisplayDisabledFlag = 0x400,
    kCGDisplayMirrorFlag = 0x800,
    kCGDisplayUnMirrorFlag = 0x1000,
    kCGDisplayDesktopShapeChangedFlag = 0x2000,
};

CGDirectDisplayID CGMainDisplayID();
// The main display's colour space (sRGB here); the caller releases it.
CGColorSpaceRef CGDisplayCopyColorSpace(CGDirectDisplayID display);

// Main thread. Registering the same callback and user info twice keeps one registration.
int CGDisplayRegisterReconfigurationCallback(CGDisplayReconfigurationCallBack callback, void* userInfo);
int CGDisplayRemoveReconfigurationCallback(CGDisplayReconfigurationCallBack callback, void* userInfo);

// Main thread: calls every registered callback with the notice.
void postDisplayReconfiguration(CGDirectDisplayID display, CGDisplayChangeSummaryFlags flags);

} // namespace platform::coregraphics

namespace platform::coregraphics {

// The mouse movement since the last call (CGGetLastMouseDelta), in pixels; main thread. The
// window system adds what the pointer moved with postMouseDelta.
void CGGetLastMouseDelta(std::int32_t* deltaX, std::int32_t* deltaY);
void postMouseDelta(std::int32_t deltaX, std::int32_t deltaY);

} // namespace platform::coregraphics

namespace platform::coregraphics {

using CGError = std::int32_t;
enum : CGError { kCGErrorSuccess = 0, kCGErrorFailure = 1000, kCGErrorIllegalArgument = 1001 };

// Moves the pointer to a global display position (pixels, origin at the top-left of the main
// display), rounded to whole pixels; main thread, never blocks. The window system reports the
// move as it reports the user's (X11 sends motion events), so later positions and the mouse
// delta start from there. kCGErrorIllegalArgument for a position that is not finite or lies
// beyond the pixel range, kCGErrorFailure while no window system moves the pointer.
CGError CGWarpMouseCursorPosition(CGPoint newCursorPosition);

// The window system, when it is chosen, names the function that moves its pointer (true when
// the system took the request); null removes it.
using PointerWarp = bool (*)(int x, int y);
void setPointerWarp(PointerWarp warp);

} // namespace platform::coregraphics
