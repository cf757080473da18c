#pragma once
// Run loops in place of CFRunLoop/NSRunLoop: one-shot timers per mode, calls posted from any
// thread, sources that their owners signal, "before waiting" observers (the display cycle hangs
// on one) and nested runs in other modes (modal loops), and file descriptors whose input it
// reads. Time is the process clock (platform/darwin/Clock.h).
//
// Every thread has a loop of its own (RunLoop::current()), as CFRunLoopGetCurrent gives on the
// Mac: the main thread's is RunLoop::main(), which the application runs; another thread's runs
// only while that thread runs it, and ends with the thread. Whatever a loop runs (timers, calls,
// sources, descriptor handlers, observers) runs on the loop's own thread, and only that thread
// may run it ("the loop's thread" below).
//
// Waiting is done by an event source that a window system installs on the main loop (it also
// reads its native events); without one a loop waits on the clock and a condition variable.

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
#include <thread>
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

class RunLoop;

// A one-shot timer. Created on any thread; fires once on the thread of the loop it was added to,
// unless invalidated.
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

// Work that its owner signals from any thread and a run loop performs on its own thread (a
// version-0 CFRunLoopSource). A source is in at most one loop, in one mode, at a time; adding it
// to a loop takes it out of the loop it was in.
class RunLoopSource : public std::enable_shared_from_this<RunLoopSource> {
public:
    // `perform` runs on the loop's thread while the loop runs in the source's mode, once for all
    // the signals before it. `firstTurn`, when given, runs there once after each addition, when
    // the loop first turns in the source's mode with the source in it (before it performs or
    // waits): a source added and removed again while its loop does not turn never sees it.
    explicit RunLoopSource(std::function<void()> perform, std::function<void()> firstTurn = {});
    RunLoopSource(RunLoopSource const&) = delete;
    RunLoopSource& operator=(RunLoopSource const&) = delete;

    // Any thread: the loop the source is in performs it when it next runs in the source's mode.
    // Nothing while the source is in no loop: a signal is not kept for a later addition.
    void signal();
    // Any thread: takes the source out of its loop (RunLoop::removeSource).
    void invalidate();
    // Any thread: the loop and mode the source is in; null and empty while it is in none.
    std::shared_ptr<RunLoop> runLoop() const;
    std::string mode() const;

private:
    friend class RunLoop;
    std::function<void()> const m_perform;
    std::function<void()> const m_firstTurn;
    // One addition or removal at a time, from leaving the old loop to joining the new one, so
    // that the source is never in two loops; taken before any loop's mutex.
    std::mutex m_membership;
    mutable std::mutex m_mutex;
    std::weak_ptr<RunLoop> m_loop; // weak: the loop ends with its thread
    std::string m_mode;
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

class RunLoop : public std::enable_shared_from_this<RunLoop> {
public:
    enum class Result { Finished, Stopped, TimedOut, HandledSource };

    // Any thread: the main thread's loop.
    static RunLoop& main();
    // The calling thread's loop: main() on the main thread, else one made for the thread on
    // first use. Posters on other threads may keep it (shared_from_this) past the thread's end.
    static RunLoop& current();

    // Any thread. The timer fires on the loop's thread while the loop runs in one of the modes.
    void addTimer(std::shared_ptr<RunLoopTimer> const& timer, std::string const& mode);
    // Any thread: invalidates the timer and drops it from the loop.
    void removeTimer(std::shared_ptr<RunLoopTimer> const& timer);

    // Any thread: runs the call on the loop's thread, in order, while the loop runs in the mode.
    void perform(std::function<void()> call, std::string const& mode = kCFRunLoopCommonModes);

    // Any thread: the source's work runs on the loop's thread while the loop runs in the mode.
    void addSource(std::shared_ptr<RunLoopSource> const& source, std::string const& mode);
    // Any thread: the source leaves the loop (if it is in it), and work signalled but not yet
    // performed is dropped. From the loop's thread: the source is not performed after this
    // returns (a perform in progress, the caller's own, completes).
    void removeSource(RunLoopSource& source);

