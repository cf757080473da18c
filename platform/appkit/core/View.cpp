// NSView: the view tree, dirty areas and drawing.
#include "platform/appkit/core/Internal.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace platform::appkit::detail {

using coregraphics::CGRectIntersection;
using coregraphics::CGRectIsEmpty;
using coregraphics::CGRectUnion;
using objc::selector;
using objc::send;

namespace {

// Per-view state kept in `_impl`; it is created by `initWithFrame:` and deleted by `dealloc`.
struct ViewState {
    NSRect frame;
    NSUInteger autoresizingMask = 0;
    id superview = nil; // not retained
    std::vector<id> subviews; // retained
    id window = nil; // not retained
    bool hidden = false;
    std::unique_ptr<CALayer> layer; // while the view wants one
};

// Set by `registerViewMethods` and used for the `super` calls in init and dealloc.
Class s_viewClass = Nil;

ViewState* state(id view) { return impl<ViewState>(view); }

// Asks through a message, so subclasses that override `isFlipped` change every conversion and
// drawing step.
bool isFlipped(id view) { return send<BOOL>(view, selector("isFlipped")) != NO; }

void postFrameChanged(id view)
{
    id center = send<id>(objc::getClass("NSNotificationCenter"), selector("defaultCenter"));
    send(center, selector("postNotificationName:object:userInfo:"), NSViewFrameDidChangeNotification, view,
        static_cast<objc::UserInfo const*>(nullptr));
}

id viewInitWithFrame(id self, SEL, NSRect frame)
{
    self = objc::sendSuper<id>(s_viewClass, self, selector("init"));
    if (self) {
        auto* s = new ViewState;
        s->frame = frame;
        setImpl(self, s);
    }
    return self;
}

// Goes through `initWithFrame:` by message, so a subclass override of it still runs for plain
// `init`.
id viewInit(id self, SEL) { return send<id>(self, selector("initWithFrame:"), NSRect{}); }

void viewDealloc(id self, SEL cmd)
{
    // Tracking areas are dropped first. Each child's back pointer is cleared before its release,
    // so a child that outlives this view never points at freed state.
    if (ViewState* s = state(self)) {
        forgetTrackingAreas(self);
        for (id child : s->subviews) {
            state(child)->superview = nil;
            send(child, selector("release"));
        }
        delete s;
        setImpl(self, nullptr);
    }
    objc::sendSuper(s_viewClass, self, cmd);
}

NSRect viewFrame(id self, SEL) { return state(self) ? state(self)->frame : NSRect{}; }
NSRect viewBounds(id self, SEL) { return state(self) ? NSRect{{0, 0}, state(self)->frame.size} : NSRect{}; }

// Cocoa's setFrame: goes through setFrameOrigin: and setFrameSize:, which subclasses override.
void viewSetFrame(id self, SEL, NSRect frame)
{
    if (!state(self))
        return;
    send(self, selector("setFrameOrigin:"), frame.origin);
    send(self, selector("setFrameSize:"), frame.size);
}

void viewSetFrameOrigin(id self, SEL, NSPoint origin)
{
    ViewState* s = state(self);
    if (!s || (s->frame.origin.x == origin.x && s->frame.origin.y == origin.y))
        return;
    // The old area is marked dirty before the move so the uncovered part is redrawn;
    // `setNeedsDisplay:` then marks the new place.
    if (s->window)
        windowMarkDirty(s->window, viewRectInWindow(self, NSRect{{0, 0}, s->frame.size}));
    s->frame.origin = origin;
    send(self, selector("setNeedsDisplay:"), YES);
    postFrameChanged(self);
}

void viewSetFrameSize(id self, SEL, NSSize size)
{
    ViewState* s = state(self);
    if (!s || (s->frame.size.width == size.width && s->frame.size.height == size.height))
        return;
    // Going from 100×50 to 120×40 gives dw = 20 and dh = −10, which `resizeSubviews` passes to the
    // sizable children.
    CGFloat const dw = size.width - s->frame.size.width;
    CGFloat const dh = size.height - s->frame.size.height;
    s->frame.size = size;
    resizeSubviews(self, dw, dh);
    send(self, selector("setNeedsDisplay:"), YES);
    postFrameChanged(self);
}

void viewSetWantsLayer(id self, SEL, BOOL wants)
{
    ViewState* s = state(self);
    if (!s)
        return;
    if (!wants)
        s->layer.reset();
    else if (!s->layer)
        s->layer = std::make_unique<CALayer>();
}
BOOL viewWantsLayer(id self, SEL) { return state(self) && state(self)->layer ? YES : NO; }
CALayer* viewLayer(id self, SEL) { return state(self) ? state(self)->layer.get() : nullptr; }

void viewSetAutoresizingMask(id self, SEL, NSUInteger mask)
{
    if (ViewState* s = state(self))
        s->autoresizingMask = mask;
}
NSUInteger viewAutoresizingMask(id self, SEL) { return state(self) ? state(self)->autoresizingMask : 0; }

void viewAddSubview(id self, SEL, id child)
{
    ViewState* s = state(self);
    ViewState* c = state(child);
    // Adding a view to its current parent does nothing.
    if (!s || !c || c->superview == self)
        return;
    // Retained before `removeFromSuperview`, which releases. Without this order, a child owned
    // only by its old parent would be freed mid-move.
    send(child, selector("retain"));
    if (c->superview)
        send(child, selector("removeFromSuperview"));
    c->superview = self;
    s->subviews.push_back(child);
    // Hands the parent's window down the whole new subtree.
    viewSetWindow(child, s->window);
    send(child, selector("setNeedsDisplay:"), YES);
}

void viewRemoveFromSuperview(id self, SEL)
{
    ViewState* c = state(self);
    if (!c || !c->superview)
        return;
    id parent = c->superview;
    // The dirty area is computed while the view is still in the tree, because `viewRectInWindow`
    // walks the superview chain.
    if (c->window)
        windowMarkDirty(c->window, viewRectInWindow(self, NSRect{{0, 0}, c->frame.size}));
    std::erase(state(parent)->subviews, self);
    c->superview = nil;
    viewSetWindow(self, nil);
    // Released last, since this may deallocate `self`.
    send(self, selector("release"));
}

id viewSuperview(id self, SEL) { return state(self) ? state(self)->superview : nil; }
id viewWindow(id self, SEL) { return state(self) ? state(self)->window : nil; }
BOOL viewIsHidden(id self, SEL) { return state(self) && state(self)->hidden ? YES : NO; }
void viewSetHidden(id self, SEL, BOOL hidden)
{
    // Only a real change marks the area dirty; hiding and showing both mark it.
    if (ViewState* s = state(self); s && s->hidden != (hidden != NO)) {
        s->hidden = hidden != NO;
        if (s->window)
            windowMarkDirty(s->window, viewRectInWindow(self, NSRect{{0, 0}, s->frame.size}));
    }
}

void viewSetNeedsDisplayInRect(id self, SEL, NSRect rect)
{
    ViewState* s = state(self);
    if (s && s->window)
        windowMarkDirty(s->window, viewRectInWindow(self, rect));
}

void viewSetNeedsDisplay(id self, SEL, BOOL flag)
{
    if (flag && state(self))
        viewSetNeedsDisplayInRect(self, nullptr, NSRect{{0, 0}, state(self)->frame.size});
}

BOOL viewIsFlipped(id, SEL) { return NO; }
void viewDrawRect(id, SEL, NSRect) {}
void viewDidMoveToWindow(id, SEL) {}
id viewInputContext(id, SEL) { return nil; }

NSRect viewConvertRectToView(id self, SEL, NSRect rect, id other)
{
    // With a nil `other`, the result stays in window coordinates.
    NSRect r = viewRectInWindow(self, rect);
    if (!other)
        return r;
    // From window coordinates into the other view's own.
    NSRect const otherInWindow = viewRectInWindow(other, NSRect{{0, 0}, state(other)->frame.size});
    r.origin.x -= otherInWindow.origin.x;
    r.origin.y -= otherInWindow.origin.y;
    // For a flipped target 100 high, a rectangle at y 10 with height 20 becomes y 70.
    if (isFlipped(other))
        r.origin.y = otherInWindow.size.height - r.origin.y - r.size.height;
    return r;
}

} // namespace

