#include "platform/darwin/Clock.h"

#include <atomic>
#include <thread>

#include <boost/thread/thread.hpp>

namespace platform::darwin {
namespace {

class SystemClock final : public IClock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    void sleepFor(Duration duration) override
    {
        boost::this_thread::interruption_point();
        if (duration <= Duration::zero())
            return;
        auto const deadline = std::chrono::steady_clock::now() + duration;
        // The kernel wakes a sleeper up to a few hundred microseconds late (timer slack,
        // scheduling). A device that asks to be polled every millisecond would lose a tenth of
        // its time to that, so sleep to just short of the deadline and yield the rest.
        constexpr Duration spinMargin = std::chrono::microseconds(300);
        if (duration > spinMargin)
            boost::this_thread::sleep_for(boost::chrono::nanoseconds((duration - spinMargin).count()));
        while (std::chrono::steady_clock::now() < deadline) {
            boost::this_thread::interruption_point();
            std::this_thread::yield();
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
