/*
 * Drag and drop inside the application. NSViewBeginDraggingSession writes the items to the drag
 * pasteboard, asks the source for its operation mask and installs a local event monitor. The
 * monitor passes each drag event to move, which finds the registered view under the pointer and
 * sends it entered, updated or exited messages. A button-up goes to end, which asks the target to
 * perform and tells the source the outcome. All of this lives in one process-wide DraggingState,
 * so only one session runs at a time; a wrapped NSView dealloc drops freed views from it.
 */
#include "platform/appkit/dragging/Dragging.h"

#include "platform/appkit/core/Internal.h"

#include <algorithm>
#include <map>
#include <memory>

namespace platform::appkit {

using objc::selector;
using objc::send;

struct DraggingState {
    std::map<id, std::vector<std::string>> destinations; // registered views, not retained
    std::unique_ptr<NSDraggingSession> session;
    id source = nil;
    NSUInteger mask = 0;
    NSEventMonitor* monitor = nullptr;
    id target = nil; // the destination under the pointer
    NSUInteger targetOperation = NSDragOperationNone;
    // One info object is reused for every message to destinations and passed to them by pointer.
    NSDraggingInfo info;

    void start(std::vector<NSDraggingItem> items)
    {
        session = std::make_unique<NSDraggingSession>();
        session->m_items = std::move(items);
    }

    static DraggingState& get()
    {
        static DraggingState s_state;
        return s_state;
    }

    // The event's location moved to screen coordinates by adding its window's frame origin.
    static NSPoint screenPoint(NSEvent const& event)
    {
        NSRect const frame = send<NSRect>(event.window, selector("frame"));
        return {frame.origin.x + event.locationInWindow.x, frame.origin.y + event.locationInWindow.y};
    }

    // Text of one plain-text type is readable as any other (the pasteboard converts it).
    bool accepts(std::vector<std::string> const& types) const
    {
        // True at the first offered type that conforms to any wanted one; false when the session
        // has no items.
        for (auto const& item : session->items())
            for (auto const& offered : item.item()->writableTypesForPasteboard())
                for (auto const& wanted : types)
                    if (UTTypeConformsTo(offered, wanted)
                        || (UTTypeConformsTo(offered, kUTTypePlainText) && UTTypeConformsTo(wanted, kUTTypePlainText)))
                        return true;
        return false;
    }

    // The registered view under the screen point, with the point in its window's coordinates;
    // the window of the event first, as it lies in front while its button is held.
    id destinationAt(NSPoint screen, id eventWindow, NSPoint& inWindow) const
    {
        id found = nil;
        for (auto const& [view, types] : destinations) {
            id const window = send<id>(view, selector("window"));
            if (!window || send<BOOL>(view, selector("isHidden")) || !accepts(types))
                continue;
            NSRect const frame = send<NSRect>(window, selector("frame"));
            NSPoint const p{screen.x - frame.origin.x, screen.y - frame.origin.y};
            NSRect const r = detail::viewRectInWindow(view, send<NSRect>(view, selector("bounds")));
            // Bounds are half-open, so a point on the right or top edge lies outside.
            if (p.x < r.origin.x || p.y < r.origin.y || p.x >= r.origin.x + r.size.width || p.y >= r.origin.y + r.size.height)
                continue;
            if (!send<BOOL>(window, selector("isVisible")))
                continue;
            // The first match is kept unless a later one lies in the event's window; among those,
            // the last wins.
            if (!found || window == eventWindow) {
                found = view;
                inWindow = p;
            }
        }
        return found;
    }

    void move(NSEvent const& event)
    {
        NSPoint inWindow{};
        id const view = destinationAt(screenPoint(event), event.window, inWindow);
        // Leaving the target, or passing straight onto another view, sends draggingExited: to the
        // old target first.
        if (view != target && target) {
            send(target, selector("draggingExited:"), &info);
            target = nil;
            targetOperation = NSDragOperationNone;
        }
        if (!view)
            return;
        info.m_location = inWindow;
        info.m_mask = mask;
        info.m_window = send<id>(view, selector("window"));
        char const* const message = view == target ? "draggingUpdated:" : "draggingEntered:";
        target = view;
        // The view's answer is limited to the source's mask: with a mask of copy and move, an
        // answer of copy and link leaves copy. A view without the message answers none.
        NSUInteger answer = objc::respondsTo(view, selector(message)) ? send<NSUInteger>(view, selector(message), &info) : 0;
        targetOperation = answer & mask;
    }

