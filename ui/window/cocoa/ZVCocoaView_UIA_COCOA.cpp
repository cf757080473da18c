/*
 * Builds a run-time NSView subclass that also acts as its window's delegate, and passes AppKit's
 * callbacks to the WindowImplBase whose pointer sits in the instance variable "pImpl". Each
 * callback looks that pointer up through implOf, so once detachImpl clears it the view answers
 * neutrally or does nothing. The input and dragging methods of ViewInput and ViewDragging join the
 * same class before it is registered. When registration fails, s_viewClass stays null and
 * createWithImplAndSize gives nil.
 */
#include "ui/window/cocoa/ZVCocoaView_UIA_COCOA.h"

#include "gp/objc/ClassFactory.h"
#include "ui/window/WindowEvents.h"
#include "ui/window/cocoa/WindowImplCocoa.h"
#include "ui/window/cocoa/ZVCocoaViewDragging_UIA_COCOA.h"

#include <algorithm>
#include <cmath>

namespace ZV::UIA::COCOA {

namespace {

using namespace platform::appkit;
using platform::objc::selector;
using platform::objc::send;
using platform::objc::sendSuper;

objc_class* s_viewClass = nullptr;

WindowImplBase* implOf(id self) { return reinterpret_cast<WindowImplBase*>(ZV::GP::OBJC::getIvarPtr(self, "pImpl")); }

// Gives false both when no implementation is attached and when the handler declines, so
// windowWillResize treats the two cases alike.
bool sendToWindow(id self, u32 eventId, EventData* data)
{
    WindowImplBase* impl = implOf(self);
    return impl && impl->sendEvent(eventId, data, false);
}

id notificationCenter() { return send<id>(platform::objc::getClass("NSNotificationCenter"), selector("defaultCenter")); }

id initWithImpl(id self, SEL, void* impl, NSSize const* size)
{
    // pImpl is set before the frame observers are added, so the first frame notification already
    // reaches the implementation; the layer is made opaque.
    self = sendSuper<id>(reinterpret_cast<Class>(s_viewClass), self, selector("initWithFrame:"), NSRect{{0, 0}, *size});
    if (self) {
        ZV::GP::OBJC::setIvarPtr(self, "pImpl", static_cast<id>(impl));
        ViewInput::initViewState(self);
        ViewDragging::registerDraggedTypes(self);
        // The observers watch only this view (object: self), and both bounds and frame changes go
        // to frameDidChanged:, which reports a resize.
        for (char const* name : {NSViewBoundsDidChangeNotification, NSViewFrameDidChangeNotification})
            send(notificationCenter(), selector("addObserver:selector:name:object:"), self, selector("frameDidChanged:"), name, self);
        send(self, selector("setWantsLayer:"), YES);
        send<CALayer*>(self, selector("layer"))->opaque = true;
    }
    return self;
}

void viewDealloc(id self, SEL cmd)
{
    // Observers go first so no notification reaches a view being torn down; the closed event is
    // sent here only if windowWillClose has not already detached the implementation.
    send(notificationCenter(), selector("removeObserver:"), self);
    ViewInput::releaseViewState(self);
    if (WindowImplBase* impl = implOf(self)) {
        EventData empty;
        impl->sendEvent(kEventWindowClosed, &empty, false);
        impl->onViewDestroyed();
    }
    sendSuper(reinterpret_cast<Class>(s_viewClass), self, cmd);
}

// Flipped, so y grows downward from the view's top left.
unsigned char isFlipped(id, SEL) { return 1; }

void drawRect(id self, SEL, NSRect dirty)
{
    WindowImplBase* impl = implOf(self);
    if (!impl)
        return;
    // The device context wraps the current CG context only for this paint and is detached
    // afterwards; a dirty rect at (10, 20) of 100 by 50 gives a paint event with x 10, y 20, width
    // 100, height 50, clipped to that rect.
    DeviceContextImpl* dc = impl->attachDCTo(currentCGContext());
    dc->setBackingScaleFactor(1.0f);
    platform::coregraphics::CGContextClipToRect(currentCGContext(), dirty);
    PaintEventData data;
    data.dc = dc;
    data.x = dirty.origin.x;
    data.y = dirty.origin.y;
    data.width = dirty.size.width;
    data.height = dirty.size.height;
    impl->sendEvent(kEventWindowPaint, &data, false);
    impl->detachDC();
}

void setFrameSize(id self, SEL cmd, NSSize size)
{
    // The superclass runs first so the resize handler sees the new frame.
    sendSuper(reinterpret_cast<Class>(s_viewClass), self, cmd, size);
    ResizedEventData zero;
    sendToWindow(self, kEventWindowResized, &zero);
}

void setFrameOrigin(id self, SEL cmd, NSPoint origin)
{
    sendSuper(reinterpret_cast<Class>(s_viewClass), self, cmd, origin);
    EventData empty;
    sendToWindow(self, kEventWindowMoved, &empty);
}

void frameDidChanged(id self, SEL, id)
{
    ResizedEventData zero;
    sendToWindow(self, kEventWindowResized, &zero);
}

// The backing scale stays 1.0: AppKit scales the painted view on high-resolution displays.
void viewDidChangeBackingProperties(id, SEL) {}

void viewDidMoveToWindow(id self, SEL)
{
    // Only reported when the view now has a window; removal (window nil) sends nothing.
    if (WindowImplBase* impl = implOf(self); impl && send<id>(self, selector("window")))
        impl->viewMovedToWindow();
}

// --- the window's delegate ---

unsigned char windowShouldClose(id self, SEL, id)
{
    // With no implementation the close is always allowed; otherwise the handler may clear the
    // answer, which starts true.
    if (!implOf(self))
        return 1;
    BoolEventData allow(true);
    sendToWindow(self, kEventWindowShouldClose, &allow);
    return allow.answer ? 1 : 0;
}

void windowWillClose(id self, SEL, id)
{
    // A close processed from inside this one must not run the body again.
    static int s_running = 0;
    // The counter is static, so the guard spans all views and any nesting depth.
    if (s_running > 0)
        return;
    ++s_running;
    if (WindowImplBase* impl = implOf(self)) {
        EventData empty;
        impl->sendEvent(kEventWindowClosed, &empty, false);
        // Detaching before onViewDestroyed makes the later dealloc find pImpl null and skip a
        // second closed event.
        View::detachImpl(self);
        impl->onViewDestroyed();
    }
    --s_running;
}

void simpleNotice(id self, u32 eventId)
{
    EventData empty;
    sendToWindow(self, eventId, &empty);
}
void windowDidBecomeMain(id self, SEL, id) { simpleNotice(self, kEventWindowBecameMain); }
void windowDidResignMain(id self, SEL, id) { simpleNotice(self, kEventWindowResignedMain); }
void windowDidBecomeKey(id self, SEL, id) { simpleNotice(self, kEventWindowBecameKey); }
void windowDidResignKey(id self, SEL, id)
{
    simpleNotice(self, kEventWindowResignedKey);
    // Losing key status is also reported as deactivation.
    simpleNotice(self, kEventWindowDeactivated);
}

NSSize windowWillResize(id self, SEL, id window, NSSize proposed)
{
    SizeLimitsEventData limits;
    if (!sendToWindow(self, kEventWindowSizeLimits, &limits))
        return proposed;
    // The proposed frame size becomes a content size, is clamped and converted back; content 250
    // by 100 with a minimum of 300 by 150 gives 300 by 150 and changed.
    NSRect const content = window ? send<NSRect>(window, selector("contentRectForFrameRect:"), NSRect{{0, 0}, proposed}) : NSRect{};
    int w = static_cast<int>(std::trunc(content.size.width));
    int h = static_cast<int>(std::trunc(content.size.height));
    bool changed = false;
    if (limits.flags & 1) {
        int const nw = std::max(w, limits.minWidth), nh = std::max(h, limits.minHeight);
        changed = nw != w || nh != h;
        w = nw;
        h = nh;
    }
    // The maximum is applied after the minimum, so it wins when the two conflict.
    if (limits.flags & 2) {
        if (w > limits.maxWidth) {
            w = limits.maxWidth;
            changed = true;
        }
        if (h > limits.maxHeight) {
            h = limits.maxHeight;
            changed = true;
        }
    }
    // Returning the proposed size untouched avoids the loss from truncating to whole pixels.
    if (!changed)
        return proposed;
    return send<NSRect>(window, selector("frameRectForContentRect:"), NSRect{{0, 0}, {static_cast<double>(w), static_cast<double>(h)}}).size;
}

struct Factory {
    ZV::GP::OBJC::ClassFactory factory{s_viewClass};
    Factory()
    {
        if (!factory.generateUniqueClass("ZVCocoaView", "NSView"))
            return;
        // Both hold raw pointers, not retained Objective-C references.
        factory.addMemberVar("pImpl", sizeof(void*), 3, "^v");
        factory.addMemberVar("pTextInputState", sizeof(void*), 3, "^v");
        factory.addMethod(selector("initWithImpl:andSize:"), &initWithImpl);
        factory.addMethod(selector("dealloc"), &viewDealloc);
        factory.addMethod(selector("isFlipped"), &isFlipped);
        factory.addMethod(selector("drawRect:"), &drawRect);
        factory.addMethod(selector("setFrameSize:"), &setFrameSize);
        factory.addMethod(selector("setFrameOrigin:"), &setFrameOrigin);
        factory.addMethod(selector("frameDidChanged:"), &frameDidChanged);
        factory.addMethod(selector("viewDidChangeBackingProperties"), &viewDidChangeBackingProperties);
        factory.addMethod(selector("viewDidMoveToWindow"), &viewDidMoveToWindow);
        factory.addMethod(selector("windowShouldClose:"), &windowShouldClose);
        factory.addMethod(selector("windowWillClose:"), &windowWillClose);
        factory.addMethod(selector("windowDidBecomeMain:"), &windowDidBecomeMain);
        factory.addMethod(selector("windowDidResignMain:"), &windowDidResignMain);
        factory.addMethod(selector("windowDidBecomeKey:"), &windowDidBecomeKey);
        factory.addMethod(selector("windowDidResignKey:"), &windowDidResignKey);
        factory.addMethod(selector("windowWillResize:toSize:"), &windowWillResize);
        // Input methods reach the implementation through the same pImpl lookup, so detaching
        // silences them too.
        ViewInput::addMethods(factory, [](id view) -> IViewInputSink* { return implOf(view); });
        ViewDragging::addMethods(factory);
        factory.doRegister();
    }
};
Factory s_factory;

} // namespace

id View::createWithImplAndSize(WindowImplBase* impl, NSSize const& size)
{
    if (!s_viewClass)
        return nullptr;
    // The result keeps the one reference from alloc and init, which the caller owns.
    id view = send<id>(reinterpret_cast<Class>(s_viewClass), selector("alloc"));
    return send<id>(view, selector("initWithImpl:andSize:"), static_cast<void*>(impl), &size);
}

// Only clears the pointer; the implementation is not told.
void View::detachImpl(id view) { ZV::GP::OBJC::setIvarPtr(view, "pImpl", nullptr); }

WindowImplBase* View::getImpl(id view) { return implOf(view); }

} // namespace ZV::UIA::COCOA
