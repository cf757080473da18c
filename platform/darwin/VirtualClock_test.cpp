#include "platform/darwin/VirtualClock.h"

#include <gtest/gtest.h>

#include <boost/thread/thread.hpp>

using namespace std::chrono_literals;
using platform::darwin::VirtualClock;

TEST(VirtualClock, AutoAdvanceMovesTimeBySleeps)
{
    VirtualClock clock;
    platform::darwin::ScopedClock installed(clock);
    auto const start = platform::darwin::now();
    platform::darwin::sleepFor(5s);
    platform::darwin::sleepFor(2500ms);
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
    while (clock.sleepers() == 0)
        boost::this_thread::yield();
    clock.advance(4s);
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
    while (clock.sleepers() == 0)
        boost::this_thread::yield();
    sleeper.interrupt();
    sleeper.join();
    EXPECT_TRUE(interrupted);
    EXPECT_EQ(clock.sleepers(), 0);
}

TEST(VirtualClock, AReleasedSleeperStopsCountingBeforeItRunsAgain)
{
    VirtualClock clock(VirtualClock::Mode::Manual);
    boost::thread sleeper([&] { clock.sleepFor(10ms); });
    while (clock.sleepers() == 0)
        boost::this_thread::yield();
    clock.advance(10ms);
    EXPECT_EQ(clock.sleepers(), 0);
    sleeper.join();
}
