#pragma once
// A clock for tests: time moves only when code sleeps on it or a test advances it. Every call
// may come from any thread and takes the clock's mutex; only sleepFor in Manual mode blocks.
// The test owns the clock and keeps it alive while it is installed; nothing fails.

#include "platform/darwin/Clock.h"

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include <set>

namespace platform::darwin {

class VirtualClock final : public IClock {
public:
    enum class Mode {
        // A sleep moves time forward by its duration and returns at once.
        AutoAdvance,
        // A sleep blocks until advance() has moved time past its end (or the thread is
        // interrupted): for tests that watch a waiting thread.
        Manual,
    };

    explicit VirtualClock(Mode mode = Mode::AutoAdvance);

    TimePoint now() const override;
    void sleepFor(Duration duration) override;

    // Moves time forward and wakes the sleepers whose end has come.
    void advance(Duration duration);
    // The number of threads in sleepFor whose end has not come yet (Manual mode). A sleeper
    // that advance() has released stops counting at once, even before it runs again, so a test
    // that advances only while others wait cannot run time on past a thread that is waking.
    int sleepers() const;
    // The number of sleeps that have begun: how often code waited on the clock, which shows
    // whether a loop sleeps to its deadline in one go or polls.
    int sleepCount() const;

private:
    Mode m_mode;
    mutable boost::mutex m_mutex;
    boost::condition_variable m_changed;
    TimePoint m_now;
    std::multiset<TimePoint> m_sleeperEnds;
    int m_sleepCount = 0;
};

// Installs a clock for the lifetime of the guard and restores the previous one after.
class ScopedClock {
public:
    explicit ScopedClock(IClock& clock);
    ~ScopedClock();
    ScopedClock(ScopedClock const&) = delete;
    ScopedClock& operator=(ScopedClock const&) = delete;

private:
    IClock* m_previous;
};

} // namespace platform::darwin
