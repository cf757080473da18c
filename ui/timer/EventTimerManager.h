#pragma once
// The master timer: one platform tick every T ms (40 by default) from which every periodic
// activity of the user interface is derived. Subscriptions are kept ordered by priority; each
// tick sends due targets the timer event 2. Main thread only; no lock.

#include "platform/objc/Runtime.h"
#include "ui/event/EventTarget.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace ZV::UIA {

class EventTimerManager;

namespace DETAIL {

class EventTimerSubscription {
public:
    EventTimerSubscription* previous = nullptr;
    EventTimerSubscription* next = nullptr;
    std::int32_t interval = 0;  // ms, a multiple of T, at least T
    std::int32_t countdown = 0; // ms left until the next event
    std::int32_t priority = 0;
    EventTarget* target = nullptr; // not owned
    std::int32_t callbackDepth = 0;
    bool killed = false;
};

} // namespace DETAIL

// The platform's tick source.
class AbstractEventTimerManagerOsBridge {
public:
    explicit AbstractEventTimerManagerOsBridge(EventTimerManager& manager) : m_manager(manager) {}
    virtual ~AbstractEventTimerManagerOsBridge() = default;
    // Starts ticking every period (nothing when ticking already).
    virtual void install(std::chrono::milliseconds period) = 0;
    // Stops ticking (nothing when not ticking).
    virtual void deinstall() = 0;
    void notifySubscribers();

private:
    EventTimerManager& m_manager;
};

// The macOS bridge: a one-shot NSTimer in the common modes, re-armed on every tick by a
// run-time Cocoa class (EventTimerManager_UIA_MACOS.cpp).
class EventTimerManagerMacosBridge final : public AbstractEventTimerManagerOsBridge {
public:
    using AbstractEventTimerManagerOsBridge::AbstractEventTimerManagerOsBridge;
    ~EventTimerManagerMacosBridge() override;
    void install(std::chrono::milliseconds period) override;
    void deinstall() override;

private:
    id m_callback = nullptr; // the timer callback object, null when not installed
};

class EventTimerManager {
public:
    EventTimerManager();
    ~EventTimerManager();
    EventTimerManager(EventTimerManager const&) = delete;
    EventTimerManager& operator=(EventTimerManager const&) = delete;

    std::uint32_t getMasterTimerTimeout() const { return m_masterTimeout; }
    // Ignored for 0 and while any subscription exists.
    void setMasterTimerTimeout(std::uint32_t t);

    HEventTimer subscribe(EventTarget* target, int interval, int priority);
    void unsubscribe(EventTarget* target, HEventTimer handle);
    // One master tick.
    void notifySubscribers();

    // The first manager while it exists, else null.
    static EventTimerManager* getSingleton();

    // The interval that a subscription of `interval` ms gets with the period T.
    static std::int32_t roundInterval(int interval, std::uint32_t t);

private:
    static void setSingleton(EventTimerManager* manager);
    void unlink(DETAIL::EventTimerSubscription* s);

    std::unique_ptr<AbstractEventTimerManagerOsBridge> m_bridge;
    std::uint32_t m_masterTimeout = 40;
    DETAIL::EventTimerSubscription* m_first = nullptr;
    DETAIL::EventTimerSubscription* m_last = nullptr;
};

extern EventTimerManager* gEventTimerManagerSingleton;

} // namespace ZV::UIA
