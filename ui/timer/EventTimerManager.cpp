/*
 * Drives all UI timers from one master period. Subscriptions sit in a doubly linked list ordered
 * by descending priority; the bridge is installed when the list gains its first entry and
 * deinstalled when it empties. Each bridge tick calls notifySubscribers, which counts every
 * countdown down by the period and sends kEventTimer to the targets that are due. A subscription
 * killed from within its own callback is only marked, and is unlinked once the callback returns.
 * EventTarget reaches the manager through the process-wide singleton, so a timer set with no
 * manager returns null.
 */
#include "ui/timer/EventTimerManager.h"

namespace ZV::UIA {

EventTimerManager* gEventTimerManagerSingleton = nullptr;

using DETAIL::EventTimerSubscription;

void AbstractEventTimerManagerOsBridge::notifySubscribers() { m_manager.notifySubscribers(); }

EventTimerManager::EventTimerManager()
    : m_bridge(std::make_unique<EventTimerManagerMacosBridge>(*this))
{
    // A second manager (an application object made while another exists) neither takes over
    // the process's manager nor clears it when it goes.
    if (!getSingleton())
        setSingleton(this);
}

EventTimerManager::~EventTimerManager()
{
    if (m_first) {
        m_bridge->deinstall();
        while (EventTimerSubscription* s = m_first) {
            m_first = s->next;
            delete s;
        }
        m_last = nullptr;
    }
    if (getSingleton() == this)
        setSingleton(nullptr);
}

EventTimerManager* EventTimerManager::getSingleton() { return gEventTimerManagerSingleton; }
void EventTimerManager::setSingleton(EventTimerManager* manager) { gEventTimerManagerSingleton = manager; }

void EventTimerManager::setMasterTimerTimeout(std::uint32_t t)
{
    if (t != 0 && !m_first)
        m_masterTimeout = t;
}

// Expects t > 0, which the manager's period always is. Rounds to the nearest multiple of t, and
// never below t. With t = 40, 100 gives base 80 and remainder 20, which is not above 20, so the
// result is 80; 101 gives 120.
std::int32_t EventTimerManager::roundInterval(int interval, std::uint32_t t)
{
    int const period = static_cast<int>(t);
    if (interval <= period)
        return period;
    int const base = interval - interval % period;
    return interval - base > period / 2 ? base + period : base;
}

HEventTimer EventTimerManager::subscribe(EventTarget* target, int interval, int priority)
{
    auto* s = new EventTimerSubscription;
    s->interval = s->countdown = roundInterval(interval, m_masterTimeout);
    s->priority = priority;
    s->target = target;
    bool const wasEmpty = m_first == nullptr;
    // Before the first subscription of lower priority: equal priorities keep their order.
    EventTimerSubscription* before = m_first;
    while (before && before->priority >= priority)
        before = before->next;
    s->next = before;
    // When no lower-priority entry exists, the new one is appended after m_last. The two
    // assignments below pick the list's end pointer wherever a neighbour is missing.
    s->previous = before ? before->previous : m_last;
    (s->previous ? s->previous->next : m_first) = s;
    (before ? before->previous : m_last) = s;
    if (wasEmpty)
        m_bridge->install(std::chrono::milliseconds(m_masterTimeout));
    return s;
}

void EventTimerManager::unlink(EventTimerSubscription* s)
{
    (s->previous ? s->previous->next : m_first) = s->next;
    (s->next ? s->next->previous : m_last) = s->previous;
    delete s;
}

void EventTimerManager::unsubscribe(EventTarget* target, HEventTimer h)
{
    if (!h || h->target != target)
        return;
    // A subscription inside its own callback is only marked here. notifySubscribers unlinks it,
    // and deinstalls the bridge if the list is then empty, after the callback returns.
    if (h->callbackDepth == 0)
        unlink(h);
    else
        h->killed = true;
    if (!m_first)
        m_bridge->deinstall();
}

void EventTimerManager::notifySubscribers()
{
    int const t = static_cast<int>(m_masterTimeout);
    EventTimerSubscription* s = m_first;
    while (s) {
        ++s->callbackDepth;
        s->countdown -= t;
        if (s->countdown <= 0) {
            // With t = 40, a countdown of -25 is more than 20 ms overdue and is skipped.
            if (-2 * s->countdown > t) {
                // More than half a tick overdue: skip this event and catch up.
                s->countdown += s->interval;
                if (s->countdown == 0)
                    s->countdown = s->interval;
            } else {
                s->countdown = s->interval;
                TimerEventData data;
                data.timer = s;
                data.intervalMs = static_cast<u32>(s->interval);
                s->target->sendEvent(kEventTimer, &data);
            }
        }
        --s->callbackDepth;
        // Read after the callback, which may unlink other subscriptions, and before unlink, which
        // deletes s.
        EventTimerSubscription* next = s->next;
        if (s->killed && s->callbackDepth == 0) {
            unlink(s);
            if (!m_first)
                m_bridge->deinstall();
        }
        s = next;
    }
}

HEventTimer EventTarget::setEventTimer(int interval, int priority)
{
    EventTimerManager* manager = EventTimerManager::getSingleton();
    return manager ? manager->subscribe(this, interval, priority) : nullptr;
}

void EventTarget::killEventTimer(HEventTimer handle)
{
    if (EventTimerManager* manager = EventTimerManager::getSingleton())
        manager->unsubscribe(this, handle);
}

} // namespace ZV::UIA
