#pragma once
// The AppKit stand-in: NSApplication, NSWindow and NSView behaviour given to the run-time base
// classes of platform/objc (methods added with objc::addMethod, state behind their "_impl"
// variable), so that subclasses made at run time override them and receive the calls, plus the
// plain services (screens, cursors, the current drawing context). Native windows come from the
// window system (windowsystem/WindowSystem.h).
//
// Geometry is Cocoa's: points, y growing upwards, origin at the bottom-left corner of the
// primary screen. A window's frame equals its content rectangle (decorations belong to the X
// window manager, so frameRectForContentRect: and contentRectForFrameRect: are identities).
//
// Everything here runs on the main thread. Ownership follows Cocoa's reference counting
// (alloc/init results belong to the caller; -release drops a reference).
//
// Messages answered (besides NSObject's alloc/init/retain/release/dealloc):
//   NSObject  isKindOfClass:, performSelector:withObject:, performSelector:withObject:afterDelay: (default mode;
//             target and argument retained until it ran), performSelectorOnMainThread:
//             withObject:waitUntilDone: (common modes; from another thread with wait YES it
//             blocks until the call ran), respondsToSelector:.
//   NSApplication  +sharedApplication (creates the one instance as the receiving class),
//             setDelegate:, delegate, run, stop:, terminate:, isRunning, isActive, keyWindow,
//             mainWindow, sendEvent: (an NSEvent*, event/NSEvent.h: to the event's window),
//             setMainMenu: (shows the menu strip, menu/MenuStrip.h), mainMenu; the menu
//             messages of menu/NSMenu.h.
//   NSWindow  see Window.cpp's method table (setBackgroundColor: and backgroundColor take an
//             NSColor*); the delegate gets windowShouldClose:,
//             windowWillClose:, windowDidBecomeKey:, windowDidResignKey:, windowDidBecomeMain:,
//             windowDidResignMain:, windowWillResize:toSize:, windowDidResize:, windowDidMove:.
//   NSPanel   an NSWindow subclass with nothing of its own.
//   NSView    initWithFrame:, frame, setFrame: (through setFrameOrigin: and setFrameSize:),
//             bounds, setAutoresizingMask:, setWantsLayer:, wantsLayer, layer (a CALayer*,
//             nil until the view wants one), a frame change (size or origin) posts
//             NSViewFrameDidChangeNotification with the view as the object to the default
//             notification centre (bounds only change with the frame here, so
//             NSViewBoundsDidChangeNotification is never posted),
//             autoresizingMask, addSubview:, removeFromSuperview, superview, window, isHidden,
//             setHidden:, setNeedsDisplay:, setNeedsDisplayInRect:, isFlipped (NO),
//             drawRect: (nothing), viewDidMoveToWindow (nothing), convertRect:toView:,
//             inputContext (nil); the responder messages mouseDown:, mouseUp:, rightMouseDown:,
//             rightMouseUp:, otherMouseDown:, otherMouseUp:, mouseMoved:, mouseDragged:,
//             rightMouseDragged:, otherMouseDragged:, mouseEntered:, mouseExited:,
//             scrollWheel:, keyDown:, keyUp:, flagsChanged:, cursorUpdate: (each passes the
//             NSEvent* on to the superview), performKeyEquivalent: (asks the subviews),
//             acceptsFirstResponder (NO), becomeFirstResponder, resignFirstResponder (YES),
//             nextResponder, convertPoint:fromView: (nil: window coordinates),
//             interpretKeyEvents: (an array of NSEvent* and its count: insertText:
//             replacementRange: with the characters, or doCommandBySelector:).
//   NSWindow  sendEvent: (an NSEvent*) routes input: buttons and the wheel to the view under
//             the pointer (the pressed view keeps the drags and the release; a press makes the
//             window key and the view first responder when it accepts), moves, entering and
//             leaving to tracking-area owners, key downs to the key equivalents of the view
//             tree (with Command) and the main menu, then to the first responder, like key
//             ups and flag changes.

#include "platform/appkit/windowsystem/WindowSystem.h"
#include "platform/coregraphics/Context.h"
#include "platform/objc/Runtime.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::appkit {

using CGFloat = coregraphics::CGFloat;
using NSRect = coregraphics::CGRect;
using NSPoint = coregraphics::CGPoint;
using NSSize = coregraphics::CGSize;
using NSInteger = long;
using NSUInteger = unsigned long;

inline NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat w, CGFloat h) { return {{x, y}, {w, h}}; }

// A range of text (the text-input messages); a location of NSNotFound means none.
struct NSRange {
    NSUInteger location = 0;
    NSUInteger length = 0;
};
inline constexpr NSUInteger NSNotFound = ~NSUInteger{0};