std::vector<id> viewSubviews(id view) { return state(view) ? state(view)->subviews : std::vector<id>{}; }

// Climbs toward the root. At each level it mirrors y if that view is flipped, then adds the view's
// frame origin. The root view's origin is skipped, since it is taken to sit at the window's
// origin. The chain's views must all have state.
NSRect viewRectInWindow(id view, NSRect rect)
{
    for (id v = view; v; v = state(v)->superview) {
        ViewState* s = state(v);
        if (isFlipped(v))
            rect.origin.y = s->frame.size.height - rect.origin.y - rect.size.height;
        if (!s->superview)
            break; // the content view sits at the window's origin
        rect.origin.x += s->frame.origin.x;
        rect.origin.y += s->frame.origin.y;
    }
    return rect;
}

void viewSetWindow(id view, id window)
{
    ViewState* s = state(view);
    if (!s)
        return;
    // Children are updated and notified before this view. `viewDidMoveToWindow` is sent only where
    // the window actually changed.
    bool const changed = s->window != window;
    s->window = window;
    for (id child : s->subviews)
        viewSetWindow(child, window);
    if (changed)
        send(view, selector("viewDidMoveToWindow"));
}

void resizeSubviews(id view, CGFloat dw, CGFloat dh)
{
    // Iterates over a copy because `setFrameSize:` overrides may alter the subview list.
    for (id child : std::vector<id>(state(view)->subviews)) {
        ViewState* c = state(child);
        NSRect f = c->frame;
        // Only the width and height flags are applied; a child's origin is never moved here.
        if (c->autoresizingMask & NSViewWidthSizable)
            f.size.width += dw;
        if (c->autoresizingMask & NSViewHeightSizable)
            f.size.height += dh;
        if (f.size.width != c->frame.size.width || f.size.height != c->frame.size.height)
            send(child, selector("setFrameSize:"), f.size);
    }
}

