#include "platform/darwin/SystemClock.h"

#include <cerrno>
#include <ctime>

#include <sys/prctl.h>

#include <boost/chrono/system_clocks.hpp>
#include <boost/thread/thread.hpp>

namespace platform::darwin {
namespace {

// The kernel may defer a sleeper's wake-up by the thread's timer slack (50 us by default) to
// batch wake-ups. A device that asks to be polled every millisecond would lose a twentieth of
// its time to that, so each thread that sleeps asks for the smallest slack once.
void useSmallestTimerSlack()
{
    thread_local bool const s_set = [] {
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        return true;
    }();
    (void)s_set;
}

timespec timespecOf(TimePoint deadline)
{
    auto const ns = deadline.time_since_epoch().count();
    return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

// Sleeps in the kernel until the time point. An absolute deadline on the monotonic clock: a
// wake-up by a signal sleeps on to the same end, without drift.
void sleepInKernelUntil(TimePoint end, bool interruptible)
{
    if (interruptible) {
        // A boost thread that may be interrupted waits on its interruptible condition.
        boost::this_thread::sleep_until(boost::chrono::steady_clock::time_point(
            boost::chrono::nanoseconds(end.time_since_epoch().count())));
        return;
    }
    timespec const spec = timespecOf(end);
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &spec, nullptr) == EINTR) {
    }
}

// One turn of a busy wait: tells the processor that the thread is spinning, so that it saves
// power and gives the other hardware thread of its core the pipeline. The thread keeps its
// processor: handing it on (sched_yield) would let any other runnable thread run a whole time
// slice, milliseconds, before this one runs again.
void spinOnce()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

} // namespace

// std::chrono::steady_clock is CLOCK_MONOTONIC on Linux, so its time points are deadlines of
// clock_nanosleep and of boost's monotonic waits as they stand.
TimePoint SystemClock::now() const { return std::chrono::steady_clock::now(); }

void SystemClock::sleepFor(Duration duration)
{
    boost::this_thread::interruption_point();
    if (duration <= Duration::zero())
        return;
    useSmallestTimerSlack();
    bool const interruptible = boost::this_thread::interruption_enabled();
    TimePoint const start = now();
    TimePoint const deadline = start + duration;
    TimePoint const wakeUp = deadline - m_wakeLatency.estimate();
    if (wakeUp > start) {
        sleepInKernelUntil(wakeUp, interruptible);
        m_wakeLatency.learn(now() - wakeUp);
    }
    // The rest, at most the estimate, passes awake, still ending on an interruption where one
    // may end the sleep.
    while (now() < deadline) {
        if (interruptible)
            boost::this_thread::interruption_point();
        spinOnce();
    }
}

void SystemClock::waitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, TimePoint deadline)
{
    condition.wait_until(lock, deadline);
}

} // namespace platform::darwin
