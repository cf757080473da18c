/*
 * Tests the virtual clock in both modes: AutoAdvance adds up sleeps into now(), ScopedClock
 * restores the previous global clock, and in Manual mode a sleeper thread is released only once
 * advance() reaches its end, leaves on interruption and stops counting as soon as it is released.
 */
#include "platform/darwin/VirtualClock.h"
#include "platform/darwin/test/WaitUntil.h"

#include <gtest/gtest.h>

#include <boost/thread/thread.hpp>

using namespace std::chrono_literals;
using platform::darwin::VirtualClock;

namespace {

// Until another thread sleeps on the clock (bounded: a fault must not hang the test).
bool someoneSleeps(VirtualClock& clock)
{
    // Polls sleepers() with a yield between polls until it is positive or kWaitLimit runs out.
    return platform::darwin::test::waitUntil([&] { return clock.sleepers() > 0; }, platform::darwin::test::kWaitLimit,
                                             [] { boost::this_thread::yield(); });
}

} // namespace

TEST(VirtualClock, AutoAdvanceMovesTimeBySleeps)
{
    VirtualClock clock;
    platform::darwin::ScopedClock installed(clock);
    auto const start = platform::darwin::now();
    platform::darwin::sleepFor(5s);
    platform::darwin::sleepFor(2500ms);
    // 5 s plus 2.5 s gives 7.5 s of virtual time; no real time passes.
    EXPECT_EQ(platform::darwin::now() - start, 7500ms);
}

TEST(VirtualClock, ScopedClockRestoresTheSystemClock)
{
    auto* before = &platform::darwin::clock();
    {
        VirtualClock clock;
        platform::darwin::ScopedClock installed(clock);
        EXPECT_EQ(&platform::darwin::clock(), &clock);
    }
    EXPECT_EQ(&platform::darwin::clock(), before);
}

TEST(VirtualClock, ManualSleeperWakesOnlyWhenTimeHasCome)
{
    VirtualClock clock(VirtualClock::Mode::Manual);
    bool woke = false;
    boost::thread sleeper([&] {
        clock.sleepFor(5s);
        woke = true;
    });
    ASSERT_TRUE(someoneSleeps(clock)) << "the thread did not sleep on the clock";
    clock.advance(4s);
    // At 4 s of a 5 s sleep the thread must still be blocked; 20 ms of real time gives it a chance
    // to leave too early.
    EXPECT_FALSE(sleeper.try_join_for(boost::chrono::milliseconds(20)));
    clock.advance(1s);
    sleeper.join();
    EXPECT_TRUE(woke);
}

TEST(VirtualClock, ManualSleepIsAnInterruptionPoint)
{
    VirtualClock clock(VirtualClock::Mode::Manual);
    bool interrupted = false;
    boost::thread sleeper([&] {
        try {
            clock.sleepFor(1h);
        } catch (boost::thread_interrupted const&) {
            interrupted = true;
        }
    });
    ASSERT_TRUE(someoneSleeps(clock)) << "the thread did not sleep on the clock";
    sleeper.interrupt();
    sleeper.join();
    EXPECT_TRUE(interrupted);
    // The catch in sleepFor erased the interrupted sleeper's entry, so it no longer counts.
    EXPECT_EQ(clock.sleepers(), 0);
}

TEST(VirtualClock, AReleasedSleeperStopsCountingBeforeItRunsAgain)
{
    VirtualClock clock(VirtualClock::Mode::Manual);
    boost::thread sleeper([&] { clock.sleepFor(10ms); });
    ASSERT_TRUE(someoneSleeps(clock)) << "the thread did not sleep on the clock";
    clock.advance(10ms);
    EXPECT_EQ(clock.sleepers(), 0);
    sleeper.join();
}
