// User input: native input reports become NSEvents, pass the local monitors and
// -[NSApplication sendEvent:], and -[NSWindow sendEvent:] routes them as AppKit does: mouse
// buttons and the wheel to the view under the pointer (a press makes it the target of the
// drags and the release that follow), moves to tracking-area owners, keys to the first
// responder after the key equivalents of the view tree and the main menu.
#include "platform/appkit/core/Internal.h"

#include "platform/appkit/event/NSEvent.h"
#include "platform/appkit/menu/NSMenu.h"
#include "platform/coregraphics/Display.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace platform::appkit {

// A local monitor: events whose type bit is in mask go to handler with context.
// InputState::monitors owns it, and the raw pointer handed out is the handle for removal.
struct NSEventMonitor {
    unsigned long long mask;
    NSEventMonitorHandler handler;
    void* context;
};

namespace detail {

using objc::selector;
using objc::send;

namespace {

// One tracking rectangle of a view; inside remembers where the pointer last was, so entered and
// exited are sent only on a change.
struct TrackingArea {
    NSRect rect;
    NSUInteger options;
    id owner;
    bool inside = false;
};

// Double clicks: the press of the same button within this time and distance counts on.
constexpr double kDoubleClickSeconds = 0.5;
// In window points, checked separately on x and on y.
constexpr double kDoubleClickDistance = 4;

// The single input state of the process, shared by every window.
struct InputState {
    NSUInteger modifierFlags = 0;
    std::map<id, std::vector<TrackingArea>> trackingAreas; // per view
    std::vector<std::unique_ptr<NSEventMonitor>> monitors;
    id mouseDownView = nil; // the view that receives drags and releases; not retained
    unsigned buttonsHeld = 0;
    // Click counting.
    int lastButton = -1;
    // Far in the past, so the first press never counts as a repeat.
    double lastPressTime = -1e9;
    NSPoint lastPressPoint{};
    id lastPressWindow = nil;
    NSInteger clickCount = 0;
    // The last pointer position seen (client pixels of its window), for the motion deltas.
    id pointerWindow = nil;
    int pointerX = 0, pointerY = 0;
};

InputState& input()
{
    static InputState s_state;
    return s_state;
}

// Seconds since the epoch of platform::darwin::now(), used for event timestamps and click timing.
double seconds()
{
    return std::chrono::duration<double>(platform::darwin::now().time_since_epoch()).count();
}

// Half-open: a point on the far x or y edge is outside, so a rect at x 0 that is 10 wide holds x
// from 0 to just under 10.
bool contains(NSRect r, NSPoint p)
{
    return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y && p.y < r.origin.y + r.size.height;
}

// The view's full bounds, converted into window coordinates by viewRectInWindow.
NSRect viewBoundsInWindow(id view)
{
    NSRect const frame = send<NSRect>(view, selector("frame"));
    return viewRectInWindow(view, NSRect{{0, 0}, frame.size});
}

// The deepest visible view whose frame holds the point (window coordinates); later subviews lie
// on top of earlier ones.
id hitTest(id view, NSPoint p)
{
    if (!view || send<BOOL>(view, selector("isHidden")) || !contains(viewBoundsInWindow(view), p))
        return nil;
    std::vector<id> const children = viewSubviews(view);
    // Walked from last to first, so the topmost child holding the point wins; if no child holds
    // it, the view itself is the hit.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (id hit = hitTest(*it, p))
            return hit;
    return view;
}

id contentViewOf(id window) { return send<id>(window, selector("contentView")); }

// False for nil, so a cleared mouseDownView never matches.
bool viewInWindow(id view, id window) { return view && send<id>(view, selector("window")) == window; }

// Sends entered and exited for the tracking areas of the window's views as the pointer moved
// to p (none: it left the window); moved to the areas that ask for it.
void track(id window, NSEvent const& event, bool pointerInside, bool moved)
{
    // While any button is held, only areas with NSTrackingEnabledDuringMouseDrag take part.
    bool const dragging = input().buttonsHeld != 0;
    for (auto& [view, areas] : input().trackingAreas) {
        if (!viewInWindow(view, window))
            continue;
        for (TrackingArea& area : areas) {
            if (dragging && !(area.options & NSTrackingEnabledDuringMouseDrag))
                continue;
            // With NSTrackingInVisibleRect the area follows the view's current bounds. Otherwise
            // the stored rect, in view coordinates, is converted now, so both follow moves of the
            // view.
            NSRect const r = (area.options & NSTrackingInVisibleRect) ? viewBoundsInWindow(view) : viewRectInWindow(view, area.rect);
            bool const inside = pointerInside && contains(r, event.locationInWindow);
            // A copy per area, so setting its type to entered or exited leaves the caller's event
            // intact.
            NSEvent e = event;
            if (inside != area.inside) {
                area.inside = inside;
                if (area.options & NSTrackingMouseEnteredAndExited) {
                    e.type = inside ? NSEventTypeMouseEntered : NSEventTypeMouseExited;
                    send(area.owner, selector(inside ? "mouseEntered:" : "mouseExited:"), &e);
                }
                // cursorUpdate: is sent only on entry, and only when the owner responds to it.
                if (inside && (area.options & NSTrackingCursorUpdate) && objc::respondsTo(area.owner, selector("cursorUpdate:")))
                    send(area.owner, selector("cursorUpdate:"), &e);
            } else if (inside && moved && !dragging && (area.options & NSTrackingMouseMoved)) {
                // mouseMoved: goes out only when the pointer stayed inside and moved, no button is
                // held, and the area asked for NSTrackingMouseMoved.
                send(area.owner, selector("mouseMoved:"), &e);
            }
        }
    }
}

char const* buttonSelector(NSEventType type)
{
    switch (type) {
    case NSEventTypeLeftMouseDown: return "mouseDown:";
    case NSEventTypeLeftMouseUp: return "mouseUp:";
    case NSEventTypeRightMouseDown: return "rightMouseDown:";
    case NSEventTypeRightMouseUp: return "rightMouseUp:";
    case NSEventTypeOtherMouseDown: return "otherMouseDown:";
    case NSEventTypeOtherMouseUp: return "otherMouseUp:";
    case NSEventTypeLeftMouseDragged: return "mouseDragged:";
    case NSEventTypeRightMouseDragged: return "rightMouseDragged:";
    case NSEventTypeOtherMouseDragged: return "otherMouseDragged:";
    // Other types have no button selector; callers pass only press, release and drag types.
    default: return nullptr;
    }
}

// Button 0 is left, 1 is right, and any other number is other.
NSEventType pressType(int button)
{
    return button == 0 ? NSEventTypeLeftMouseDown : button == 1 ? NSEventTypeRightMouseDown : NSEventTypeOtherMouseDown;
}
NSEventType releaseType(int button)
{
    return button == 0 ? NSEventTypeLeftMouseUp : button == 1 ? NSEventTypeRightMouseUp : NSEventTypeOtherMouseUp;
}
// With several buttons held, left wins over right and right over the rest; held bits 3 give a left
// drag.
NSEventType dragType(unsigned held)
{
    return (held & 1) ? NSEventTypeLeftMouseDragged : (held & 2) ? NSEventTypeRightMouseDragged : NSEventTypeOtherMouseDragged;
}

// Key equivalents: the view tree first, then the main menu.
bool performKeyEquivalent(id window, NSEvent* event)
{
    SEL const sel = selector("performKeyEquivalent:");
    // The view tree is asked only when Command is held; the main menu is asked in either case.
    if ((event->modifierFlags & NSEventModifierFlagCommand) && send<BOOL>(contentViewOf(window), sel, event))
        return true;
    return menuPerformKeyEquivalent(send<id>(NSApp(), selector("mainMenu")), event);
}

// --- NSView's responder defaults: pass the event on to the next responder (the superview). ---

void passOn(id self, SEL cmd, NSEvent* event)
{
    // Forwards the same selector to the superview; at the top of the tree the event is dropped.
    id next = send<id>(self, selector("superview"));
    if (next)
        send(next, cmd, event);
}
BOOL viewPerformKeyEquivalent(id self, SEL cmd, NSEvent* event)
{
    // Asks each subview in order and stops at the first that handles the event.
    for (id child : viewSubviews(self))
        if (send<BOOL>(child, cmd, event))
            return YES;
    return NO;
}
// The default for acceptsFirstResponder, so a plain view never takes first responder on a click.
BOOL answerNo(id, SEL) { return NO; }
BOOL answerYes(id, SEL) { return YES; }
id nextResponder(id self, SEL)
{
    // The superview, or the window for the top view.
    id super = send<id>(self, selector("superview"));
    return super ? super : send<id>(self, selector("window"));
}
// Takes p from view's coordinates to window coordinates (with a nil view, p already is one), then
// makes it relative to self's bounds. A flipped self measures y from its top. E.g. bounds at
// window (10,20), size 100x50, and p (15,30) give (5,10), or (5,40) when flipped.
NSPoint convertPointFromView(id self, SEL, NSPoint p, id view)
{
    // Through window coordinates.
    if (view) {
        // A zero-size rect, so only its origin is converted.
        NSRect const r = viewRectInWindow(view, NSRect{p, {0, 0}});
        p = r.origin;
    }
    NSRect const bounds = viewBoundsInWindow(self);
    NSPoint local{p.x - bounds.origin.x, p.y - bounds.origin.y};
    if (send<BOOL>(self, selector("isFlipped")))
        local.y = bounds.size.height - local.y;
    return local;
}

// -interpretKeyEvents: of a view without an input method: the characters of each key become
// insertText:replacementRange:, keys that produce control characters or function-key
// characters become doCommandBySelector: (with insertNewline:, insertTab:, deleteBackward:,
// cancelOperation: or noop:).
void interpretKeyEvents(id self, SEL, NSEvent* const* events, NSUInteger count)
{
    for (NSUInteger i = 0; i < count; ++i) {
        NSEvent const* e = events[i];
        std::u16string const& chars = e->characters;
        // A key counts as a command when it has no characters or carries Command. It also counts
        // when it is a single control character, 0x7F, or a character from 0xF700 to 0xF8FF.
        bool const command = chars.empty() || (e->modifierFlags & NSEventModifierFlagCommand) || (chars.size() == 1 && (chars[0] < 0x20 || chars[0] == 0x7F || (chars[0] >= 0xF700 && chars[0] <= 0xF8FF)));
        if (!command) {
            foundation::CFStringRef text = foundation::CFStringCreateWithCharacters(nullptr, reinterpret_cast<foundation::UniChar const*>(chars.data()), static_cast<foundation::CFIndex>(chars.size()));
            SEL const insert = selector("insertText:replacementRange:");
            if (objc::respondsTo(self, insert))
                send(self, insert, text, NSRange{NSNotFound, 0});
            foundation::CFRelease(text);
            continue;
        }
        char const* name = "noop:";
        // Command shortcuts are never text.
        if (chars.size() == 1 && !(e->modifierFlags & NSEventModifierFlagCommand)) {
            switch (chars[0]) {
            case 13: case 3: name = "insertNewline:"; break;
            case 9: name = "insertTab:"; break;
            case 25: name = "insertBacktab:"; break;
            case 0x7F: case 8: name = "deleteBackward:"; break;
            case 27: name = "cancelOperation:"; break;
            default: break;
            }
        }
        SEL const doCommand = selector("doCommandBySelector:");
        if (objc::respondsTo(self, doCommand))
            send(self, doCommand, selector(name));
    }
}

} // namespace

// Delivers one event inside window by its type, using the shared InputState to remember which view
// took the press and which buttons are down.
void routeWindowEvent(id window, NSEvent* event)
{
    InputState& in = input();
    switch (event->type) {
    case NSEventTypeLeftMouseDown:
    case NSEventTypeRightMouseDown:
    case NSEventTypeOtherMouseDown: {
        // A press hits the deepest view under the point and makes the window key if it is not. It
        // also moves first responder to that view when the view accepts it.
        id view = hitTest(contentViewOf(window), event->locationInWindow);
        if (!send<BOOL>(window, selector("isKeyWindow")))
            send(window, selector("makeKeyWindow"));
        if (view && send<BOOL>(view, selector("acceptsFirstResponder")))
            send<BOOL>(window, selector("makeFirstResponder:"), view);
        // Only the first press of a chord, or one after the held view has left this window, picks
        // the target; later buttons keep sending drags and releases to it.
        if (in.buttonsHeld == 0 || !viewInWindow(in.mouseDownView, window))
            in.mouseDownView = view;
        // Button numbers above 31 share bit 31, so the shift stays inside 32 bits.
        in.buttonsHeld |= 1u << std::min<NSInteger>(event->buttonNumber, 31);
        if (view)
            send(view, selector(buttonSelector(event->type)), event);
        break;
    }
    case NSEventTypeLeftMouseUp:
    case NSEventTypeRightMouseUp:
    case NSEventTypeOtherMouseUp: {
        // A release goes to the press target while it is still in this window, otherwise to the
        // view under the pointer.
        id view = viewInWindow(in.mouseDownView, window) ? in.mouseDownView : hitTest(contentViewOf(window), event->locationInWindow);
        in.buttonsHeld &= ~(1u << std::min<NSInteger>(event->buttonNumber, 31));
        // Cleared only when every button is up, so a chord keeps its target until the last
        // release.
        if (in.buttonsHeld == 0)
            in.mouseDownView = nil;
        if (view)
            send(view, selector(buttonSelector(event->type)), event);
        // After the last release, tracking areas skipped during the drag catch up with the pointer
        // position, without sending mouseMoved:.
        if (in.buttonsHeld == 0)
            track(window, *event, contains(viewBoundsInWindow(contentViewOf(window)), event->locationInWindow), false);
        break;
    }
    case NSEventTypeLeftMouseDragged:
    case NSEventTypeRightMouseDragged:
    case NSEventTypeOtherMouseDragged:
        // Drags update tracking areas first, then go only to the press target, never to the view
        // under the pointer.
        track(window, *event, contains(viewBoundsInWindow(contentViewOf(window)), event->locationInWindow), true);
        if (viewInWindow(in.mouseDownView, window))
            send(in.mouseDownView, selector(buttonSelector(event->type)), event);
        break;
    case NSEventTypeMouseMoved:
        // Moves and entries count as inside the window, while an exit counts as outside for every
        // area.
        track(window, *event, true, true);
        break;
    case NSEventTypeMouseEntered:
        track(window, *event, true, false);
        break;
    case NSEventTypeMouseExited:
        track(window, *event, false, false);
        break;
    case NSEventTypeScrollWheel:
        if (id view = hitTest(contentViewOf(window), event->locationInWindow))
            send(view, selector("scrollWheel:"), event);
        break;
    case NSEventTypeKeyDown:
        // A handled key equivalent consumes the key down; otherwise it falls through to the first
        // responder, as key up does.
        if (performKeyEquivalent(window, event))
            break;
        [[fallthrough]];
    case NSEventTypeKeyUp:
    case NSEventTypeFlagsChanged: {
        id responder = send<id>(window, selector("firstResponder"));
        char const* sel = event->type == NSEventTypeKeyDown ? "keyDown:" : event->type == NSEventTypeKeyUp ? "keyUp:" : "flagsChanged:";
        // Nothing is sent when the window itself is first responder or the responder lacks the
        // selector.
        if (responder && responder != window && objc::respondsTo(responder, selector(sel)))
            send(responder, selector(sel), event);
        break;
    }
    default:
        break;
    }
}

// Turns one native report into an NSEvent. It flips y from top-down client pixels to the bottom-up
// frame, so y 10 in a 200-high window becomes 190. It also updates modifiers and pointer, counts
// clicks and runs the monitors. The result goes to NSApp's sendEvent:, or to the window's when
// there is no application.
void dispatchNativeInput(id window, NativeInputEvent const& native)
{
    InputState& in = input();
    NSEvent event;
    event.window = window;
    event.timestamp = seconds();
    NSRect const frame = send<NSRect>(window, selector("frame"));
    event.locationInWindow = NSPoint{static_cast<CGFloat>(native.x), frame.size.height - native.y};
    using Kind = NativeInputEvent::Kind;
    // Modifiers come only from kinds that carry them; motion, enter and leave reuse the last known
    // flags.
    if (native.kind == Kind::KeyDown || native.kind == Kind::KeyUp || native.kind == Kind::FlagsChanged || native.kind == Kind::ButtonDown
        || native.kind == Kind::ButtonUp || native.kind == Kind::Wheel)
        in.modifierFlags = native.modifierFlags;
    event.modifierFlags = in.modifierFlags;
    event.buttonNumber = native.button;
    // Key kinds carry no pointer position, so only pointer kinds update the remembered pointer.
    if (native.kind != Kind::KeyDown && native.kind != Kind::KeyUp && native.kind != Kind::FlagsChanged) {
        // A motion in the same window posts the pixel delta since the last report, so 50,40 after
        // 45,42 posts 5,-2; the first report in a window posts none.
        if (native.kind == Kind::Motion && in.pointerWindow == window)
            coregraphics::postMouseDelta(native.x - in.pointerX, native.y - in.pointerY);
        in.pointerWindow = window;
        in.pointerX = native.x;
        in.pointerY = native.y;
    }
    switch (native.kind) {
    case Kind::ButtonDown: {
        event.type = pressType(native.button);
        // Counts on when the same button is pressed in the same window within 0.5 s and 4 points
        // on each axis. A third quick press gives clickCount 3, while a press 5 points away starts
        // over at 1.
        bool const again = in.lastButton == native.button && in.lastPressWindow == window
            && event.timestamp - in.lastPressTime <= kDoubleClickSeconds
            && std::abs(event.locationInWindow.x - in.lastPressPoint.x) <= kDoubleClickDistance
            && std::abs(event.locationInWindow.y - in.lastPressPoint.y) <= kDoubleClickDistance;
        in.clickCount = again ? in.clickCount + 1 : 1;
        in.lastButton = native.button;
        in.lastPressTime = event.timestamp;
        in.lastPressPoint = event.locationInWindow;
        in.lastPressWindow = window;
        event.clickCount = in.clickCount;
        break;
    }
    case Kind::ButtonUp:
        event.type = releaseType(native.button);
        // A release reports the press's count only when it is for the same button as the last
        // press.
        event.clickCount = in.lastButton == native.button ? in.clickCount : 1;
        break;
    case Kind::Motion:
        event.type = in.buttonsHeld ? dragType(in.buttonsHeld) : NSEventTypeMouseMoved;
        // Names the button driving the drag in dragType's order; with none held it is 2.
        event.buttonNumber = (in.buttonsHeld & 1) ? 0 : (in.buttonsHeld & 2) ? 1 : 2;
        break;
    case Kind::Enter: event.type = NSEventTypeMouseEntered; break;
    case Kind::Leave: event.type = NSEventTypeMouseExited; break;
    case Kind::Wheel:
        event.type = NSEventTypeScrollWheel;
        event.hasPreciseScrollingDeltas = native.precise;
        event.scrollingDeltaX = native.deltaX;
        event.scrollingDeltaY = native.deltaY;
        // Cocoa's line deltas of a precise scroll are about a tenth of its pixels.
        event.deltaX = native.precise ? native.deltaX / 10 : native.deltaX;
        event.deltaY = native.precise ? native.deltaY / 10 : native.deltaY;
        break;
    case Kind::KeyDown:
    case Kind::KeyUp:
        event.type = native.kind == Kind::KeyDown ? NSEventTypeKeyDown : NSEventTypeKeyUp;
        event.keyCode = native.keyCode;
        event.characters = native.characters;
        event.charactersIgnoringModifiers = native.charactersIgnoringModifiers;
        event.isARepeat = native.isRepeat;
        break;
    case Kind::FlagsChanged:
        event.type = NSEventTypeFlagsChanged;
        event.keyCode = native.keyCode;
        break;
    }
    // The monitors may consume the event; a handler may remove monitors while they run.
    std::vector<NSEventMonitor*> monitors;
    // A snapshot of raw pointers; each is checked against the live list before use, so a monitor
    // removed by an earlier handler is skipped.
    for (auto const& m : in.monitors)
        monitors.push_back(m.get());
    NSEvent* current = &event;
    for (NSEventMonitor* m : monitors) {
        if (std::none_of(in.monitors.begin(), in.monitors.end(), [m](auto const& p) { return p.get() == m; }))
            continue;
        // Each monitor sees the event returned by the one before; a null return ends dispatch
        // there.
        if (m->mask & NSEventMaskFromType(current->type)) {
            current = m->handler(m->context, current);
            if (!current)
                return;
        }
    }
    if (id app = NSApp())
        send(app, selector("sendEvent:"), current);
    else
        send(window, selector("sendEvent:"), current);
}

// For a view going away: drops its own areas, clears it as press target, and removes areas of
// other views that it owned, so no later message is sent to it.
void forgetTrackingAreas(id view)
{
    input().trackingAreas.erase(view);
    if (input().mouseDownView == view)
        input().mouseDownView = nil;
    for (auto& [owner, areas] : input().trackingAreas)
        std::erase_if(areas, [view](TrackingArea const& a) { return a.owner == view; });
}

// Installs NSView's default responder methods; a subclass that implements one of these selectors
// replaces the default.
void registerResponderMethods()
{
    Class c = classNamed("NSView");
    char const* const passed[] = {"mouseDown:", "mouseUp:", "rightMouseDown:", "rightMouseUp:", "otherMouseDown:",
        "otherMouseUp:", "mouseMoved:", "mouseDragged:", "rightMouseDragged:", "otherMouseDragged:", "mouseEntered:",
        "mouseExited:", "scrollWheel:", "keyDown:", "keyUp:", "flagsChanged:", "cursorUpdate:"};
    for (char const* sel : passed)
        objc::addMethod(c, selector(sel), &passOn);
    objc::addMethod(c, selector("performKeyEquivalent:"), &viewPerformKeyEquivalent);
    // Views decline first responder unless a subclass answers YES.
    objc::addMethod(c, selector("acceptsFirstResponder"), &answerNo);
    objc::addMethod(c, selector("becomeFirstResponder"), &answerYes);
    objc::addMethod(c, selector("resignFirstResponder"), &answerYes);
    objc::addMethod(c, selector("nextResponder"), &nextResponder);
    objc::addMethod(c, selector("convertPoint:fromView:"), &convertPointFromView);
    objc::addMethod(c, selector("interpretKeyEvents:"), &interpretKeyEvents);
}

} // namespace detail

// The flags of the last native key, flags, button or wheel report.
NSUInteger NSEventCurrentModifierFlags() { return detail::input().modifierFlags; }

// The input state owns the monitor; the returned pointer stays valid until NSEventRemoveMonitor.
NSEventMonitor* NSEventAddLocalMonitor(unsigned long long mask, NSEventMonitorHandler handler, void* context)
{
    auto monitor = std::make_unique<NSEventMonitor>(NSEventMonitor{mask, handler, context});
    NSEventMonitor* raw = monitor.get();
    detail::input().monitors.push_back(std::move(monitor));
    return raw;
}

// A pointer that is unknown or already removed is ignored.
void NSEventRemoveMonitor(NSEventMonitor* monitor)
{
    std::erase_if(detail::input().monitors, [monitor](auto const& m) { return m.get() == monitor; });
}

// Calls ensureAppKit first. A view's areas accumulate, and duplicates are kept as separate areas.
void NSViewAddTrackingArea(id view, NSRect rect, NSUInteger options, id owner)
{
    ensureAppKit();
    detail::input().trackingAreas[view].push_back({rect, options, owner});
}

} // namespace platform::appkit
