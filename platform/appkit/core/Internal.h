#pragma once
// Shared pieces of the AppKit stand-in's implementation (not for users of the stand-in).

#include "platform/appkit/core/AppKit.h"

#include <string>
#include <vector>

namespace platform::appkit {
struct NSEvent;
}

namespace platform::appkit::detail {

// The state behind an object's "_impl" variable.
template <class T>
T* impl(id object)
{
    if (!object)
        return nullptr;
    Ivar var = class_getInstanceVariable(object_getClass(object), "_impl");
    return var ? static_cast<T*>(static_cast<void*>(object_getIvar(object, var))) : nullptr;
}
void setImpl(id object, void* state);

Class classNamed(char const* name);

// Sends `sel` with one object argument when the receiver answers it.
void notify(id receiver, char const* sel, id argument = nil);

// Drops one reference once the current run-loop turn is over (Cocoa's autorelease).
void autorelease(id object);
void drainAutoreleased();

// Registration of each class's behaviour (called once by ensureAppKit).
void registerObjectMethods();
void registerViewMethods();
void registerWindowMethods();
void registerApplicationMethods();
void registerResponderMethods();
void registerMenuMethods();

// Input (Input.cpp): a native report becomes an NSEvent for the window; -[NSWindow sendEvent:]
// routes it to the responders.
void dispatchNativeInput(id window, NativeInputEvent const& event);
void routeWindowEvent(id window, NSEvent* event);
// A view goes away: its tracking areas and its place as the mouse-down target with it.
void forgetTrackingAreas(id view);
// The view's subviews, back to front.
std::vector<id> viewSubviews(id view);

// Pixel rectangles (top-down) and Cocoa rectangles (bottom-up) of the primary screen's space.
PixelRect toPixels(NSRect const& r);
NSRect fromPixels(PixelRect const& r);

// Views: the rectangle in window coordinates (points from the window's bottom-left corner).
NSRect viewRectInWindow(id view, NSRect rect);
void viewSetWindow(id view, id window);
// Draws the views of the tree that meet the area (window coordinates) into the context.
void drawViewTree(id view, coregraphics::CGContextRef ctx, NSRect area, CGFloat windowHeight);
// Adjusts the view's sizable subviews after its size changed by (dw, dh).
void resizeSubviews(id view, CGFloat dw, CGFloat dh);

// Windows.
void windowMarkDirty(id window, NSRect windowRect);
void windowFocusLost(id window);
void applyCursorToWindows(NSCursor const* cursor);
// Replaces the current drawing context; returns the previous one.
coregraphics::CGContextRef exchangeCurrentContext(coregraphics::CGContextRef ctx);
// The key and main windows (nil when none) and the application's active state.
id keyWindow();
id mainWindow();
void applicationSetActive(bool active);
// True while a modal session runs; input to other windows is then ignored.
bool modalSessionRunning();
void setModalSessionRunning(bool running);

} // namespace platform::appkit::detail
