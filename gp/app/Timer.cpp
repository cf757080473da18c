#include "gp/app/Timer.h"

#include "platform/darwin/Clock.h"

#include <type_traits>

namespace ZV::GP {
namespace {

// The clock's tick is one nanosecond: a time base of 1/1, as mach_timebase_info reports it on
// Intel Macs.
static_assert(std::is_same_v<platform::darwin::Duration, std::chrono::nanoseconds>);
constexpr std::uint64_t kTimeBaseNumer = 1;
constexpr std::uint64_t kTimeBaseDenom = 1;

} // namespace

std::uint64_t Timer::getCurrentTicks()
{
    return static_cast<std::uint64_t>(platform::darwin::now().time_since_epoch().count());
}

std::uint64_t Timer::getTicksPerSec()
{
    static std::uint64_t const ticksPerSec =
        static_cast<std::uint64_t>(static_cast<double>(kTimeBaseDenom) * 1e9 / static_cast<double>(kTimeBaseNumer));
    return ticksPerSec;
}

std::uint64_t Timer::convertTicksToMS(std::uint64_t ticks) { return convertTicksToMS(ticks, getTicksPerSec()); }

std::uint64_t Timer::convertTicksToMS(std::uint64_t ticks, std::uint64_t ticksPerSec)
{
    // ticks × 1000 overflows 64 bits after about 213 days of nanosecond ticks; whole seconds
    // and the remainder are converted apart instead.
    return ticks / ticksPerSec * 1000 + ticks % ticksPerSec * 1000 / ticksPerSec;
}

} // namespace ZV::GP
