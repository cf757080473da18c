/*
 * Routes drag events to drop handlers: a request picks the first accepting handler, typed ones
 * first, and remembers it; the drop and the leave go only to that handler, and the leave forgets
 * it. Observer leave events go to every leave observer.
 */
#include "zwl/widget/DragDropEventTarget.h"

#include "ui/dnd/DragDropDelegate.h"

namespace ZV::ZWL {

bool DragDropEventTarget::onEvent(UIA::u32 id, UIA::EventData* data)
{
    switch (id) {
    case UIA::kEventDragRequest:
        // A null payload refuses the request without touching the current handler.
        return data && dispatchRequest(*static_cast<UIA::DragDropRequestEventData*>(data));
    case UIA::kEventDragReceive:
        if (!m_currentHandler || !m_currentHandler->receive || !data)
            return false;
        return m_currentHandler->receive(*static_cast<UIA::DragDropReceiveEventData*>(data));
    case UIA::kEventDragLeave:
        if (!m_currentHandler)
            return false;
        if (m_currentHandler->leave)
            m_currentHandler->leave();
        // Cleared so that a second leave returns false and later drops are refused until a new
        // request is accepted.
        m_currentHandler = nullptr;
        return true;
    default:
        return UIA::EventTarget::onEvent(id, data);
    }
}

void DragDropEventTarget::onObserverEvent(UIA::u32 id, UIA::EventData* data)
{
    if (id != UIA::kEventDragLeave) {
        UIA::EventTarget::onObserverEvent(id, data);
        return;
    }
    for (auto const& observer : m_leaveObservers)
        if (observer->leave)
            observer->leave();
}

bool DragDropEventTarget::dispatchRequest(UIA::DragDropRequestEventData& request)
{
    // Cleared first, so a refused request leaves no handler behind from an earlier drag.
    m_currentHandler = nullptr;
    if (!m_typedHandlers.empty()) {
        if (UIA::DragDropData* internal = UIA::DNDDelegate::getInternalDragDropData(request)) {
            for (auto const& handler : m_typedHandlers) {
                if (handler->typeId == internal->getFormatId() && handler->typedRequest(request, *internal)) {
                    m_currentHandler = handler.get();
                    return true;
                }
            }
        }
    }
    for (auto const& handler : m_requestHandlers) {
        if (handler->request(request)) {
            m_currentHandler = handler.get();
            return true;
        }
    }
    return false;
}

} // namespace ZV::ZWL
