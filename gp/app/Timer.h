#pragma once
// Monotonic ticks of the process's clock (platform::darwin::now) and their conversion to
// milliseconds. Any thread.

#include <cstdint>

namespace ZV::GP {

class Timer {
public:
    static std::uint64_t getCurrentTicks();
    // Ticks per second, computed once from the clock's time base (numerator / denominator
    // nanoseconds a tick) as denominator × 1e9 / numerator.
    static std::uint64_t getTicksPerSec();
    // Whole milliseconds of the ticks.
    static std::uint64_t convertTicksToMS(std::uint64_t ticks);
    // The same for a given rate: ticks × 1000 / ticksPerSec without the overflow of the
    // product, so the result is exact for every tick count.
    static std::uint64_t convertTicksToMS(std::uint64_t ticks, std::uint64_t ticksPerSec);
};

} // namespace ZV::GP
