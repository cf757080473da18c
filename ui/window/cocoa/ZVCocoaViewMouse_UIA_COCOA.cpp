// The view's mouse input.
#include "ui/dnd/DragDropManager.h"
#include "ui/window/cocoa/ZVCocoaViewInputDetail.h"

#include "platform/coregraphics/Display.h"
#include "ui/app/Lib.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace ZV::UIA::COCOA {

namespace {

using namespace platform::appkit;
using platform::objc::selector;
using platform::objc::send;
using ZV::GP::OBJC::getIvarPtr;
using ZV::GP::OBJC::setIvarPtr;

// Each class that took the methods, by name, with its lookup.
std::vector<std::pair<std::string, ViewInput::SinkLookup>> s_sinkLookups;
// One record shared by all views: the last mouse event any of them received, with its point in
// view coordinates, handed out by getDragViewData.
ViewInput::DragViewData s_dragViewData;

// Local monitor mask of global tracking: left and right presses and releases, and the wheel.
constexpr unsigned long long kInterceptMask = 0x40001E;
// Entered and exited, moved, cursor update, active in the active application, in the visible
// rectangle, enabled during drags.
constexpr NSUInteger kTrackingOptions = 0x647;

// Converts from window coordinates (a nil view) to the view's own, then truncates toward zero,
// e.g. 10.7 gives 10.
ZV::GP::Point positionOf(id view, NSEvent const* event)
{
    NSPoint const p = send<NSPoint>(view, selector("convertPoint:fromView:"), event->locationInWindow, static_cast<id>(nil));
    return {static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y)};
}

// Called on every press, release, move and drag, so the record always holds the newest such event.
void rememberForDrag(id view, NSEvent const* event)
{
    NSPoint const p = send<NSPoint>(view, selector("convertPoint:fromView:"), event->locationInWindow, static_cast<id>(nil));
    s_dragViewData.view = view;
    s_dragViewData.event = *event;
    s_dragViewData.locationX = p.x;
    s_dragViewData.locationY = p.y;
}

// The superclass's handling (which passes the event on to the next responder).
void callSuper(id view, SEL cmd, NSEvent* event) { platform::objc::sendAs(platform::objc::getClass("NSView"), view, cmd, event); }

bool sendButton(IViewInputSink* sink, ZV::GP::Point position, u32 modifiers, eMouseButton button, eMouseButtonState state)
{
    MouseButtonEventData data;
    data.position = position;
    data.modifiers = modifiers;
    data.button = button;
    data.state = state;
    // Returns whether the sink handled the event, which decides if the superclass sees it.
    return sink->sendEvent(kEventMouseButton, &data, false);
}

bool handleMouseButtonEventWithPosition(IViewInputSink* sink, NSEvent const* event, ZV::GP::Point position, eMouseButton button)
{
    // A double click needs the same button as the last press and an even click count: counts 2 and
    // 4 give double clicks, 1 and 3 plain presses.
    eMouseButtonState const state = (static_cast<int>(button) == sink->getLastMouseButtonDown() && event->clickCount % 2 == 0) ? kMouseButtonDoubleClick : kMouseButtonDown;
    // The button is stored before the Control remap, so a Control-click is recorded as left.
    sink->setLastMouseButtonDown(button);
    u32 modifiers = modifiersFromCocoaFlags(event->modifierFlags);
    // A Control-click is the one-button mouse's right click.
    if (button == kMouseButtonLeft && (modifiers & kModifierControl)) {
        modifiers &= ~static_cast<u32>(kModifierControl);
        button = kMouseButtonRight;
    }
    return sendButton(sink, position, modifiers, button, state);
}

// Applies the same Control remap as presses, so the release of a Control-click is reported for the
// right button.
bool handleRelease(IViewInputSink* sink, NSEvent const* event, ZV::GP::Point position, eMouseButton raw)
{
    u32 modifiers = modifiersFromCocoaFlags(event->modifierFlags);
    eMouseButton button = raw;
    if (raw == kMouseButtonLeft && (modifiers & kModifierControl)) {
        modifiers &= ~static_cast<u32>(kModifierControl);
        button = kMouseButtonRight;
    }
    return sendButton(sink, position, modifiers, button, kMouseButtonUp);
}

