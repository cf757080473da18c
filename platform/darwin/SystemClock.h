#pragma once
// The real clock: CLOCK_MONOTONIC. A sleep ends at its deadline or soon after, never before
// (a device's poll time-out is the least time to wait, USB DFU 1.1 section 6.1.2), and costs
// little processor time: the thread sleeps in the kernel to the deadline less the learnt
// wake-up latency and waits out only the rest awake.

#include "platform/darwin/Clock.h"
#include "platform/darwin/WakeLatency.h"

namespace platform::darwin {

class SystemClock final : public IClock {
public:
    TimePoint now() const override;
    void sleepFor(Duration duration) override;
    // Blocks on the condition until the deadline, without waiting out the wake-up latency
    // awake: what waits here (an idle run loop) wants no processor time more than precision.
    void waitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, TimePoint deadline) override;

    // What this clock's sleeps have learnt so far.
    WakeLatency& wakeLatency() { return m_wakeLatency; }

private:
    WakeLatency m_wakeLatency;
};

} // namespace platform::darwin