enum : NSUInteger {
    NSWindowStyleMaskBorderless = 0,
    NSWindowStyleMaskTitled = 1,
    NSWindowStyleMaskClosable = 2,
    NSWindowStyleMaskMiniaturizable = 4,
    NSWindowStyleMaskResizable = 8,
    NSWindowStyleMaskNonactivatingPanel = 1 << 7,
    NSWindowStyleMaskFullScreen = 1 << 14,
};
enum : NSUInteger { NSBackingStoreBuffered = 2 };
enum : NSUInteger { NSWindowCollectionBehaviorFullScreenPrimary = 128 };
enum : NSUInteger { NSViewWidthSizable = 2, NSViewHeightSizable = 16 };
enum NSApplicationTerminateReply : NSUInteger { NSTerminateCancel = 0, NSTerminateNow = 1, NSTerminateLater = 2 };

// Registers the behaviour on the base classes (once; any later call returns at once). Every
// entry point below calls it; code that only sends messages calls it before the first one.
void ensureAppKit();

// The shared application, nil before +sharedApplication.
id NSApp();

// A window's native window, made (unmapped) with the window; null after it closed. Owned by
// the window. For tests and the window layer's diagnostics.
INativeWindow* nativeWindowOf(id window);

// NSScreen: the screens, primary first, in Cocoa coordinates.
struct NSScreen {
    NSRect frame;
    NSRect visibleFrame;
    CGFloat backingScaleFactor;
};
std::vector<NSScreen> NSScreenScreens();
// Height of the primary screen: the line that turns top-down pixels into Cocoa's y.
CGFloat primaryScreenTop();

// NSColor: the colours asked for by name, components from 0 to 1. Shared, never released.
struct NSColor {
    CGFloat red, green, blue, alpha;
};
NSColor* NSColorClearColor(); // [NSColor clearColor]

// CALayer: the layer of a view that wants one, owned by the view. Drawing does not go through
// it here; it keeps what the view's owner says of it ([[view layer] setOpaque:]).
struct CALayer {
    bool opaque = false;
};

// Names of the view's notifications (the stand-in's notification names are C strings).
inline constexpr char const* NSViewFrameDidChangeNotification = "NSViewFrameDidChangeNotification";
inline constexpr char const* NSViewBoundsDidChangeNotification = "NSViewBoundsDidChangeNotification";

// NSCursor: the system's shared cursors, and cursors made from an image (the only image the
// system makes one from is transparent: such a cursor hides the pointer).
struct NSCursor {
    StandardCursor shape;
    bool blank;
};
struct NSImage;
NSCursor* NSCursorStandard(StandardCursor shape); // shared, never released
NSCursor* NSCursorInitWithImage(NSImage const* image, NSPoint hotSpot); // caller owns
void NSCursorRelease(NSCursor* cursor);
void NSCursorSet(NSCursor* cursor); // [cursor set]: over every window of the program
void NSCursorHide();
void NSCursorUnhide();
NSCursor* NSCursorCurrent();

// NSImage: a bitmap of a pixel size that code draws into between lockFocus and unlockFocus
// (currentCGContext() then draws into the image; device space y up, origin bottom left).
struct NSImage {
    coregraphics::Bitmap bitmap;
};
NSImage* NSImageInitWithSize(NSSize size); // caller owns; transparent
void NSImageRelease(NSImage* image);
void NSImageLockFocus(NSImage* image);
void NSImageUnlockFocus(NSImage* image);

// The drawing context of the view whose drawRect: runs, or of the image whose focus is locked
// ([[NSGraphicsContext currentContext] CGContext]); null otherwise.
coregraphics::CGContextRef currentCGContext();

// Runs the run loop's display cycle now: every window with dirty views draws and puts them on
// the screen. The cycle also runs by itself before the main loop waits.
void displayDirtyWindows();

} // namespace platform::appkit

namespace platform::appkit {

// NSAppleEventManager: handlers for (event class, event id) pairs, called with the event and a
// null reply event. No system sends Apple events here; postAppleEvent delivers one (from the
// command line handling of a program, or a test). Main thread.
struct AppleEvent {
    std::uint32_t eventClass = 0;
    std::uint32_t eventID = 0;
    std::string directObject; // the '----' parameter as UTF-8
};
void setAppleEventHandler(id target, SEL handler, std::uint32_t eventClass, std::uint32_t eventID);
// False when no handler is installed for the event's class and id.
bool postAppleEvent(AppleEvent const& event);

// The system asks the application to open a file: the delegate's application:openFile: with the
// path as an NSString; its answer (NO without a delegate that answers it). Main thread.
bool requestOpenFile(std::string const& path);

} // namespace platform::appkit
