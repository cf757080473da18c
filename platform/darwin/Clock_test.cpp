#include "platform/darwin/Clock.h"
#include "platform/darwin/SystemClock.h"

#include <gtest/gtest.h>

#include <boost/thread/thread.hpp>

#include <atomic>
#include <chrono>
#include <vector>

using namespace std::chrono_literals;

namespace {

TEST(SystemClock, SleepsAtLeastTheDurationInEveryKindOfThread)
{
    auto sleepTwoMilliseconds = [] {
        auto const start = platform::darwin::now();
        platform::darwin::sleepFor(2ms);
        return platform::darwin::now() - start;
    };
    EXPECT_GE(sleepTwoMilliseconds(), 2ms) << "plain thread";
    platform::darwin::Duration interruptible{}, uninterruptible{};
    boost::thread([&] {
        interruptible = sleepTwoMilliseconds();
        boost::this_thread::disable_interruption off;
        uninterruptible = sleepTwoMilliseconds();
    }).join();
    EXPECT_GE(interruptible, 2ms);
    EXPECT_GE(uninterruptible, 2ms);
}

TEST(SystemClock, NeverWakesBeforeTheDeadlineWhenItWakesEarlyToWaitOutTheRestAwake)
{
    // The clock has learnt the longest wake-up latency, so it leaves each kernel sleep as
    // early as it ever does; sleeps shorter than that pass awake altogether. None of them may
    // end before its deadline, in any kind of thread, while the clock goes on learning.
    platform::darwin::SystemClock clock;
    for (int i = 0; i < 1000; ++i)
        clock.wakeLatency().learn(std::chrono::seconds(1));
    ASSERT_EQ(clock.wakeLatency().estimate(), platform::darwin::WakeLatency::kLongest);
    std::vector<platform::darwin::Duration> const durations = {
        1ns, 1us, 50us, platform::darwin::WakeLatency::kLongest - 1ns, platform::darwin::WakeLatency::kLongest,
        platform::darwin::WakeLatency::kLongest + 1ns, 250us, 1ms, 3ms};
    auto sleepEach = [&](char const* thread) {
        for (int round = 0; round < 20; ++round) {
            for (auto const duration : durations) {
                auto const start = clock.now();
                clock.sleepFor(duration);
                auto const slept = clock.now() - start;
                EXPECT_GE(slept, duration) << thread << ", " << duration.count() << " ns";
            }
        }
    };
    sleepEach("plain thread");
    boost::thread([&] {
        sleepEach("interruptible thread");
        boost::this_thread::disable_interruption off;
        sleepEach("uninterruptible thread");
    }).join();
    EXPECT_LE(clock.wakeLatency().estimate(), platform::darwin::WakeLatency::kLongest);
}

TEST(SystemClock, AnInterruptionEndsALongSleepOnlyWhereInterruptionIsEnabled)
{
    std::atomic<bool> interrupted{false};
    std::atomic<bool> finishedUninterruptible{false};
    boost::thread sleeper([&] {
        {
            // Asked to stop during this sleep, the thread sleeps it to its end.
            boost::this_thread::disable_interruption off;
            platform::darwin::sleepFor(50ms);
            finishedUninterruptible = true;
        }
        try {
            platform::darwin::sleepFor(std::chrono::hours(1));
        } catch (boost::thread_interrupted const&) {
            interrupted = true;
        }
    });
    sleeper.interrupt();
    sleeper.join();
    EXPECT_TRUE(finishedUninterruptible);
    EXPECT_TRUE(interrupted);
}

} // namespace
