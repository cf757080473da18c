/*
 * Keeps the process-wide drag state in static members and moves it through a drag's life. The
 * DoDragAsync variants store the result receiver and the finished callback, and for in-process
 * drags the shared data and source window, then ask the platform half to begin a session. While a
 * drag is over the program's windows, each request picks the current target and effect and grows a
 * sorted observer list. A drop or leave goes to that target and the observers, then clears both.
 * handleDragFinishedEvent reports the outcome to the receiver, and setDragInProgress(false) runs
 * the stored callback once and lets the in-process data go.
 */
#include "ui/dnd/DragDropManager.h"

#include "gp/app/Application.h"
#include "ui/dnd/ExchangeData.h"
#include "ui/event/EventTarget.h"

#include <algorithm>

namespace ZV::UIA {

// Chosen by the last handled request; a drop or leave goes to it, and a later request that picks
// another target sends this one a leave.
EventTarget* DragDropManager::s_pCurrentDragTarget = nullptr;
// Gets 1304 when a drag started here ends; null when the drag was started without a receiver.
EventTarget* DragDropManager::s_pResultReceiver = nullptr;
// Kept sorted by address with no duplicates through addObservers; cleared after every drop, leave
// or finish.
std::vector<EventTarget*> DragDropManager::s_observerReceivers;
// The current target's answer with the observer flag masked off; 0 means a drop sends no 1301.
u32 DragDropManager::s_eCurrentDropEffect = 0;
// getInternalData honours a pasteboard reference only while this is true.
bool DragDropManager::s_bIsDragInProgress = false;
// Keeps the in-process data alive until setDragInProgress(false); its address is what the
// pasteboard carries.
std::shared_ptr<DragDropData> DragDropManager::s_internalData;
WindowBase* DragDropManager::s_sourceWindow = nullptr;
// Called once when the drag ends, and replaced without a call by the next DoDragAsync.
std::function<void()> DragDropManager::s_finishedCallback;

namespace {

// Each target is inserted at its lower bound unless it is already there, which keeps the set
// sorted, so {o, o} adds o once.
void addObservers(std::vector<EventTarget*>& set, std::vector<EventTarget*> const& more)
{
    for (EventTarget* target : more) {
        auto const it = std::lower_bound(set.begin(), set.end(), target);
        if (it == set.end() || *it != target)
            set.insert(it, target);
    }
}

// Observers get the event in the set's order; the set may not change meanwhile.
void tellObservers(std::vector<EventTarget*> const& observers, u32 id, EventData* data)
{
    // Walks a copy, so observers added or cleared while the event is being delivered do not change
    // who gets it this round.
    for (EventTarget* observer : std::vector<EventTarget*>(observers))
        observer->sendObserverEvent(id, data);
}

} // namespace

// Function-local statics keep the name table across calls; the lookup comes first so a repeated
// name returns its old id.
unsigned DragDropManager::registerFormat(char const* name)
{
    static std::map<std::string, unsigned> s_Identifiers;
    static unsigned s_Counter = 0;
    if (auto it = s_Identifiers.find(name); it != s_Identifiers.end())
        return it->second;
    // The counter is seeded from the signature only when the first name arrives: signature S gives
    // S + 1, then S + 2 for the next new name.
    if (s_Identifiers.empty())
        s_Counter = GP::Application::s_appSignature.value;
    ++s_Counter;
    s_Identifiers.emplace(name, s_Counter);
    return s_Counter;
}

void DragDropManager::DoDragAsync(ClipBoardFormat const& format, unsigned effects, DragImagePtr image, std::function<void()> finished)
{
    DoDragAsyncWithCallback(nullptr, format, effects, std::move(image), std::move(finished));
}

void DragDropManager::DoDragAsyncWithCallback(EventTarget* receiver, ClipBoardFormat const& format, unsigned effects,
    DragImagePtr image, std::function<void()> finished)
{
    // Stored before the session starts, because a failed start reports at once through
    // handleDragFinishedEvent, which needs the receiver; the callback is kept but not called then.
    s_pResultReceiver = receiver;
    s_finishedCallback = std::move(finished);
    // beginSession returns false having started nothing; the drag then ends at once with
    // kDropResultFailed, sent to the receiver if there is one.
    if (!beginSession(format, effects, image))
        handleDragFinishedEvent(DragDropSupport::kDropResultFailed);
}

void DragDropManager::DoDragAsync(std::shared_ptr<DragDropData> data, unsigned effects, WindowBase* sourceWindow, DragImagePtr image,
    std::function<void()> finished)
{
    DoDragAsyncWithCallback(nullptr, std::move(data), effects, sourceWindow, std::move(image), std::move(finished));
}

void DragDropManager::DoDragAsyncWithCallback(EventTarget* receiver, std::shared_ptr<DragDropData> data, unsigned effects,
    WindowBase* sourceWindow, DragImagePtr image, std::function<void()> finished)
{
    // The shared pointer moves into the static so the data outlives this call; only its address
    // and the source window go into the format.
    s_internalData = std::move(data);
    s_sourceWindow = sourceWindow;
    InternalClipBoardFormat const format(s_internalData.get(), sourceWindow);
    DoDragAsyncWithCallback(receiver, format, effects, std::move(image), std::move(finished));
}

DragDropData* DragDropManager::getInternalData(DragEventData const& event)
{
    // With no event data, no kept data or no running drag, the answer is null before the
    // pasteboard is read.
    if (!event.data || !s_internalData || !s_bIsDragInProgress)
        return nullptr;
    InternalClipBoardFormat format;
    // Fills format from the event's pasteboard; without the private format there is nothing to
    // compare.
    if (!event.data->getFormat(format))
        return nullptr;
    // The words are only addresses: they count when they are exactly the running drag's.
    if (format.getData() != s_internalData.get() || format.getWindow() != s_sourceWindow)
        return nullptr;
    // A source window that is no longer among the program's windows voids the reference even when
    // the address matches.
    if (s_sourceWindow && !windowExists(s_sourceWindow))
        return nullptr;
    return s_internalData.get();
}

bool DragDropManager::handleDragRequestEvent(WindowBase* window, DragDropRequestEventData* request, EventTarget* target)
{
    // The old target is kept so it can get a leave once the new choice is known; target and effect
    // are reset so an unhandled request leaves no target.
    EventTarget* const previous = s_pCurrentDragTarget;
    s_pCurrentDragTarget = nullptr;
    s_eCurrentDropEffect = 0;

    bool result = false;
    bool refused = false;
    if (request->data) {
        InternalClipBoardFormat format;
        // Only private data that names a window triggers the family check; a null window in the
        // format skips it.
        if (request->data->getFormat(format) && format.getWindow()) {
            // In-process data is accepted only over the window family it came from. A reference
            // that is not the running drag's (stale, or written by nobody here) is refused
            // without touching the window it names.
            WindowBase* const source = getInternalData(*request) ? s_sourceWindow : nullptr;
            // Refused when the reference is not the running drag's, or when source and this window
            // have different native parent refs; a refused request reaches neither the target nor
            // the observers.
            refused = !source || parentRefOf(source) != parentRefOf(window);
        }
    }
    if (!refused) {
        // Observers hear the request whether or not the target handled it. Observers named in this
        // request are added only at the end, so they start hearing from the next request.
        bool const handled = target && target->sendEvent(kEventDragRequest, request);
        tellObservers(s_observerReceivers, kEventDragRequest, request);
        if (handled) {
            result = true;
            if (request->dropTarget) {
                s_pCurrentDragTarget = request->dropTarget;
                // The flag is stripped: an answer of 2 | flag stores effect 2.
                s_eCurrentDropEffect = request->answerEffect & ~DragDropRequestEventData::kObserverFlag;
            } else if (request->answerEffect == DragDropRequestEventData::kObserverFlag && !request->observers.empty()) {
                s_pCurrentDragTarget = request->observers.front();
                s_eCurrentDropEffect = 0;
            }
        }
    }
    // The old target gets a leave only when the new choice differs, which includes no target being
    // chosen at all.
    if (previous && previous != s_pCurrentDragTarget) {
        DragDropLeavedEventData leave;
        previous->sendEvent(kEventDragLeave, &leave);
    }
    // Added even when the request was refused or not handled.
    addObservers(s_observerReceivers, request->observers);
    return result;
}

bool DragDropManager::handleDragReceiveEvent(DragDropReceiveEventData* receive)
{
    // Taken and cleared up front; with no target nothing is sent and the observer list is left as
    // it was.
    EventTarget* const target = s_pCurrentDragTarget;
    s_pCurrentDragTarget = nullptr;
    if (!target)
        return false;
    bool result = false;
    // Written into the event first, so the target sees the effect it answered with.
    receive->dropEffect = s_eCurrentDropEffect;
    // Effect 0 skips the 1301 to target and observers but still sends the leave below.
    if (s_eCurrentDropEffect != 0) {
        result = target->sendEvent(kEventDragReceive, receive);
        tellObservers(s_observerReceivers, kEventDragReceive, receive);
    }
    DragDropLeavedEventData leave;
    target->sendEvent(kEventDragLeave, &leave);
    tellObservers(s_observerReceivers, kEventDragLeave, &leave);
    // The visit is over: effect and observers are reset so the next request starts fresh.
    s_eCurrentDropEffect = 0;
    s_observerReceivers.clear();
    return result;
}

bool DragDropManager::handleDragLeavedEvent(DragDropLeavedEventData* leave)
{
    EventTarget* const target = s_pCurrentDragTarget;
    s_pCurrentDragTarget = nullptr;
    s_eCurrentDropEffect = 0;
    // A second call finds no target and an empty observer list, so it sends nothing and returns
    // false.
    bool const result = target && target->sendEvent(kEventDragLeave, leave);
    tellObservers(s_observerReceivers, kEventDragLeave, leave);
    s_observerReceivers.clear();
    return result;
}

bool DragDropManager::handleDragFinishedEvent(DragDropSupport::DropResult result)
{
    // Without a receiver there is no 1304 and no observer event, but receiver and observers are
    // still cleared.
    EventTarget* const receiver = s_pResultReceiver;
    bool answer = false;
    if (receiver) {
        DragDropFinishedEventData finished;
        finished.result = result;
        answer = receiver->sendEvent(kEventDragFinished, &finished);
        tellObservers(s_observerReceivers, kEventDragFinished, &finished);
    }
    s_pResultReceiver = nullptr;
    s_observerReceivers.clear();
    return answer;
}

void DragDropManager::setDragInProgress(bool inProgress)
{
    // Turning on only records the flag; turning off ends the drag's local state below.
    s_bIsDragInProgress = inProgress;
    if (inProgress)
        return;
    if (s_finishedCallback) {
        // Moved out and emptied before the call, so a callback that calls setDragInProgress(false)
        // again does not run itself twice.
        auto callback = std::move(s_finishedCallback);
        s_finishedCallback = nullptr;
        callback();
    }
    // With the data dropped, later getInternalData calls return null even for its old address.
    s_internalData.reset();
    s_sourceWindow = nullptr;
}

} // namespace ZV::UIA
