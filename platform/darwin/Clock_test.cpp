#include "platform/darwin/Clock.h"

#include <gtest/gtest.h>

#include <boost/thread/thread.hpp>

#include <atomic>
#include <chrono>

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
