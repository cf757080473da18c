#pragma once
// The drop-target side of a widget: answers the system's drag requests (1300), drops (1301) and
// leaves (1303) with the drop handlers registered on it. Without handlers every request is
// refused.

#include "ui/dnd/DragDropSupport.h"
#include "ui/event/EventTarget.h"

#include <functional>
#include <memory>
#include <vector>

namespace ZV::ZWL {

// One way of accepting drops. Plain handlers decide with `request`; typed handlers are tied to
// the format id of the program's own drag data and decide with `typedRequest`. Asking a handler
// whose deciding function is empty throws std::bad_function_call.
struct DropHandler {
    std::function<void()> leave;
    std::function<bool(UIA::DragDropRequestEventData&)> request;
    std::function<bool(UIA::DragDropRequestEventData&, UIA::DragDropData&)> typedRequest;
    std::function<bool(UIA::DragDropReceiveEventData&)> receive;
    UIA::u32 typeId = 0;
};

class DragDropEventTarget : public UIA::EventTarget {
public:
    using HandlerList = std::vector<std::shared_ptr<DropHandler>>;

    DragDropEventTarget() = default;
    ~DragDropEventTarget() override = default;

    bool onEvent(UIA::u32 id, UIA::EventData* data) override;
    void onObserverEvent(UIA::u32 id, UIA::EventData* data) override;

    HandlerList& requestHandlers() { return m_requestHandlers; }
    HandlerList& typedHandlers() { return m_typedHandlers; }
    HandlerList& leaveObservers() { return m_leaveObservers; }
    DropHandler const* getCurrentHandler() const { return m_currentHandler; }

private:
    bool dispatchRequest(UIA::DragDropRequestEventData& request);

    HandlerList m_requestHandlers;
    HandlerList m_typedHandlers;
    HandlerList m_leaveObservers;
    DropHandler* m_currentHandler = nullptr; // the handler that accepted the running drag
};

} // namespace ZV::ZWL
