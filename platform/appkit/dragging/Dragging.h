#pragma once
// Dragging sessions inside the program (NSDraggingSession, NSDraggingInfo and the source and
// destination messages). A session starts from a mouse event of a view and then follows the
// pointer: every drag of the held button moves it, and the view under the pointer that
// registered for one of the dragged types is its destination, which gets draggingEntered:,
// draggingUpdated: and draggingExited: (each with an NSDraggingInfo*); releasing the button over
// a destination that accepted an operation sends it performDragOperation:. The source view then
// gets draggingSession:endedAtPoint:operation: with the operation performed (none when nobody
// took the drop). While a session runs, the mouse drags are the session's; the release goes on
// to the window as usual. Drags between programs (XDND) are not offered.
//
// Messages (objc::send, argument and result types as written here):
//   destination  NSDragOperation draggingEntered:(NSDraggingInfo*), NSDragOperation
//                draggingUpdated:(NSDraggingInfo*), void draggingExited:(NSDraggingInfo*),
//                BOOL performDragOperation:(NSDraggingInfo*)
//   source       NSDragOperation draggingSession:sourceOperationMaskForDraggingContext:
//                (NSDraggingSession*, NSInteger), void draggingSession:endedAtPoint:operation:
//                (NSDraggingSession*, NSPoint screen point, NSDragOperation),
//                BOOL ignoreModifierKeysForDraggingSession:(NSDraggingSession*)
// The view that starts a session must stay alive until it ended. Main thread only.

#include "platform/appkit/core/AppKit.h"
#include "platform/appkit/dragging/DraggingItem.h"
#include "platform/appkit/event/NSEvent.h"

#include <string>
#include <vector>

namespace platform::appkit {

enum NSDragOperation : NSUInteger {
    NSDragOperationNone = 0,
    NSDragOperationCopy = 1,
    NSDragOperationLink = 2,
    NSDragOperationGeneric = 4,
    NSDragOperationPrivate = 8,
    NSDragOperationMove = 16,
    NSDragOperationDelete = 32,
};
enum NSDraggingContext : NSInteger { NSDraggingContextOutsideApplication = 0, NSDraggingContextWithinApplication = 1 };
enum NSDraggingFormation : NSInteger { NSDraggingFormationDefault = 0, NSDraggingFormationNone = 1 };

class NSDraggingSession {
public:
    void setDraggingFormation(NSInteger formation) { m_formation = formation; }
    NSInteger draggingFormation() const { return m_formation; }
    std::vector<NSDraggingItem> const& items() const { return m_items; }

private:
    friend struct DraggingState;
    NSInteger m_formation = NSDraggingFormationDefault;
    std::vector<NSDraggingItem> m_items;
};

// What a destination learns of the drag.
class NSDraggingInfo {
public:
    // The pointer in the destination window's coordinates.
    NSPoint draggingLocation() const { return m_location; }
    NSUInteger draggingSourceOperationMask() const { return m_mask; }
    NSPasteboard& draggingPasteboard() const { return NSPasteboard::dragPasteboard(); }
    id draggingDestinationWindow() const { return m_window; }

private:
    friend struct DraggingState;
    NSPoint m_location{};
    NSUInteger m_mask = 0;
    id m_window = nil;
};

// [view beginDraggingSessionWithItems:event:source:]: puts the items' writers on the drag
// pasteboard and follows the pointer from the next drag of the button on (the event is the one
// the drag starts from; the items' frames already hold its position). Null (nothing started) without items, without a
// view or while another session runs. The session lives until its end was reported.
NSDraggingSession* NSViewBeginDraggingSession(id view, std::vector<NSDraggingItem> items, NSEvent const& event, id source);

// [view registerForDraggedTypes:]: the view becomes a destination for drags of those types
// (conforming types count, and any plain-text type stands for every other, as the pasteboard
// converts text); it stays one until it is deallocated.
void NSViewRegisterForDraggedTypes(id view, std::vector<std::string> const& types);

// Whether a session runs now.
bool NSDraggingSessionRunning();

} // namespace platform::appkit
