#pragma once
// The one clock of the process. Every wait in the USB, DFU, update and UI code goes through it,
// so that tests can swap in a virtual clock and long device waits cost no real time.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform::darwin {

using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

class IClock {
public:
    virtual ~IClock() = default;
    // Monotonic time. Any thread; never blocks.
    virtual TimePoint now() const = 0;
    // Waits for the duration. Any thread; blocks. Inside a boost::thread this is an
    // interruption point: boost::thread_interrupted is thrown when the thread is interrupted
    // before or during the wait.
    virtual void sleepFor(Duration duration) = 0;
    // Waits on the condition variable, whose mutex `lock` holds, until it is notified or the
    // deadline has come; it may also return early, so callers re-check their state. This lets
    // an idle loop sleep to its next deadline in one go and still be woken by another thread.
    // By default (a clock that is not the system's, whose time only its own sleeps move) the
    // lock is released and the clock sleeps to the deadline.
    virtual void waitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, TimePoint deadline);
};

// The current clock: the steady system clock unless a test installed another.
IClock& clock();

// Installs a clock for the whole process (tests only), or the system clock again for null.
// The caller keeps the clock alive until it is replaced.
void setClock(IClock* clock);

// Shorthands for the current clock.
inline TimePoint now() { return clock().now(); }
inline void sleepFor(Duration duration) { clock().sleepFor(duration); }
inline void waitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, TimePoint deadline)
{
    clock().waitUntil(condition, lock, deadline);
}

} // namespace platform::darwin
