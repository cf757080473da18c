/*
 * Checks the timer manager on virtual time: runFor advances the main run loop by the given span,
 * so tick counts are exact. The tests cover interval rounding, and starting and stopping the
 * platform timer with the first and last subscription. They also cover priority order, killing a
 * subscription from within its own callback, the fixed master period while subscriptions exist,
 * and ticks inside a modal run-loop mode.
 */
#include "ui/timer/EventTimerManager.h"

#include "platform/foundation/runloop/test/VirtualTimeTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ZV::UIA {
namespace {

using platform::foundation::RunLoop;
using namespace std::chrono_literals;

// Counts each timer event and logs it under its name in the shared log. onTick lets a test act
// from inside the callback.
struct TimerRecorder : EventTarget {
    std::string name;
    std::vector<std::string>* log;
    std::function<void(TimerRecorder&, TimerEventData&)> onTick;
    HEventTimer handle = nullptr;
    int ticks = 0;
    TimerRecorder(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
    bool onEvent(u32 id, EventData* data) override
    {
        if (id != kEventTimer)
            return false;
        ++ticks;
        log->push_back(name);
        if (onTick)
            onTick(*this, *static_cast<TimerEventData*>(data));
        return true;
    }
};

class EventTimerManagerTest : public platform::foundation::testing::VirtualTimeTest {
protected:
    std::vector<std::string> m_log;
};

TEST_F(EventTimerManagerTest, IntervalsAreRoundedToMasterTicks)
{
    struct Case {
        int in, out;
    } const cases[] = {{0, 40}, {-5, 40}, {40, 40}, {60, 40}, {61, 80}, {100, 80}, {101, 120}, {200, 200}};
    for (auto c : cases)
        EXPECT_EQ(EventTimerManager::roundInterval(c.in, 40), c.out) << c.in;
}

TEST_F(EventTimerManagerTest, TheNSTimerTicksEvery40msAndStopsWithTheLastSubscription)
{
    EventTimerManager manager;
    EXPECT_EQ(EventTimerManager::getSingleton(), &manager);
    TimerRecorder every("every", &m_log), second("second", &m_log);
    every.handle = every.setEventTimer(0, 0);
    second.handle = second.setEventTimer(100, 0);
    runFor(400ms);
    // Interval 0 rounds to 40, giving ten ticks in 400 ms; 100 rounds to 80, giving five.
    EXPECT_EQ(every.ticks, 10);
    EXPECT_EQ(second.ticks, 5);
    every.killEventTimer(every.handle);
    second.killEventTimer(second.handle);
    int const before = static_cast<int>(m_log.size());
    runFor(400ms);
    EXPECT_EQ(static_cast<int>(m_log.size()), before);
}

TEST_F(EventTimerManagerTest, ASecondManagerNeitherTakesOverNorClearsTheFirst)
{
    EventTimerManager manager;
    {
        EventTimerManager second;
        EXPECT_EQ(EventTimerManager::getSingleton(), &manager);
    }
    EXPECT_EQ(EventTimerManager::getSingleton(), &manager);
    TimerRecorder target("target", &m_log);
    target.handle = target.setEventTimer(0, 0);
    ASSERT_NE(target.handle, nullptr);
    runFor(80ms);
    // Two 40 ms periods fit in 80 ms. No tick follows the kill, so the kill reached the manager
    // that holds the subscription.
    EXPECT_EQ(target.ticks, 2);
    target.killEventTimer(target.handle);
    runFor(80ms);
    EXPECT_EQ(target.ticks, 2);
}

TEST_F(EventTimerManagerTest, PrioritiesOrderTheNotifications)
{
    EventTimerManager manager;
    TimerRecorder a("first 5", &m_log), b("-10", &m_log), c("second 5", &m_log);
    a.setEventTimer(40, 5);
    b.setEventTimer(40, -10);
    c.setEventTimer(40, 5);
    manager.notifySubscribers();
    // Higher priority comes first; the two priority-5 targets keep their subscription order.
    EXPECT_EQ(m_log, (std::vector<std::string>{"first 5", "second 5", "-10"}));
}

TEST_F(EventTimerManagerTest, ATargetKillingItselfInItsCallbackGetsNoFurtherEvents)
{
    EventTimerManager manager;
    TimerRecorder self("self", &m_log), other("other", &m_log);
    self.onTick = [](TimerRecorder& r, TimerEventData& d) {
        EXPECT_EQ(d.timer, r.handle);
        EXPECT_EQ(d.intervalMs, 40u);
        r.killEventTimer(r.handle);
    };
    self.handle = self.setEventTimer(40, 1);
    other.handle = other.setEventTimer(40, 0);
    manager.notifySubscribers();
    manager.notifySubscribers();
    // self fires once and kills itself on its first tick; other, of lower priority, still gets
    // both ticks.
    EXPECT_EQ(m_log, (std::vector<std::string>{"self", "other", "other"}));
    other.killEventTimer(other.handle);
}

TEST_F(EventTimerManagerTest, KillingTheLastSubscriptionInItsCallbackStopsTheNSTimer)
{
    EventTimerManager manager;
    TimerRecorder once("once", &m_log), later("later", &m_log);
    once.onTick = [](TimerRecorder& r, TimerEventData&) { r.killEventTimer(r.handle); };
    once.handle = once.setEventTimer(40, 0);
    runFor(60ms); // the tick at 40 ms kills it
    EXPECT_EQ(once.ticks, 1);
    // A new subscription 60 ms in starts a new period: its first tick comes at 100 ms, not at
    // the 80 ms of a timer left running.
    later.handle = later.setEventTimer(40, 0);
    // At 90 ms the new period, begun at 60 ms, has not ticked yet.
    runFor(30ms);
    EXPECT_EQ(later.ticks, 0);
    // At 100 ms its first tick arrives.
    runFor(10ms);
    EXPECT_EQ(later.ticks, 1);
    later.killEventTimer(later.handle);
}

TEST_F(EventTimerManagerTest, MasterTimeoutChangesOnlyWithoutSubscriptionsAndAnotherTargetsHandleIsIgnored)
{
    EventTimerManager manager;
    manager.setMasterTimerTimeout(0);
    EXPECT_EQ(manager.getMasterTimerTimeout(), 40u);
    TimerRecorder a("a", &m_log), b("b", &m_log);
    a.handle = a.setEventTimer(0, 0);
    manager.setMasterTimerTimeout(20);
    EXPECT_EQ(manager.getMasterTimerTimeout(), 40u);
    // b does not own a's handle, so this kill is ignored and a still fires.
    b.killEventTimer(a.handle);
    manager.notifySubscribers();
    EXPECT_EQ(m_log, std::vector<std::string>{"a"});
    a.killEventTimer(a.handle);
    manager.setMasterTimerTimeout(20);
    EXPECT_EQ(manager.getMasterTimerTimeout(), 20u);
}

TEST_F(EventTimerManagerTest, TicksKeepComingInsideAModalLoop)
{
    EventTimerManager manager;
    TimerRecorder r("tick", &m_log);
    r.onTick = [](TimerRecorder& rec, TimerEventData&) {
        if (rec.ticks == 2)
            RunLoop::main().stop();
    };
    r.handle = r.setEventTimer(40, 0);
    // Runs only the modal panel mode, with a one-second deadline. The ticks still arrive because
    // the macOS bridge adds its timer in the common modes, and the second tick stops the loop.
    RunLoop::main().runMode(platform::foundation::NSModalPanelRunLoopMode, platform::darwin::now() + 1s, false);
    EXPECT_EQ(r.ticks, 2);
    r.killEventTimer(r.handle);
}

} // namespace
}  // namespace ZV::UIA