void press(id self, SEL cmd, NSEvent* event, eMouseButton button)
{
    rememberForDrag(self, event);
    IViewInputSink* sink = DETAIL::sinkOf(self);
    // Without a sink, or when the sink declines the event, the superclass gets it.
    if (!sink || !handleMouseButtonEventWithPosition(sink, event, positionOf(self, event), button))
        callSuper(self, cmd, event);
}

void release(id self, SEL cmd, NSEvent* event, eMouseButton button)
{
    rememberForDrag(self, event);
    IViewInputSink* sink = DETAIL::sinkOf(self);
    if (!sink || !handleRelease(sink, event, positionOf(self, event), button))
        callSuper(self, cmd, event);
}

void mouseDown(id self, SEL cmd, NSEvent* event) { press(self, cmd, event, kMouseButtonLeft); }
void rightMouseDown(id self, SEL cmd, NSEvent* event) { press(self, cmd, event, kMouseButtonRight); }
void otherMouseDown(id self, SEL cmd, NSEvent* event)
{
    // Only button number 2 is mapped, to middle; other extra buttons go to the superclass.
    if (event->buttonNumber == 2)
        press(self, cmd, event, kMouseButtonMiddle);
    else
        callSuper(self, cmd, event);
}
void mouseUp(id self, SEL cmd, NSEvent* event) { release(self, cmd, event, kMouseButtonLeft); }
void rightMouseUp(id self, SEL cmd, NSEvent* event) { release(self, cmd, event, kMouseButtonRight); }
void otherMouseUp(id self, SEL cmd, NSEvent* event)
{
    if (event->buttonNumber == 2)
        release(self, cmd, event, kMouseButtonMiddle);
    else
        callSuper(self, cmd, event);
}

void moveOrDrag(id self, SEL cmd, NSEvent* event, u32 eventId)
{
    rememberForDrag(self, event);
    IViewInputSink* sink = DETAIL::sinkOf(self);
    if (!sink) {
        callSuper(self, cmd, event);
        return;
    }
    ZV::GP::Point const position = positionOf(self, event);
    u32 const modifiers = modifiersFromCocoaFlags(event->modifierFlags);
    // In relative mode a relative move carrying the last hardware delta is sent first; the
    // absolute event still follows, and only its result decides whether the superclass sees the
    // event.
    if (sink->isRelativeMouseMode()) {
        std::int32_t dx = 0, dy = 0;
        platform::coregraphics::CGGetLastMouseDelta(&dx, &dy);
        MouseEventData relative;
        relative.position = position;
        relative.modifiers = modifiers;
        relative.relativeX = dx;
        relative.relativeY = dy;
        sink->sendEvent(kEventMouseRelativeMove, &relative, false);
    }
    MouseEventData data;
    data.position = position;
    data.modifiers = modifiers;
    if (!sink->sendEvent(eventId, &data, false))
        callSuper(self, cmd, event);
}
void mouseMoved(id self, SEL cmd, NSEvent* event) { moveOrDrag(self, cmd, event, kEventMouseMove); }
void mouseDragged(id self, SEL cmd, NSEvent* event) { moveOrDrag(self, cmd, event, kEventMouseDrag); }

void enterOrLeave(id self, NSEvent* event, u32 eventId)
{
    IViewInputSink* sink = DETAIL::sinkOf(self);
    // A drag started here runs: the pointer's way over the views is the drag's.
    if (!sink || DragDropManager::isDragInProgress())
        return;
    MouseEventData data;
    data.position = positionOf(self, event);
    data.modifiers = modifiersFromCocoaFlags(event->modifierFlags);
    sink->sendEvent(eventId, &data, false);
}
void mouseEntered(id self, SEL, NSEvent* event) { enterOrLeave(self, event, kEventMouseEnter); }
void mouseExited(id self, SEL, NSEvent* event) { enterOrLeave(self, event, kEventMouseLeave); }

