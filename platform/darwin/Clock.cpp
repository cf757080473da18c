#include "platform/darwin/Clock.h"

#include <atomic>

#include <boost/thread/thread.hpp>

namespace platform::darwin {
namespace {

class SystemClock final : public IClock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    void sleepFor(Duration duration) override
    {
        if (duration <= Duration::zero()) {
            boost::this_thread::interruption_point();
            return;
        }
        boost::this_thread::sleep_for(boost::chrono::nanoseconds(duration.count()));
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
