/*
 * Moves the estimate one fixed step towards each observed lateness, clamped between zero and
 * kLongest.
 */
#include "platform/darwin/WakeLatency.h"

#include <algorithm>

namespace platform::darwin {

void WakeLatency::learn(Duration lateness)
{
    Duration const current = estimate();
    Duration const next = lateness > current ? current + kRise : current - kFall;
    m_estimate.store(std::clamp(next, Duration::zero(), kLongest).count(), std::memory_order_relaxed);
}

} // namespace platform::darwin