    void end(NSEvent const& event)
    {
        // The final position is processed first, so the drop lands where the button went up.
        move(event);
        NSUInteger operation = NSDragOperationNone;
        // A target offering an operation is asked to perform it, and the source is told that
        // operation only when it returns YES; a target offering none gets draggingExited:.
        if (target) {
            if (targetOperation != NSDragOperationNone && objc::respondsTo(target, selector("performDragOperation:"))
                && send<BOOL>(target, selector("performDragOperation:"), &info))
                operation = targetOperation;
            else if (targetOperation == NSDragOperationNone)
                send(target, selector("draggingExited:"), &info);
        }
        NSEventRemoveMonitor(monitor);
        monitor = nullptr;
        target = nil;
        targetOperation = NSDragOperationNone;
        // The source may start the next session from its end message.
        std::unique_ptr<NSDraggingSession> ended = std::move(session);
        id const from = source;
        source = nil;
        send(from, selector("draggingSession:endedAtPoint:operation:"), ended.get(), screenPoint(event), operation);
    }

    // Drag events are swallowed while a session runs; any button-up ends the session and still
    // reaches the window.
    static NSEvent* monitorHandler(void*, NSEvent* event)
    {
        DraggingState& s = get();
        if (!s.session)
            return event;
        switch (event->type) {
        case NSEventTypeLeftMouseDragged:
        case NSEventTypeRightMouseDragged:
        case NSEventTypeOtherMouseDragged:
            s.move(*event);
            return nullptr; // the session's, not the view's
        default:
            s.end(*event);
            return event; // the window still learns that the button went up
        }
    }
};

namespace {

// Destinations are forgotten when their view goes: NSView's dealloc is wrapped once.
IMP s_viewDealloc = nullptr;

void forgettingDealloc(id self, SEL cmd)
{
    DraggingState::get().destinations.erase(self);
    if (DraggingState::get().target == self)
        DraggingState::get().target = nil;
    // The saved implementation finishes the deallocation.
    reinterpret_cast<void (*)(id, SEL)>(reinterpret_cast<void (*)()>(s_viewDealloc))(self, cmd);
}

void wrapViewDealloc()
{
    if (s_viewDealloc)
        return;
    Class const view = objc::getClass("NSView");
    SEL const dealloc = selector("dealloc");
    // The inherited implementation, whichever class gives it.
    s_viewDealloc = class_getMethodImplementation(view, dealloc);
    // Adding succeeds when NSView only inherits dealloc; when it defines its own, replacing
    // returns that one to call instead.
    if (!objc::addMethod(view, dealloc, &forgettingDealloc))
        s_viewDealloc = objc::replaceMethod(view, dealloc, &forgettingDealloc);
}

} // namespace

// Returns null without a view or items, or while a session runs. The source's mask for the
// within-application context limits every operation; without that method it is none, so no drop
// can be performed.
NSDraggingSession* NSViewBeginDraggingSession(id view, std::vector<NSDraggingItem> items, NSEvent const&, id source)
{
    ensureAppKit();
    DraggingState& s = DraggingState::get();
    if (!view || items.empty() || s.session)
        return nullptr;
    NSPasteboard& pasteboard = NSPasteboard::dragPasteboard();
    pasteboard.clearContents();
    std::vector<std::shared_ptr<NSPasteboardWriting>> writers;
    for (auto const& item : items)
        writers.push_back(item.item());
    pasteboard.writeObjects(writers);
    s.start(std::move(items));
    s.source = source;
    s.mask = objc::respondsTo(source, selector("draggingSession:sourceOperationMaskForDraggingContext:"))
        ? send<NSUInteger>(source, selector("draggingSession:sourceOperationMaskForDraggingContext:"), s.session.get(),
            NSInteger(NSDraggingContextWithinApplication))
        : NSUInteger(NSDragOperationNone);
    unsigned long long const mask = NSEventMaskFromType(NSEventTypeLeftMouseDragged) | NSEventMaskFromType(NSEventTypeRightMouseDragged)
        | NSEventMaskFromType(NSEventTypeOtherMouseDragged) | NSEventMaskFromType(NSEventTypeLeftMouseUp)
        | NSEventMaskFromType(NSEventTypeRightMouseUp) | NSEventMaskFromType(NSEventTypeOtherMouseUp);
    s.monitor = NSEventAddLocalMonitor(mask, &DraggingState::monitorHandler, nullptr);
    return s.session.get();
}

// Registering again replaces a view's types; a null view is ignored, though the dealloc wrap still
// happens on the first call.
void NSViewRegisterForDraggedTypes(id view, std::vector<std::string> const& types)
{
    ensureAppKit();
    wrapViewDealloc();
    if (view)
        DraggingState::get().destinations[view] = types;
}

bool NSDraggingSessionRunning() { return DraggingState::get().session != nullptr; }

} // namespace platform::appkit
