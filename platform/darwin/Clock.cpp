#include "platform/darwin/Clock.h"

#include <atomic>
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

class SystemClock final : public IClock {
public:
    // std::chrono::steady_clock is CLOCK_MONOTONIC on Linux, so its time points are deadlines
    // of clock_nanosleep and of boost's monotonic waits as they stand.
    TimePoint now() const override { return std::chrono::steady_clock::now(); }

    void sleepFor(Duration duration) override
    {
        boost::this_thread::interruption_point();
        if (duration <= Duration::zero())
            return;
        useSmallestTimerSlack();
        TimePoint const deadline = now() + duration;
        if (boost::this_thread::interruption_enabled()) {
            // A boost thread that may be interrupted waits on its interruptible condition, with
            // the same absolute deadline on the monotonic clock.
            boost::this_thread::sleep_until(boost::chrono::steady_clock::time_point(
                boost::chrono::nanoseconds(deadline.time_since_epoch().count())));
            return;
        }
        // An absolute deadline: a wake-up by a signal sleeps on to the same end, without drift.
        timespec const end = timespecOf(deadline);
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr) == EINTR) {
        }
    }
};

SystemClock s_systemClock;
std::atomic<IClock*> s_current{nullptr};

} // namespace

IClock& clock()
{
    IClock* installed = s_current.load(std::memory_order_acquire);
    return installed ? *installed : s_systemClock;
}

void setClock(IClock* clock) { s_current.store(clock, std::memory_order_release); }

} // namespace platform::darwin
