#pragma once
// The receiver of numbered events. Senders call sendEvent; classes that route or filter
// override sendEvent, classes that react override onEvent. True means handled.

#include "ui/event/EventData.h"

namespace ZV::UIA {

namespace DETAIL {
class EventTimerSubscription;
}
// A subscription to the master tick (ui/timer/EventTimerManager.h); null when none.
using HEventTimer = DETAIL::EventTimerSubscription*;

class EventTarget {
public:
    virtual ~EventTarget() = default;
    virtual bool sendEvent(u32 id, EventData* data) { return onEvent(id, data); }
    virtual void sendObserverEvent(u32 id, EventData* data) { onObserverEvent(id, data); }
    virtual bool onEvent(u32 id, EventData* data) { return false; }
    virtual void onObserverEvent(u32 id, EventData* data) {}

    // Subscribes this target to timer events every `interval` ms (rounded to master ticks) at
    // the priority; null without an event timer manager. Main thread.
    HEventTimer setEventTimer(int interval, int priority);
    // Ends a subscription of this target; other targets' handles and null are ignored.
    void killEventTimer(HEventTimer handle);
};

// Timer event payload (event 2).
struct TimerEventData : EventData {
    HEventTimer timer = nullptr;
    u32 intervalMs = 0;
};

} // namespace ZV::UIA
