#pragma once
// The process-wide state of drag and drop: starts drags from this program as dragging sessions,
// routes the events of a drag over one of the program's windows (1300 request, 1301 drop, 1303
// leave) to the target that accepted it and to the observers, and reports the end of a drag
// started here (1304). In-process drags carry a DragDropData that the manager keeps alive while
// the drag runs; the pasteboard only carries its address, which the manager honours only while
// it is the data of the drag now running and its source window still exists.
// Main thread only; the state is not locked.

#include "ui/dnd/DragDropSupport.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace ZV::UIA {

class WindowBase;

class DragDropManager {
public:
    using DragImagePtr = std::shared_ptr<DragDropSupport::DragImage>;

    // Starting drags; the end comes later as 1304 to the receiver (when one is given) and a
    // call of `finished`. A drag that cannot start ends at once with 1304 and result 0, without
    // calling `finished`.
    static void DoDragAsync(ClipBoardFormat const& format, unsigned effects, DragImagePtr image, std::function<void()> finished);
    static void DoDragAsyncWithCallback(EventTarget* receiver, ClipBoardFormat const& format, unsigned effects, DragImagePtr image,
        std::function<void()> finished);
    static void DoDragAsync(std::shared_ptr<DragDropData> data, unsigned effects, WindowBase* sourceWindow, DragImagePtr image,
        std::function<void()> finished);
    static void DoDragAsyncWithCallback(EventTarget* receiver, std::shared_ptr<DragDropData> data, unsigned effects,
        WindowBase* sourceWindow, DragImagePtr image, std::function<void()> finished);

    // Called by the view.
    static bool handleDragRequestEvent(WindowBase* window, DragDropRequestEventData* request, EventTarget* target);
    static bool handleDragReceiveEvent(DragDropReceiveEventData* receive);
    static bool handleDragLeavedEvent(DragDropLeavedEventData* leave);
    static bool handleDragFinishedEvent(DragDropSupport::DropResult result);
    static void setDragInProgress(bool inProgress);
    static bool isDragInProgress() { return s_bIsDragInProgress; }

    // The id of a drag format: the same name gives the same id; new names get the application's
    // creator signature + 1, + 2, ...
    static unsigned registerFormat(char const* name);

    // The data of the in-process drag now running when the event's private format refers to it
    // and its source window still exists; null otherwise (no drag running, or a foreign, stale
    // or forged reference): the address is compared, never followed, before that.
    static DragDropData* getInternalData(DragEventData const& event);

private:
    // The platform half: starts the session for the dragging items of the format, turning the
    // drag-in-progress flag on just before (false, with nothing started, when there are no
    // items or no mouse event to start from); whether a window is one of the program's live windows; the native parent
    // reference that tells two windows apart.
    static bool beginSession(ClipBoardFormat const& format, unsigned effects, DragImagePtr const& image);
    static bool windowExists(WindowBase const* window);
    static void const* parentRefOf(WindowBase const* window);

    static EventTarget* s_pCurrentDragTarget;
    static EventTarget* s_pResultReceiver;
    static std::vector<EventTarget*> s_observerReceivers; // ordered, no duplicates
    static u32 s_eCurrentDropEffect;
    static bool s_bIsDragInProgress;
    static std::shared_ptr<DragDropData> s_internalData;
    static WindowBase* s_sourceWindow;
    static std::function<void()> s_finishedCallback;
};

} // namespace ZV::UIA