void scrollWheel(id self, SEL, NSEvent* event)
{
    IViewInputSink* sink = DETAIL::sinkOf(self);
    if (!sink)
        return;
    // Statics, so the sensitivities are read on the first wheel event and later changes are not
    // seen.
    static double const s_sensX = Lib::s_iCocoaScrollSensX;
    static double const s_sensY = Lib::s_iCocoaScrollSensY;
    double dx = event->deltaX, dy = event->deltaY;
    // Precise deltas are scaled by 0.0625, e.g. a scrollingDeltaY of 40 becomes 2.5.
    if (event->hasPreciseScrollingDeltas) {
        dx = event->scrollingDeltaX * 0.0625;
        dy = event->scrollingDeltaY * 0.0625;
    }
    // Each value is unit times sensitivity times delta, e.g. with a unit of 10, sensitivity 1 and
    // dy 2.5 it is 25.
    double const unit = MouseWheelEventData::getDeltaUnit();
    double const vx = unit * s_sensX * dx;
    double const vy = unit * s_sensY * dy;
    MouseWheelEventData data;
    data.position = positionOf(self, event);
    data.modifiers = modifiersFromCocoaFlags(event->modifierFlags);
    // Each axis is its own event, axis 0 for x and 1 for y; values within 1e-10 of zero send
    // nothing, and others are truncated toward zero, e.g. 2.9 sends 2.
    if (std::abs(vx) > 1e-10) {
        data.delta = static_cast<std::int32_t>(std::trunc(vx));
        data.axis = 0;
        sink->sendEvent(kEventMouseWheel, &data, false);
    }
    if (std::abs(vy) > 1e-10) {
        data.delta = static_cast<std::int32_t>(std::trunc(vy));
        data.axis = 1;
        sink->sendEvent(kEventMouseWheel, &data, false);
    }
}

void cursorUpdate(id self, SEL cmd, NSEvent* event)
{
    IViewInputSink* sink = DETAIL::sinkOf(self);
    // When the sink set the cursor the event stops here; otherwise the next responder gets it if
    // it implements cursorUpdate:.
    if (sink && sink->updateCursor())
        return;
    if (id next = send<id>(self, selector("nextResponder")); next && platform::objc::respondsTo(next, cmd))
        send(next, cmd, event);
}

// Global tracking: clicks in the program's other windows reach this view's window at (-1, -1).
NSEvent* interceptHandler(void* context, NSEvent* event)
{
    id view = static_cast<id>(context);
    // Events for this view's own window go on unchanged and reach it through normal dispatch.
    if (event->window == send<id>(view, selector("window")))
        return event;
    IViewInputSink* sink = DETAIL::sinkOf(view);
    // Returning nullptr drops the event, so with no sink, clicks in other windows are swallowed.
    if (!sink)
        return nullptr;
    ZV::GP::Point const outside{-1, -1};
    switch (event->type) {
    case NSEventTypeLeftMouseDown: handleMouseButtonEventWithPosition(sink, event, outside, kMouseButtonLeft); break;
    case NSEventTypeRightMouseDown: handleMouseButtonEventWithPosition(sink, event, outside, kMouseButtonRight); break;
    case NSEventTypeLeftMouseUp: handleRelease(sink, event, outside, kMouseButtonLeft); break;
    // The right release is sent directly, without the Control remap handleRelease applies.
    case NSEventTypeRightMouseUp: sendButton(sink, outside, modifiersFromCocoaFlags(event->modifierFlags), kMouseButtonRight, kMouseButtonUp); break;
    default: break; // the wheel of other windows is swallowed
    }
    return nullptr;
}

void setAlwaysInterceptMouse(id self, SEL, BOOL on)
{
    // Adding and removing both do nothing when already done: the monitor lives in the
    // pEventMonitor ivar, and null means none.
    auto* monitor = reinterpret_cast<NSEventMonitor*>(getIvarPtr(self, "pEventMonitor"));
    if (on && !monitor) {
        // The view is passed as the handler's context, so the monitor must be removed before the
        // view goes, which releaseViewState does.
        setIvarPtr(self, "pEventMonitor", reinterpret_cast<id>(NSEventAddLocalMonitor(kInterceptMask, &interceptHandler, self)));
    } else if (!on && monitor) {
        NSEventRemoveMonitor(monitor);
        setIvarPtr(self, "pEventMonitor", nullptr);
    }
}

BOOL answerYes(id, SEL) { return YES; }
BOOL acceptsFirstMouse(id, SEL, NSEvent*) { return YES; }
BOOL isOpaque(id self, SEL)
{
    IViewInputSink* sink = DETAIL::sinkOf(self);
    // Opaque only when a sink exists and draws without alpha blending.
    return sink && !sink->hasAlphaBlending() ? YES : NO;
}

} // namespace

