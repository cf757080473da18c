/*
 * Picks the process clock, an installed IClock or else a static SystemClock, and gives clocks a
 * default wait that sleeps with the lock released.
 */
#include "platform/darwin/Clock.h"

#include "platform/darwin/SystemClock.h"

#include <atomic>

namespace platform::darwin {
namespace {

SystemClock s_systemClock;
std::atomic<IClock*> s_current{nullptr};

} // namespace

void IClock::waitUntil(std::condition_variable&, std::unique_lock<std::mutex>& lock, TimePoint deadline)
{
    Duration const left = deadline - now();
    // A deadline already past returns at once, still holding the lock.
    if (left <= Duration::zero())
        return;
    lock.unlock();
    try {
        sleepFor(left);
    } catch (...) {
        // The lock is retaken before rethrowing (for example an interruption), so the caller's
        // unique_lock still owns the mutex.
        lock.lock();
        throw;
    }
    lock.lock();
}

IClock& clock()
{
    // Acquire pairs with the release in setClock.
    IClock* installed = s_current.load(std::memory_order_acquire);
    return installed ? *installed : s_systemClock;
}

void setClock(IClock* clock) { s_current.store(clock, std::memory_order_release); }

} // namespace platform::darwin
