#pragma once
// Input of the run-time view ZVCocoaView: mouse buttons, moves, drags, entering and leaving,
// the wheel, global mouse tracking, keys, modifier changes and the text-input client methods.
// The methods are added to the view's class by its factory (addMethods), and reach the window
// through the view's input sink: the window implementation, found by the lookup the factory
// gives. Without a sink every method answers neutrally or passes the event on to the next
// responder. Main thread only.

#include "gp/objc/ClassFactory.h"
#include "platform/appkit/event/NSEvent.h"
#include "ui/event/MouseEventData.h"

namespace ZV::UIA::COCOA {

// What the view's input needs of its window implementation.
class IViewInputSink {
public:
    virtual ~IViewInputSink() = default;
    // The window's event path (toApp: unhandled events go on to the application).
    virtual bool sendEvent(u32 id, EventData* data, bool toApp) = 0;
    // The last button pressed (eMouseButton; 0 when none yet).
    virtual int getLastMouseButtonDown() const = 0;
    virtual void setLastMouseButtonDown(int button) = 0;
    virtual bool isRelativeMouseMode() const = 0;
    // Makes the cursor last set on the window the system cursor; false when none is set.
    virtual bool updateCursor() = 0;
    virtual bool hasAlphaBlending() const = 0;
};

class ViewInput {
public:
    using SinkLookup = IViewInputSink* (*)(id view);

    // Adds the instance variables (before registration) and the input methods to the class
    // under construction; `sink` finds a view's sink (null: none).
    static void addMethods(ZV::GP::OBJC::ClassFactory& factory, SinkLookup sink);
    // A new view: its text-input state and its tracking area (entered and exited, moves,
    // cursor updates, in the visible rectangle, also during drags).
    static void initViewState(id view);
    // The view is being deallocated: its event monitor and text-input state go.
    static void releaseViewState(id view);

    // The UI key code (with modifier bits) of a key event; `value` gets the key's value (the
    // scan value of special keys), `isControlKey` whether the key produces no text.
    static u32 convertKeyEventToUIA(platform::appkit::NSEvent const* event, u32* value, bool& isControlKey);
    static bool handleKeyDown(id view, platform::appkit::NSEvent* event);
    static bool handleKeyUp(id view, platform::appkit::NSEvent* event);

    // The record of the mouse event a drag may start from, shared by all views.
    struct DragViewData {
        id view = nil;
        platform::appkit::NSEvent event;
        double locationX = 0, locationY = 0;
        platform::appkit::NSUInteger sourceOperationMask = 0;
        std::int32_t allowedOperationCount = 0;
    };
    static bool getDragViewData(DragViewData*& data);
};

} // namespace ZV::UIA::COCOA