void drawViewTree(id view, coregraphics::CGContextRef ctx, NSRect area, CGFloat windowHeight)
{
    ViewState* s = state(view);
    // A hidden view hides its whole subtree.
    if (!s || s->hidden)
        return;
    NSRect const bounds{{0, 0}, s->frame.size};
    NSRect const inWindow = viewRectInWindow(view, bounds);
    // Only the part of the view inside the dirty area is drawn, and children are clipped to that
    // same part, so anything outside their parent never draws.
    NSRect const part = CGRectIntersection(inWindow, area);
    if (!CGRectIsEmpty(part)) {
        // Device space of the backing store is the window's space (y up); a flipped view's
        // user space runs down from its top edge.
        coregraphics::CGContextSaveGState(ctx);
        coregraphics::CGContextTranslateCTM(ctx, inWindow.origin.x, inWindow.origin.y);
        // The dirty part moved into the view's own coordinates, which the translated CTM now
        // matches.
        NSRect local{{part.origin.x - inWindow.origin.x, part.origin.y - inWindow.origin.y}, part.size};
        if (isFlipped(view)) {
            coregraphics::CGContextTranslateCTM(ctx, 0, inWindow.size.height);
            coregraphics::CGContextScaleCTM(ctx, 1, -1);
            // Mirrors the rectangle to match the flipped CTM, so `drawRect:` gets it in the view's
            // flipped space.
            local.origin.y = inWindow.size.height - local.origin.y - local.size.height;
        }
        coregraphics::CGContextClipToRect(ctx, local);
        send(view, selector("drawRect:"), local);
        coregraphics::CGContextRestoreGState(ctx);
        // Children draw after their parent, over it, in back-to-front order. The list is copied so
        // drawing code may change it.
        for (id child : std::vector<id>(s->subviews))
            drawViewTree(child, ctx, part, windowHeight);
    }
}

// Must run before any view is created, since init and dealloc rely on `s_viewClass`.
void registerViewMethods()
{
    s_viewClass = classNamed("NSView");
    Class c = s_viewClass;
    objc::addMethod(c, selector("initWithFrame:"), &viewInitWithFrame);
    objc::addMethod(c, selector("init"), &viewInit);
    objc::addMethod(c, selector("dealloc"), &viewDealloc);
    objc::addMethod(c, selector("frame"), &viewFrame);
    objc::addMethod(c, selector("bounds"), &viewBounds);
    objc::addMethod(c, selector("setFrame:"), &viewSetFrame);
    objc::addMethod(c, selector("setFrameSize:"), &viewSetFrameSize);
    objc::addMethod(c, selector("setFrameOrigin:"), &viewSetFrameOrigin);
    objc::addMethod(c, selector("setAutoresizingMask:"), &viewSetAutoresizingMask);
    objc::addMethod(c, selector("autoresizingMask"), &viewAutoresizingMask);
    objc::addMethod(c, selector("setWantsLayer:"), &viewSetWantsLayer);
    objc::addMethod(c, selector("wantsLayer"), &viewWantsLayer);
    objc::addMethod(c, selector("layer"), &viewLayer);
    objc::addMethod(c, selector("addSubview:"), &viewAddSubview);
    objc::addMethod(c, selector("removeFromSuperview"), &viewRemoveFromSuperview);
    objc::addMethod(c, selector("superview"), &viewSuperview);
    objc::addMethod(c, selector("window"), &viewWindow);
    objc::addMethod(c, selector("isHidden"), &viewIsHidden);
    objc::addMethod(c, selector("setHidden:"), &viewSetHidden);
    objc::addMethod(c, selector("setNeedsDisplay:"), &viewSetNeedsDisplay);
    objc::addMethod(c, selector("setNeedsDisplayInRect:"), &viewSetNeedsDisplayInRect);
    objc::addMethod(c, selector("isFlipped"), &viewIsFlipped);
    objc::addMethod(c, selector("drawRect:"), &viewDrawRect);
    objc::addMethod(c, selector("viewDidMoveToWindow"), &viewDidMoveToWindow);
    objc::addMethod(c, selector("inputContext"), &viewInputContext);
    objc::addMethod(c, selector("convertRect:toView:"), &viewConvertRectToView);
}

} // namespace platform::appkit::detail
