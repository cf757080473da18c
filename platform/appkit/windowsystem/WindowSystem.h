#pragma once
// The contract between the AppKit stand-in and a window-system back end (x11/, headless/).
// Coordinates here are integer pixels, top-down, origin at the top-left of the primary screen;
// the AppKit layer converts them to Cocoa's bottom-up points. A window's size is always its
// client (content) size: frames and decorations belong to the window manager.
//
// Every operation runs on the main thread unless it says otherwise. The core keeps the state
// (visibility, title, backing store, dirty areas); back ends only translate to the system.

#include "platform/appkit/windowsystem/NativeInput.h"
#include "platform/coregraphics/Bitmap.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::appkit {

struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom exclusive
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
};

struct ScreenInfo {
    PixelRect frame;
    PixelRect visibleFrame; // without panels and docks
    double backingScale = 1.0;
};

// The standard cursors the system names (NSCursor's class methods) and a blank one.
enum class StandardCursor { Arrow, Crosshair, OpenHand, ClosedHand, IBeam, NotAllowed, PointingHand,
    ResizeLeftRight, ResizeUpDown, ResizeUp, DragCopy, DragLink };

// What a back end reports about one of its windows; the AppKit window implements it. Calls
// come on the main thread from inside IWindowSystem::dispatchPending.
class INativeWindowEvents {
public:
    virtual ~INativeWindowEvents() = default;
    // The user asked to close the window (close button, WM_DELETE_WINDOW).
    virtual void nativeCloseRequested() = 0;
    // The area must be drawn again (exposed, or first mapped).
    virtual void nativeExposed(PixelRect area) = 0;
    // The window manager moved or resized the window; the rectangle is the client area.
    virtual void nativeGeometryChanged(PixelRect client) = 0;
    // The window got or lost the keyboard focus.
    virtual void nativeFocusChanged(bool focused) = 0;
    // User input: keys, buttons, the wheel and the pointer, in NSEvent's terms and numbering
    // (NativeInput.h). Every back end reports all input through this one call.
    virtual void nativeInput(NativeInputEvent const& event) = 0;
};

struct NativeWindowParams {
    std::string title;
    PixelRect client;       // position and size of the client area
    bool resizable = true;  // false: the window manager is asked to keep the size fixed
    bool decorated = true;  // false: borderless
    // A menu pop-up: not managed by the window manager, and while it shows it receives every
    // click and key of the display (clicks outside it arrive with positions outside its client
    // area).
    bool popup = false;
};

class INativeWindow {
public:
    virtual ~INativeWindow() = default; // destroys the native window
    virtual void setTitle(std::string const& title) = 0;
    // Moves and resizes the client area; the window manager may refuse or adjust, and reports
    // the result through nativeGeometryChanged.
    virtual void setClientRect(PixelRect client, bool resizable) = 0;
    // Maps or unmaps the window. Never blocks for the window manager.
    virtual void setVisible(bool visible) = 0;
    // Raises the window and asks for the keyboard focus.
    virtual void activate() = 0;
    virtual void minimize() = 0;
    // Puts the area of the backing store (same size as the client area) on the screen.
    virtual void present(coregraphics::Bitmap const& backing, PixelRect area) = 0;
    // Reads back what the screen shows of the client area, as B, G, R, A with A = 255.
    virtual coregraphics::Bitmap capture() = 0;
    virtual void setCursor(StandardCursor cursor, bool blank) = 0;
};

class IWindowSystem : public foundation::IRunLoopEventSource {
public:
    virtual char const* name() const = 0;
    // The screens, primary first. Never empty while the back end runs.
    virtual std::vector<ScreenInfo> screens() = 0;
    // Null when the system refuses; events go to `events`, which outlives the window.
    virtual std::unique_ptr<INativeWindow> createWindow(NativeWindowParams const& params, INativeWindowEvents& events) = 0;
    // Shows or hides the pointer over all windows of the program.
    virtual void setCursorHidden(bool hidden) = 0;
    // Moves the pointer to a screen position (CGWarpMouseCursorPosition). Never blocks; the
    // system reports the move like a user's (motion input to the window under the pointer).
    // False when the system refuses; X11 accepts without confirming.
    virtual bool warpPointer(int x, int y) = 0;
};

// The window system of the process, chosen once on first use: the back end named by the
// environment variable ZV_WINDOW_SYSTEM ("x11" or "headless") if set, else the first of x11,
// headless that can run (x11 declines without a display). The chosen back end becomes the run
// loop's event source and CoreGraphics' pointer mover.
IWindowSystem& windowSystem();

// Test support: makes the named back end the window system from now on ("headless" always
// works). Windows of the previous back end must be gone. False when it cannot run.
bool selectWindowSystem(std::string const& name);

} // namespace platform::appkit
