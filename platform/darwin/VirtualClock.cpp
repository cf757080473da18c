/*
 * Implements the test clock: every call takes m_mutex, sleeps and advance() wake waiters through
 * m_changed, and m_sleeperEnds holds the end time of each Manual-mode sleeper still inside
 * sleepFor, so sleepers() can count those not yet due. ScopedClock swaps the process-wide clock in
 * and restores the previous one.
 */
#include "platform/darwin/VirtualClock.h"

#include <boost/thread/locks.hpp>
#include <boost/thread/thread.hpp>

namespace platform::darwin {

// Starts well away from zero so that code subtracting durations from "now" stays positive.
VirtualClock::VirtualClock(Mode mode) : m_mode(mode), m_now(std::chrono::hours(1)) {}

TimePoint VirtualClock::now() const
{
    boost::lock_guard<boost::mutex> lock(m_mutex);
    return m_now;
}

void VirtualClock::sleepFor(Duration duration)
{
    // Checked before the early return, so even a zero or negative sleep throws thread_interrupted
    // when an interruption is pending.
    boost::this_thread::interruption_point();
    if (duration <= Duration::zero())
        return;
    boost::unique_lock<boost::mutex> lock(m_mutex);
    ++m_sleepCount;
    if (m_mode == Mode::AutoAdvance) {
        m_now += duration;
        m_changed.notify_all();
        return;
    }
    TimePoint const end = m_now + duration;
    // The insert gives this sleeper's own entry, so erase removes exactly it even when another
    // sleeper shares the same end.
    auto const entry = m_sleeperEnds.insert(end);
    m_changed.notify_all();
    try {
        // boost's wait is an interruption point, so an interrupted sleeper leaves here too.
        while (m_now < end)
            m_changed.wait(lock);
    } catch (...) {
        m_sleeperEnds.erase(entry);
        throw;
    }
    m_sleeperEnds.erase(entry);
}

void VirtualClock::advance(Duration duration)
{
    boost::lock_guard<boost::mutex> lock(m_mutex);
    m_now += duration;
    m_changed.notify_all();
}

int VirtualClock::sleepers() const
{
    boost::lock_guard<boost::mutex> lock(m_mutex);
    return static_cast<int>(std::distance(m_sleeperEnds.upper_bound(m_now), m_sleeperEnds.end()));
}

int VirtualClock::sleepCount() const
{
    boost::lock_guard<boost::mutex> lock(m_mutex);
    return m_sleepCount;
}

ScopedClock::ScopedClock(IClock& clock) : m_previous(&platform::darwin::clock())
{
    setClock(&clock);
}

ScopedClock::~ScopedClock() { setClock(m_previous); }

} // namespace platform::darwin
