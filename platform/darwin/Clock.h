#pragma once
// The one clock of the process. Every wait in the USB, DFU, update and UI code goes through it,
// so that tests can swap in a virtual clock and long device waits cost no real time.

#include <chrono>
#include <memory>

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
};

// The current clock: the steady system clock unless a test installed another.
IClock& clock();

// Installs a clock for the whole process (tests only), or the system clock again for null.
// The caller keeps the clock alive until it is replaced.
void setClock(IClock* clock);

// Shorthands for the current clock.
inline TimePoint now() { return clock().now(); }
inline void sleepFor(Duration duration) { clock().sleepFor(duration); }

} // namespace platform::darwin
