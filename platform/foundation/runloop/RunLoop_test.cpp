#include "platform/foundation/runloop/RunLoop.h"

#include "platform/foundation/runloop/test/VirtualTimeTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

using namespace platform::foundation;
using namespace std::chrono_literals;

namespace {

class RunLoopTest : public platform::foundation::testing::VirtualTimeTest {
protected:
    std::shared_ptr<RunLoopTimer> timerAt(Duration after, std::function<void()> fn)
    {
        return std::make_shared<RunLoopTimer>(platform::darwin::now() + after, std::move(fn));
    }
    RunLoop& m_loop = RunLoop::main();
};

TEST_F(RunLoopTest, TimersFireInDateOrderOnTheVirtualClock)
{
    std::vector<int> fired;
    auto const start = platform::darwin::now();
    m_loop.addTimer(timerAt(80ms, [&] { fired.push_back(2); }), kCFRunLoopDefaultMode);
    m_loop.addTimer(timerAt(40ms, [&] { fired.push_back(1); }), kCFRunLoopCommonModes);
    m_loop.addTimer(timerAt(120ms, [&] { m_loop.stop(); }), kCFRunLoopDefaultMode);
    m_loop.run();
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
    EXPECT_GE(platform::darwin::now() - start, 120ms);
}

TEST_F(RunLoopTest, InvalidatedTimerNeverFires)
{
    bool fired = false;
    auto t = timerAt(10ms, [&] { fired = true; });
    m_loop.addTimer(t, kCFRunLoopDefaultMode);
    t->invalidate();
    EXPECT_EQ(m_loop.runMode(kCFRunLoopDefaultMode, platform::darwin::now() + 50ms, false), RunLoop::Result::TimedOut);
    EXPECT_FALSE(fired);
}

TEST_F(RunLoopTest, CommonModesKeepTickingInsideAModalRunButDefaultOnlyTimersWait)
{
    std::vector<std::string> fired;
    m_loop.addTimer(timerAt(10ms, [&] { fired.push_back("default"); }), kCFRunLoopDefaultMode);
    m_loop.addTimer(timerAt(20ms, [&] { fired.push_back("common"); }), kCFRunLoopCommonModes);
    m_loop.addTimer(timerAt(30ms, [&] { m_loop.stop(); }), NSModalPanelRunLoopMode);
    EXPECT_EQ(m_loop.runMode(NSModalPanelRunLoopMode, std::nullopt, false), RunLoop::Result::Stopped);
    EXPECT_EQ(fired, std::vector<std::string>{"common"});
    m_loop.runMode(kCFRunLoopDefaultMode, platform::darwin::now(), false);
    EXPECT_EQ(fired, (std::vector<std::string>{"common", "default"}));
}

TEST_F(RunLoopTest, NestedRunInsideATimerAndStopEndsOnlyTheInnermost)
{
    std::vector<std::string> trace;
    m_loop.addTimer(timerAt(10ms, [&] {
        trace.push_back("outer timer");
        m_loop.addTimer(timerAt(10ms, [&] {
            trace.push_back("inner timer: " + m_loop.currentMode());
            m_loop.stop();
        }), kCFRunLoopCommonModes);
        m_loop.runMode(NSModalPanelRunLoopMode, std::nullopt, false);
        trace.push_back("modal ended");
        m_loop.stop();
    }), kCFRunLoopDefaultMode);
    m_loop.run();
    EXPECT_EQ(trace, (std::vector<std::string>{"outer timer", "inner timer: NSModalPanelRunLoopMode", "modal ended"}));
}

TEST_F(RunLoopTest, CallsPostedFromOtherThreadsRunOnTheMainThreadInOrder)
{
    std::vector<int> seen;
    std::vector<bool> onMain;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i)
            m_loop.perform([&, i] {
                seen.push_back(i);
                onMain.push_back(isMainThread());
                if (i == 99)
                    m_loop.stop();
            });
    });
    m_loop.run();
    poster.join();
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[i], i);
    EXPECT_TRUE(std::all_of(onMain.begin(), onMain.end(), [](bool b) { return b; }));
}

TEST_F(RunLoopTest, AnIdleLoopSleepsOnceToEachTickOfATimerReArmedFromItsAction)
{
    // The master tick's pattern: a one-shot timer that adds the next one when it fires. Each
    // tick is one turn and one sleep to the next deadline: no polling in between, and adding a
    // timer on the main thread does not wake the loop for a second turn.
    int turns = 0;
    int const observer = m_loop.addBeforeWaitingObserver([&] { ++turns; });
    int ticks = 0;
    std::function<void()> arm = [&] {
        m_loop.addTimer(timerAt(40ms, [&] {
            if (++ticks == 5)
                m_loop.stop();
            else
                arm();
        }),
            kCFRunLoopCommonModes);
    };
    auto const start = platform::darwin::now();
    int const sleepsBefore = m_clock.sleepCount();
    arm();
    m_loop.run();
    m_loop.removeObserver(observer);
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(platform::darwin::now() - start, 200ms);
    EXPECT_EQ(m_clock.sleepCount() - sleepsBefore, 5);
    EXPECT_EQ(turns, 5);
}

TEST_F(RunLoopTest, ACallPostedFromAnotherThreadEndsASleepToAFarTimer)
{
    // On the system clock: the loop sleeps toward a timer an hour away and is woken by the call.
    platform::darwin::setClock(nullptr);
    bool ran = false;
    m_loop.addTimer(timerAt(1h, [] {}), kCFRunLoopDefaultMode);
    std::thread poster([&] { m_loop.perform([&] { ran = true; }); });
    auto const result = m_loop.runMode(kCFRunLoopDefaultMode, std::nullopt, true);
    poster.join();
    platform::darwin::setClock(&m_clock);
    EXPECT_EQ(result, RunLoop::Result::HandledSource);
    EXPECT_TRUE(ran);
}

TEST_F(RunLoopTest, ObserversRunBeforeWaitingAndCanBeRemoved)
{
    int calls = 0;
    int id = m_loop.addBeforeWaitingObserver([&] { ++calls; });
    m_loop.runMode(kCFRunLoopDefaultMode, platform::darwin::now() + 5ms, false);
    EXPECT_GE(calls, 1);
    m_loop.removeObserver(id);
    int const before = calls;
    m_loop.runMode(kCFRunLoopDefaultMode, platform::darwin::now() + 5ms, false);
    EXPECT_EQ(calls, before);
}

} // namespace
