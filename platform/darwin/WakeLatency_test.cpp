#include "platform/darwin/WakeLatency.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace std::chrono_literals;
using platform::darwin::Duration;
using platform::darwin::WakeLatency;

namespace {

Duration learnAll(WakeLatency& latency, Duration lateness, int times)
{
    for (int i = 0; i < times; ++i)
        latency.learn(lateness);
    return latency.estimate();
}

TEST(WakeLatency, StartsAtZeroAndSettlesNearASteadyLateness)
{
    WakeLatency latency;
    EXPECT_EQ(latency.estimate(), Duration::zero());
    // Wake-ups 60 us late every time: the estimate climbs to them and then stays within one
    // step of them.
    EXPECT_GE(learnAll(latency, 60us, 100), 60us - WakeLatency::kRise);
    for (int i = 0; i < 1000; ++i) {
        latency.learn(60us);
        ASSERT_GE(latency.estimate(), 60us - WakeLatency::kFall);
        ASSERT_LE(latency.estimate(), 60us + WakeLatency::kRise);
    }
}

TEST(WakeLatency, FollowsTheLatencyDownWhenWakeUpsBecomePunctual)
{
    WakeLatency latency;
    learnAll(latency, 150us, 100);
    EXPECT_LE(learnAll(latency, 10us, 1000), 10us + WakeLatency::kRise);
}

TEST(WakeLatency, SettlesWhereNineInTenWakeUpsComeNoLater)
{
    // Nine wake-ups 20 us late, then one 100 us late, over and over: the estimate ends between
    // the two, so that the usual wake-up is covered but the rare late one is not chased.
    WakeLatency latency;
    for (int i = 0; i < 5000; ++i)
        latency.learn(i % 10 == 9 ? 100us : 20us);
    EXPECT_GE(latency.estimate(), 20us - WakeLatency::kFall);
    EXPECT_LT(latency.estimate(), 100us);
}

TEST(WakeLatency, StaysBetweenZeroAndTheLongestWhateverItLearns)
{
    struct tCase {
        char const* name;
        Duration lateness;
        Duration expected;
    };
    std::vector<tCase> const cases = {
        {"a stalled machine wakes sleepers a second late", 1s, WakeLatency::kLongest},
        {"just past the longest", WakeLatency::kLongest + 1ns, WakeLatency::kLongest},
        {"punctual", Duration::zero(), Duration::zero()},
    };
    for (auto const& c : cases) {
        WakeLatency latency;
        learnAll(latency, 100us, 50); // from the middle of the range
        EXPECT_EQ(learnAll(latency, c.lateness, 10000), c.expected) << c.name;
    }
}

TEST(WakeLatency, OneVeryLateWakeUpMovesTheEstimateByOneStepOnly)
{
    WakeLatency latency;
    learnAll(latency, 30us, 200);
    Duration const before = latency.estimate();
    latency.learn(5ms);
    EXPECT_EQ(latency.estimate(), before + WakeLatency::kRise);
}

} // namespace
