#pragma once
// How late the kernel wakes a thread from a timed sleep on this machine, learnt from the sleeps
// themselves. A sleeper that must not wake before its deadline, yet should not wake much after
// it, sleeps to the deadline less this estimate and waits out the small rest awake.

#include "platform/darwin/Clock.h"

#include <atomic>
#include <chrono>

namespace platform::darwin {

class WakeLatency {
public:
    // The estimate never exceeds this, so the rest a sleeper waits awake stays short even when
    // a loaded machine wakes sleepers very late for a while.
    static constexpr Duration kLongest = std::chrono::microseconds(200);
    // Learning moves the estimate up by kRise when a sleep woke later than it, down by kFall
    // otherwise: it settles where nine in ten wake-ups come no later than it (the 90th
    // percentile), and no single late wake-up moves it by more than kRise.
    static constexpr Duration kRise = std::chrono::nanoseconds(4500);
    static constexpr Duration kFall = std::chrono::nanoseconds(500);

    // The current estimate, between zero and kLongest. Any thread.
    Duration estimate() const { return Duration(m_estimate.load(std::memory_order_relaxed)); }

    // Learns from one sleep: how long after the time it asked to be woken at the thread ran
    // again. Any thread; concurrent updates may lose one another, which only slows learning.
    void learn(Duration lateness);

private:
    std::atomic<Duration::rep> m_estimate{0};
};

} // namespace platform::darwin