    // Any thread: watches a file descriptor for input. While the loop runs in the mode,
    // onReadable runs on the loop's thread whenever the descriptor has input; it reads it (what
    // it leaves makes it run again on the next turn). A helper thread only waits for the input:
    // nothing is read or called there. At hang-up (the other end closed, POLLHUP or POLLRDHUP)
    // onReadable runs at least once more, and again while input is left; a descriptor that cannot
    // tell what is left (no FIONREAD) gets one call, which must read up to the end. A descriptor
    // closed before its removal (POLLNVAL) is reported once (its read fails). After either the
    // descriptor is no longer polled: the handler does not run on every turn, and the helper
    // thread does not spin. It stays registered until removed. The caller keeps the
    // descriptor open until it is removed. Returns an id for removeFileDescriptor, or 0 when no
    // helper thread can wait for it (no descriptor left for its control eventfd): nothing is
    // watched then.
    int addFileDescriptor(int fd, std::function<void()> onReadable, std::string const& mode);
    // Any thread: the descriptor is no longer watched, and onReadable does not run after this
    // returns. Off the loop's thread it waits for a call of onReadable in progress, so the caller
    // may close the descriptor at once; from the loop's thread, inside onReadable too, it never
    // waits. Harmless for an id of 0 or one already removed.
    // Since a caller off the loop's thread waits, it must not be anything that onReadable waits
    // for: it must not hold a lock that onReadable takes, and it must not be inside an onReadable
    // of another loop (a nested run in one included) when this onReadable may in turn remove a
    // descriptor of that loop: each removal would then wait for the other handler, for ever.
    // Loops whose handlers remove each other's descriptors post such a removal to the
    // descriptor's own loop (perform) instead, where it never waits.
    void removeFileDescriptor(int id);

    // The loop's thread: called every time the loop is about to wait (in every mode), in the
    // order added; one added or removed by an observer is not called in that turn. Returns an id
    // for removeObserver.
    int addBeforeWaitingObserver(std::function<void()> observer);
    void removeObserver(int id);

    // The loop's thread; blocks: runs the loop in the mode until the limit, until stop(), or,
    // when asked, until one call, source, timer or native event has been handled. Nested runs
    // are allowed. A stop() that came while no run was in progress ends the next run at once
    // (CFRunLoopStop).
    Result runMode(std::string const& mode, std::optional<TimePoint> limit, bool returnAfterSourceHandled);
    // The loop's thread; blocks: runs the default mode until stop().
    void run();
    // Any thread: makes the innermost runMode in progress return Stopped.
    void stop();
    // The loop's thread: the mode of the innermost run, empty when the loop is not running.
    std::string currentMode() const;

    // Main loop, main thread: installs the window system's event source (null: the loop's own
    // waiting). The caller keeps it alive until it is removed again.
    void setEventSource(IRunLoopEventSource* source);

    // Test support: forgets all timers, calls and the stop request (the loop's thread).
    void reset();

private:
    friend class RunLoopSource;
    explicit RunLoop(bool isMain);
    bool onOwnThread() const;
    void turnSources(std::string const& mode);
    bool performSources(std::string const& mode);
    void signalSource(RunLoopSource const& source);
    // Takes the source out of this loop, if it is in it (its m_membership held).
    void dropSource(RunLoopSource& source);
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
    struct SourceEntry {
        std::shared_ptr<RunLoopSource> source;
        std::string mode;
        bool signalled = false;
        bool turned = false; // its first turn has been taken
    };
    struct Observer {
        int id;
        std::shared_ptr<std::function<void()>> fn;
    };

    bool const m_isMain;
    std::thread::id const m_thread;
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
    std::vector<SourceEntry> m_sources;
    std::map<int, Readable> m_readables; // by id
    int m_nextReadable = 1;
    std::vector<int> m_runningReadables; // handlers in progress (nested runs may stack them)
    std::condition_variable m_readableDone;
    ReadinessWaiter m_waiter; // last: it reports to the members above until it is gone
};

} // namespace platform::foundation
