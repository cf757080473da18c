#pragma once
// The main thread's run loop, in place of CFRunLoop/NSRunLoop: one-shot timers per mode, calls
// posted from any thread, "before waiting" observers (the display cycle hangs on one) and
// nested runs in other modes (modal loops), and file descriptors whose input it reads. Time is
// the process clock (platform/darwin/Clock.h).
//
// Waiting is done by an event source that a window system installs (it also reads its native
// events); without one the loop waits on the clock and a condition variable.

#include "platform/darwin/Clock.h"
#include "platform/foundation/runloop/ReadinessWaiter.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::foundation {

using platform::darwin::Duration;
using platform::darwin::TimePoint;

// Mode names. Common modes are the default, modal-panel and event-tracking modes: a timer or
// call registered for kCFRunLoopCommonModes runs in each of them.
extern char const* const kCFRunLoopDefaultMode;
extern char const* const kCFRunLoopCommonModes;
extern char const* const NSModalPanelRunLoopMode;
extern char const* const NSEventTrackingRunLoopMode;

bool isCommonMode(std::string const& mode);

// True on the process's main thread (the thread that ran static initialisation).
bool isMainThread();

// A one-shot timer. Created on any thread; fires once on the main thread unless invalidated.
class RunLoopTimer {
public:
    RunLoopTimer(TimePoint fireDate, std::function<void()> action);
    // Any thread; the timer never fires afterwards (a firing in progress completes).
    void invalidate() { m_valid.store(false); }
    bool isValid() const { return m_valid.load(); }
    TimePoint fireDate() const { return m_fireDate; }

private:
    friend class RunLoop;
    TimePoint m_fireDate;
    std::function<void()> m_action;
    std::atomic<bool> m_valid{true};
    std::uint64_t m_order = 0; // timers due at the same time fire in the order added
};

// What a window system provides to the loop: native events and the wait for them.
class IRunLoopEventSource {
public:
    virtual ~IRunLoopEventSource() = default;
    // Main thread: handles the native events that are ready without blocking; true if any.
    virtual bool dispatchPending() = 0;
    // Main thread: blocks until native events arrive, wake() is called or the deadline (process
    // clock) is reached; without a deadline until one of the first two.
    virtual void wait(std::optional<TimePoint> deadline) = 0;
    // Any thread: ends a wait in progress (or the next one) early.
    virtual void wake() = 0;
};

class RunLoop {
public:
    enum class Result { Finished, Stopped, TimedOut, HandledSource };

    static RunLoop& main();

    // Any thread. The timer fires on the main thread while the loop runs in one of the modes.
    void addTimer(std::shared_ptr<RunLoopTimer> const& timer, std::string const& mode);
    // Any thread: invalidates the timer and drops it from the loop.
    void removeTimer(std::shared_ptr<RunLoopTimer> const& timer);

    // Any thread: runs the call on the main thread, in order, while the loop runs in the mode.
    void perform(std::function<void()> call, std::string const& mode = kCFRunLoopCommonModes);

    // Any thread: watches a file descriptor for input. While the loop runs in the mode,
    // onReadable runs on the main thread whenever the descriptor has input; it reads it (what it
    // leaves makes it run again on the next turn). A helper thread only waits for the input:
    // nothing is read or called there. The caller keeps the descriptor open until it is
    // removed. Returns an id for removeFileDescriptor.
    int addFileDescriptor(int fd, std::function<void()> onReadable, std::string const& mode);
    // Any thread: the descriptor is no longer watched, and from the main thread onReadable never
    // runs after this returns.
    void removeFileDescriptor(int id);

    // Main thread: called every time the loop is about to wait (in every mode), in the order
    // added; one added or removed by an observer is not called in that turn. Returns an id for
    // removeObserver.
    int addBeforeWaitingObserver(std::function<void()> observer);
    void removeObserver(int id);

    // Main thread; blocks: runs the loop in the mode until the limit, until stop(), or, when
    // asked, until one call, timer or native event has been handled. Nested runs are allowed.
    // A stop() that came while no run was in progress ends the next run at once (CFRunLoopStop).
    Result runMode(std::string const& mode, std::optional<TimePoint> limit, bool returnAfterSourceHandled);
    // Main thread; blocks: runs the default mode until stop().
    void run();
    // Any thread: makes the innermost runMode in progress return Stopped.
    void stop();
    // The mode of the innermost run, empty when the loop is not running.
    std::string currentMode() const;

    // Main thread: installs the window system's event source (null: the loop's own waiting).
    // The caller keeps it alive until it is removed again.
    void setEventSource(IRunLoopEventSource* source);

    // Test support: forgets all timers, calls and the stop request (main thread).
    void reset();

private:
    RunLoop();
    bool performPosted(std::string const& mode);
    bool readReadable(std::string const& mode);
    bool fireDueTimer(std::string const& mode);
    std::optional<TimePoint> nextTimerDate(std::string const& mode);
    bool hasPending(std::string const& mode);
    void wake();
    void wakeFromOtherThread();
    void notifyBeforeWaiting();
    void waitOwn(std::optional<TimePoint> deadline);

    struct Call {
        std::function<void()> call;
        std::string mode;
    };
    struct Entry {
        std::shared_ptr<RunLoopTimer> timer;
        std::string mode;
    };
    struct Readable {
        std::shared_ptr<std::function<void()>> onReadable;
        std::string mode;
        bool ready = false;
    };
    struct Observer {
        int id;
        std::shared_ptr<std::function<void()>> fn;
    };

    mutable std::mutex m_mutex;
    std::condition_variable m_wakeup;
    bool m_woken = false;
    std::deque<Call> m_calls;
    std::vector<Entry> m_timers;
    std::uint64_t m_timerOrder = 0;
    std::atomic<int> m_stopRequests{0};
    std::vector<Observer> m_observers;
    int m_nextObserver = 1;
    std::vector<std::string> m_modes; // stack of running modes
    std::atomic<IRunLoopEventSource*> m_source{nullptr};
    std::map<int, Readable> m_readables; // by id
    int m_nextReadable = 1;
    ReadinessWaiter m_waiter; // last: it reports to the members above until it is gone
};

} // namespace platform::foundation