namespace DETAIL {
// Walks the view's class and its superclasses, and the first class registered by addMethods gives
// the lookup, so a subclass of a registered class finds its parent's entry.
IViewInputSink* sinkOf(id view)
{
    if (!view)
        return nullptr;
    for (Class c = object_getClass(view); c; c = class_getSuperclass(c))
        for (auto const& [name, lookup] : s_sinkLookups)
            if (name == class_getName(c))
                return lookup(view);
    // A null view or no registered class in the chain gives no sink, and the handlers then fall
    // back or ignore the event.
    return nullptr;
}
} // namespace DETAIL

void ViewInput::addMethods(ZV::GP::OBJC::ClassFactory& f, SinkLookup sink)
{
    // A factory with no class name is not registered, so its views get no sink unless a superclass
    // was registered.
    if (char const* name = f.getClassName())
        s_sinkLookups.emplace_back(name, sink);
    // Holds the event monitor that setAlwaysInterceptMouse adds and removes.
    f.addMemberVar("pEventMonitor", sizeof(void*), 3, "^v");
    f.addMethod(selector("setAlwaysInterceptMouse:"), &setAlwaysInterceptMouse);
    f.addMethod(selector("wantsDefaultClipping"), &answerYes);
    f.addMethod(selector("acceptsFirstResponder"), &answerYes);
    f.addMethod(selector("becomeFirstResponder"), &answerYes);
    f.addMethod(selector("canBecomeKeyView"), &answerYes);
    f.addMethod(selector("acceptsFirstMouse:"), &acceptsFirstMouse);
    f.addMethod(selector("isOpaque"), &isOpaque);
    f.addMethod(selector("mouseDown:"), &mouseDown);
    f.addMethod(selector("rightMouseDown:"), &rightMouseDown);
    f.addMethod(selector("otherMouseDown:"), &otherMouseDown);
    f.addMethod(selector("mouseUp:"), &mouseUp);
    f.addMethod(selector("rightMouseUp:"), &rightMouseUp);
    f.addMethod(selector("otherMouseUp:"), &otherMouseUp);
    f.addMethod(selector("mouseMoved:"), &mouseMoved);
    f.addMethod(selector("mouseDragged:"), &mouseDragged);
    // Right and other drags share the handler, so all are sent as kEventMouseDrag.
    f.addMethod(selector("rightMouseDragged:"), &mouseDragged);
    f.addMethod(selector("otherMouseDragged:"), &mouseDragged);
    f.addMethod(selector("mouseEntered:"), &mouseEntered);
    f.addMethod(selector("mouseExited:"), &mouseExited);
    f.addMethod(selector("scrollWheel:"), &scrollWheel);
    f.addMethod(selector("cursorUpdate:"), &cursorUpdate);
    // Keyboard and text-input methods go on the same class.
    DETAIL::addKeyboardMethods(f);
}

void ViewInput::initViewState(id view)
{
    // Creates the text-input state now rather than on the first key.
    DETAIL::textInputState(view);
    // The empty rect relies on the visible-rectangle option in kTrackingOptions, which makes the
    // area follow the view's visible rect.
    NSViewAddTrackingArea(view, NSRect{}, kTrackingOptions, view);
}

void ViewInput::releaseViewState(id view)
{
    // The monitor is removed first, since its handler holds the view as context.
    if (auto* monitor = reinterpret_cast<NSEventMonitor*>(getIvarPtr(view, "pEventMonitor"))) {
        NSEventRemoveMonitor(monitor);
        setIvarPtr(view, "pEventMonitor", nullptr);
    }
    // Frees the state textInputState allocated; the null ivar makes any later call create a fresh
    // one.
    delete reinterpret_cast<DETAIL::TextInputState*>(getIvarPtr(view, "pTextInputState"));
    setIvarPtr(view, "pTextInputState", nullptr);
    // Clears the shared drag record's view so it no longer names this view; the copied event
    // stays.
    if (s_dragViewData.view == view)
        s_dragViewData.view = nil;
}

// Always succeeds, handing out the shared record itself rather than a copy; its view may be nil.
bool ViewInput::getDragViewData(DragViewData*& data)
{
    data = &s_dragViewData;
    return true;
}

} // namespace ZV::UIA::COCOA
