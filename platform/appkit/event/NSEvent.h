#pragma once
// NSEvent: one user input event as AppKit hands it to windows and responders. Here a plain
// record (not an object): responder methods (mouseDown:, keyDown:, scrollWheel: ...) and
// -[NSWindow sendEvent:] / -[NSApplication sendEvent:] take an `NSEvent*` argument that is
// valid only during the call (a view that keeps an event keeps a copy). Main thread.

#include "platform/appkit/core/AppKit.h"

#include <string>

namespace platform::appkit {

enum NSEventType : NSUInteger {
    NSEventTypeLeftMouseDown = 1,
    NSEventTypeLeftMouseUp = 2,
    NSEventTypeRightMouseDown = 3,
    NSEventTypeRightMouseUp = 4,
    NSEventTypeMouseMoved = 5,
    NSEventTypeLeftMouseDragged = 6,
    NSEventTypeRightMouseDragged = 7,
    NSEventTypeMouseEntered = 8,
    NSEventTypeMouseExited = 9,
    NSEventTypeKeyDown = 10,
    NSEventTypeKeyUp = 11,
    NSEventTypeFlagsChanged = 12,
    NSEventTypeScrollWheel = 22,
    NSEventTypeOtherMouseDown = 25,
    NSEventTypeOtherMouseUp = 26,
    NSEventTypeOtherMouseDragged = 27,
};

enum NSEventModifierFlags : NSUInteger {
    NSEventModifierFlagCapsLock = 1 << 16,
    NSEventModifierFlagShift = 1 << 17,
    NSEventModifierFlagControl = 1 << 18,
    NSEventModifierFlagOption = 1 << 19,
    NSEventModifierFlagCommand = 1 << 20,
    NSEventModifierFlagNumericPad = 1 << 21,
    NSEventModifierFlagFunction = 1 << 23,
    NSEventModifierFlagDeviceIndependentFlagsMask = 0xFFFF0000,
};

// NSEventMaskFromType(type) for the local monitors' masks.
constexpr unsigned long long NSEventMaskFromType(NSEventType type) { return 1ull << type; }

// The function-key characters of NSEvent.h (NSUpArrowFunctionKey ...).
enum : char16_t {
    NSUpArrowFunctionKey = 0xF700,
    NSDownArrowFunctionKey = 0xF701,
    NSLeftArrowFunctionKey = 0xF702,
    NSRightArrowFunctionKey = 0xF703,
    NSF1FunctionKey = 0xF704,
    NSInsertFunctionKey = 0xF727,
    NSDeleteFunctionKey = 0xF728,
    NSHomeFunctionKey = 0xF729,
    NSEndFunctionKey = 0xF72B,
    NSPageUpFunctionKey = 0xF72C,
    NSPageDownFunctionKey = 0xF72D,
    NSClearLineFunctionKey = 0xF739,
};

struct NSEvent {
    NSEventType type = NSEventTypeMouseMoved;
    NSUInteger modifierFlags = 0;
    id window = nil; // not retained
    NSPoint locationInWindow{}; // window coordinates (points from the bottom-left corner)
    double timestamp = 0; // seconds of the process clock
    // Mouse buttons.
    NSInteger buttonNumber = 0;
    NSInteger clickCount = 0;
    // Scroll wheel: deltaX/Y in lines; scrollingDeltaX/Y in pixels when precise, else lines.
    CGFloat deltaX = 0, deltaY = 0;
    CGFloat scrollingDeltaX = 0, scrollingDeltaY = 0;
    bool hasPreciseScrollingDeltas = false;
    // Keys.
    unsigned short keyCode = 0;
    std::u16string characters, charactersIgnoringModifiers;
    bool isARepeat = false;
};

// [NSEvent modifierFlags]: the modifier keys held now, as the last input event left them.
NSUInteger NSEventCurrentModifierFlags();

// [NSEvent addLocalMonitorForEventsMatchingMask:handler:]: the handler sees every event of the
// mask before its window does and returns the event to deliver it, or null to consume it.
// Returns the monitor, which -removeMonitor: (NSEventRemoveMonitor) ends.
using NSEventMonitorHandler = NSEvent* (*)(void* context, NSEvent* event);
struct NSEventMonitor;
NSEventMonitor* NSEventAddLocalMonitor(unsigned long long mask, NSEventMonitorHandler handler, void* context);
void NSEventRemoveMonitor(NSEventMonitor* monitor);

// NSTrackingArea options.
enum NSTrackingAreaOptions : NSUInteger {
    NSTrackingMouseEnteredAndExited = 0x01,
    NSTrackingMouseMoved = 0x02,
    NSTrackingCursorUpdate = 0x04,
    NSTrackingActiveWhenFirstResponder = 0x10,
    NSTrackingActiveInKeyWindow = 0x20,
    NSTrackingActiveInActiveApp = 0x40,
    NSTrackingActiveAlways = 0x80,
    NSTrackingAssumeInside = 0x100,
    NSTrackingInVisibleRect = 0x200,
    NSTrackingEnabledDuringMouseDrag = 0x400,
};

// [view addTrackingArea:[[NSTrackingArea alloc] initWithRect:options:owner:userInfo:]]: the
// owner (not retained) gets mouseEntered:, mouseExited:, mouseMoved: and cursorUpdate: for the
// rectangle (view coordinates; the whole visible view with NSTrackingInVisibleRect) as the
// options ask. The area lives as long as the view.
void NSViewAddTrackingArea(id view, NSRect rect, NSUInteger options, id owner);

} // namespace platform::appkit
