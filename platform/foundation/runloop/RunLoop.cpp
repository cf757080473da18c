/*
 * Implements the per-thread run loop. Each runMode pass gives first turns to newly added sources,
 * then runs posted calls, signalled sources, ready descriptor handlers, at most one due timer and
 * the window system's pending events. It then calls the before-waiting observers and sleeps until
 * the next timer, the limit or a wake() when nothing is left. Calls, timers, sources and
 * descriptors are shared with other threads under m_mutex; each step copies its item out and drops
 * the lock before running it, so user code may add or remove items, or nest runs. The
 * ReadinessWaiter thread only marks descriptors ready and wakes the loop.
 */
#include "platform/foundation/runloop/RunLoop.h"

#include <algorithm>
#include <thread>

namespace platform::foundation {

char const* const kCFRunLoopDefaultMode = "kCFRunLoopDefaultMode";
char const* const kCFRunLoopCommonModes = "kCFRunLoopCommonModes";
char const* const NSModalPanelRunLoopMode = "NSModalPanelRunLoopMode";
char const* const NSEventTrackingRunLoopMode = "NSEventTrackingRunLoopMode";

namespace {

// Static initialisation runs on the main thread, before any other thread exists.
std::thread::id const s_mainThread = std::this_thread::get_id();

// A registration matches the running mode exactly, or is for the common modes while one of the
// three common modes runs: a call for kCFRunLoopCommonModes runs under NSModalPanelRunLoopMode,
// but one for NSModalPanelRunLoopMode does not run under kCFRunLoopDefaultMode.
bool runsIn(std::string const& registered, std::string const& running)
{
    return registered == running || (registered == kCFRunLoopCommonModes && isCommonMode(running));
}

} // namespace

bool isCommonMode(std::string const& mode)
{
    return mode == kCFRunLoopDefaultMode || mode == NSModalPanelRunLoopMode || mode == NSEventTrackingRunLoopMode;
}

bool isMainThread() { return std::this_thread::get_id() == s_mainThread; }

RunLoopTimer::RunLoopTimer(TimePoint fireDate, std::function<void()> action)
    : m_fireDate(fireDate)
    , m_action(std::move(action))
{
}

RunLoopSource::RunLoopSource(std::function<void()> perform, std::function<void()> firstTurn)
    : m_perform(std::move(perform))
    , m_firstTurn(std::move(firstTurn))
{
}

void RunLoopSource::signal()
{
    if (std::shared_ptr<RunLoop> loop = runLoop())
        loop->signalSource(*this);
}

void RunLoopSource::invalidate()
{
    std::lock_guard membership(m_membership);
    if (std::shared_ptr<RunLoop> loop = runLoop())
        loop->dropSource(*this);
}

std::shared_ptr<RunLoop> RunLoopSource::runLoop() const
{
    std::lock_guard lock(m_mutex);
    return m_loop.lock();
}

std::string RunLoopSource::mode() const
{
    std::lock_guard lock(m_mutex);
    return m_mode;
}

RunLoop::RunLoop(bool isMain)
    : m_isMain(isMain)
    , m_thread(std::this_thread::get_id())
    , m_waiter([this](int id) {
        {
            // Runs on the waiter's thread. A descriptor removed meanwhile is ignored; the lock is
            // released before wake(), which takes m_mutex itself when no event source is
            // installed.
            std::lock_guard lock(m_mutex);
            auto it = m_readables.find(id);
            if (it == m_readables.end())
                return;
            it->second.ready = true;
        }
        wake();
    })
{
}

RunLoop& RunLoop::main()
{
    // Held by a shared_ptr so that weak_from_this, which addSource stores in each source, works
    // for the main loop too.
    static std::shared_ptr<RunLoop> const s_main(new RunLoop(true));
    return *s_main;
}

RunLoop& RunLoop::current()
{
    if (isMainThread())
        return main();
    // One loop per other thread, made on first use and released when the thread ends; a holder of
    // it through shared_from_this keeps it alive beyond that.
    thread_local std::shared_ptr<RunLoop> const t_loop(new RunLoop(false));
    return *t_loop;
}

bool RunLoop::onOwnThread() const
{
    // The main loop may be made first on another thread; it belongs to the main thread all the same.
    return m_isMain ? isMainThread() : std::this_thread::get_id() == m_thread;
}

void RunLoop::addTimer(std::shared_ptr<RunLoopTimer> const& timer, std::string const& mode)
{
    if (!timer || !timer->isValid())
        return;
    {
        std::lock_guard lock(m_mutex);
        // The stamp orders timers due at the same instant; the wake lets a loop sleeping on
        // another thread recompute its deadline for the new timer.
        timer->m_order = m_timerOrder++;
        m_timers.push_back({timer, mode});
    }
    wakeFromOtherThread();
}

void RunLoop::removeTimer(std::shared_ptr<RunLoopTimer> const& timer)
{
    if (!timer)
        return;
    // Invalidated before the lock is taken: a timer that fireDueTimer has already taken out of the
    // list but not yet fired is then skipped by its exchange.
    timer->invalidate();
    std::lock_guard lock(m_mutex);
    std::erase_if(m_timers, [&](Entry const& e) { return e.timer == timer; });
}

void RunLoop::perform(std::function<void()> call, std::string const& mode)
{
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back({std::move(call), mode});
    }
    wakeFromOtherThread();
}

void RunLoop::addSource(std::shared_ptr<RunLoopSource> const& source, std::string const& mode)
{
    if (!source)
        return;
    {
        // Lock order: the source's membership, then a previous loop's mutex (inside dropSource),
        // then this loop's, then the source's own. Re-adding to the same loop replaces the entry,
        // so its first turn comes again.
        std::lock_guard membership(source->m_membership);
        if (std::shared_ptr<RunLoop> const previous = source->runLoop())
            previous->dropSource(*source);
        std::lock_guard lock(m_mutex);
        m_sources.push_back({source, mode});
        std::lock_guard sourceLock(source->m_mutex);
        source->m_loop = weak_from_this();
        source->m_mode = mode;
    }
    wakeFromOtherThread(); // its first turn is due
}

void RunLoop::removeSource(RunLoopSource& source)
{
    std::lock_guard membership(source.m_membership);
    dropSource(source);
}

void RunLoop::dropSource(RunLoopSource& source)
{
    std::lock_guard lock(m_mutex);
    // Only the loop the source is actually in clears its loop and mode; a loop it has already left
    // finds no entry and leaves them alone.
    if (!std::erase_if(m_sources, [&](SourceEntry const& e) { return e.source.get() == &source; }))
        return;
    std::lock_guard sourceLock(source.m_mutex);
    source.m_loop.reset();
    source.m_mode.clear();
}

void RunLoop::signalSource(RunLoopSource const& source)
{
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_sources.begin(), m_sources.end(), [&](SourceEntry const& e) { return e.source.get() == &source; });
        if (it == m_sources.end())
            return;
        // A flag, not a count: three signals before the next pass give one perform.
        it->signalled = true;
    }
    wakeFromOtherThread();
}

void RunLoop::turnSources(std::string const& mode)
{
    // One at a time: a first turn may add or remove sources.
    for (;;) {
        std::shared_ptr<RunLoopSource> source;
        {
            std::lock_guard lock(m_mutex);
            auto it = std::find_if(m_sources.begin(), m_sources.end(),
                                   [&](SourceEntry const& e) { return !e.turned && runsIn(e.mode, mode); });
            if (it == m_sources.end())
                return;
            // Marked before the call, and the search restarts each time, so a first turn that runs
            // a nested loop or changes the list is neither repeated nor skipped.
            it->turned = true;
            source = it->source;
        }
        if (source->m_firstTurn)
            source->m_firstTurn();
    }
}

bool RunLoop::performSources(std::string const& mode)
{
    bool handled = false;
    for (;;) {
        std::shared_ptr<RunLoopSource> source; // alive even if it is removed while it performs
        {
            std::lock_guard lock(m_mutex);
            auto it = std::find_if(m_sources.begin(), m_sources.end(),
                                   [&](SourceEntry const& e) { return e.signalled && runsIn(e.mode, mode); });
            if (it == m_sources.end())
                return handled;
            // Cleared before perform runs, so a signal arriving during the perform causes one more
            // perform.
            it->signalled = false;
            source = it->source;
        }
        source->m_perform();
        handled = true;
    }
}

int RunLoop::addFileDescriptor(int fd, std::function<void()> onReadable, std::string const& mode)
{
    int id = 0;
    {
        std::lock_guard lock(m_mutex);
        // Ids start at 1, so 0 never names a descriptor. The entry exists before watch, so an
        // immediate report from the waiter finds it; if the waiter cannot start, the entry is
        // withdrawn and 0 returned.
        id = m_nextReadable++;
        m_readables.emplace(id, Readable{std::make_shared<std::function<void()>>(std::move(onReadable)), mode});
    }
    if (m_waiter.watch(id, fd))
        return id;
    std::lock_guard lock(m_mutex);
    m_readables.erase(id);
    return 0;
}

void RunLoop::removeFileDescriptor(int id)
{
    {
        std::unique_lock lock(m_mutex);
        // Erased first, so a report from the waiter arriving now is dropped and readReadable no
        // longer picks the descriptor.
        m_readables.erase(id);
        // The handler runs on the loop's thread: there it has either returned or is the caller.
        if (!onOwnThread())
            m_readableDone.wait(lock, [&] { return std::find(m_runningReadables.begin(), m_runningReadables.end(), id) == m_runningReadables.end(); });
    }
    // Not under m_mutex: the waiter's report takes it.
    m_waiter.unwatch(id);
}

bool RunLoop::readReadable(std::string const& mode)
{
    bool handled = false;
    for (;;) {
        int id = 0;
        std::shared_ptr<std::function<void()>> onReadable;
        {
            std::lock_guard lock(m_mutex);
            auto it = std::find_if(m_readables.begin(), m_readables.end(),
                                   [&](auto const& r) { return r.second.ready && runsIn(r.second.mode, mode); });
            if (it == m_readables.end())
                return handled;
            it->second.ready = false;
            id = it->first;
            onReadable = it->second.onReadable; // alive even if it removes itself
            // Recorded so that removeFileDescriptor on another thread can wait until this handler
            // returns.
            m_runningReadables.push_back(id);
        }
        (*onReadable)();
        {
            std::lock_guard lock(m_mutex);
            m_runningReadables.erase(std::find(m_runningReadables.begin(), m_runningReadables.end(), id));
        }
        m_readableDone.notify_all();
        // Re-armed only after the handler has read, so the waiter does not report the same input
        // again meanwhile; for an id the handler removed, the waiter no longer knows it and rearm
        // does nothing.
        m_waiter.rearm(id);
        handled = true;
    }
}

int RunLoop::addBeforeWaitingObserver(std::function<void()> observer)
{
    // No lock: observers are only touched on the loop's thread. Ids only grow, which the ordering
    // in notifyBeforeWaiting relies on.
    int id = m_nextObserver++;
    m_observers.push_back({id, std::make_shared<std::function<void()>>(std::move(observer))});
    return id;
}

void RunLoop::removeObserver(int id)
{
    std::erase_if(m_observers, [id](Observer const& o) { return o.id == id; });
}

void RunLoop::notifyBeforeWaiting()
{
    // In id order without copying the list, which would allocate on every turn: an observer may
    // add observers (they run from the next turn) or remove any (a removed one no longer runs).
    int const last = m_nextObserver - 1;
    int done = 0;
    for (;;) {
        // The next observer after the last one run, up to the highest id at entry: with ids 1, 2
        // and 3, if observer 1 removes 2 and adds 4, this turn runs 1 and then 3.
        auto it = std::find_if(m_observers.begin(), m_observers.end(), [&](Observer const& o) { return o.id > done && o.id <= last; });
        if (it == m_observers.end())
            return;
        done = it->id;
        std::shared_ptr<std::function<void()>> const fn = it->fn; // alive even if it removes itself
        (*fn)();
    }
}

void RunLoop::setEventSource(IRunLoopEventSource* source) { m_source.store(source); }

void RunLoop::wake()
{
    if (IRunLoopEventSource* source = m_source.load()) {
        source->wake();
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so a waitOwn between its check and its wait cannot miss it.
        m_woken = true;
    }
    m_wakeup.notify_all();
}

void RunLoop::wakeFromOtherThread()
{
    // On its own thread the loop is not waiting: it looks at its calls and timers again before
    // it next waits. Waking it anyway would cost a second turn, and a syscall, on every tick.
    if (!onOwnThread())
        wake();
}

void RunLoop::stop()
{
    // A count, not a flag: each stop ends one runMode, and one made while nothing runs ends the
    // next run at once.
    m_stopRequests.fetch_add(1);
    wake();
}

std::string RunLoop::currentMode() const { return m_modes.empty() ? std::string() : m_modes.back(); }

bool RunLoop::performPosted(std::string const& mode)
{
    // One call at a time, so that a nested run inside a call goes on with the next ones.
    bool handled = false;
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard lock(m_mutex);
            // The first call whose mode matches; calls for other modes keep their place in the
            // queue until such a mode runs.
            auto it = std::find_if(m_calls.begin(), m_calls.end(), [&](Call const& c) { return runsIn(c.mode, mode); });
            if (it == m_calls.end())
                return handled;
            call = std::move(it->call);
            m_calls.erase(it);
        }
        call();
        handled = true;
    }
}

bool RunLoop::hasPending(std::string const& mode)
{
    std::lock_guard lock(m_mutex);
    // Checked after the observers, which may post calls, signal sources or add sources still
    // waiting for their first turn; any of these prevents the wait.
    return std::any_of(m_calls.begin(), m_calls.end(), [&](Call const& c) { return runsIn(c.mode, mode); })
           || std::any_of(m_sources.begin(), m_sources.end(),
                          [&](SourceEntry const& e) { return (e.signalled || !e.turned) && runsIn(e.mode, mode); })
           || std::any_of(m_readables.begin(), m_readables.end(),
                          [&](auto const& r) { return r.second.ready && runsIn(r.second.mode, mode); });
}

bool RunLoop::fireDueTimer(std::string const& mode)
{
    std::shared_ptr<RunLoopTimer> due;
    {
        std::lock_guard lock(m_mutex);
        // Invalidated timers are dropped here, since invalidate itself does not touch the loop.
        std::erase_if(m_timers, [](Entry const& e) { return !e.timer->isValid(); });
        TimePoint const now = platform::darwin::now();
        auto best = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (!runsIn(it->mode, mode) || it->timer->m_fireDate > now)
                continue;
            // The earliest fire date wins, ties going to the lower stamp: timers A (10 ms, order
            // 5) and B (10 ms, order 2) fire B first. Only one fires per pass.
            if (best == m_timers.end() || it->timer->m_fireDate < best->timer->m_fireDate
                || (it->timer->m_fireDate == best->timer->m_fireDate && it->timer->m_order < best->timer->m_order))
                best = it;
        }
        if (best == m_timers.end())
            return false;
        due = best->timer;
        m_timers.erase(best);
    }
    // One-shot: the timer is gone from the loop before its action runs, so the action may add
    // it (or a new one) again or run a nested loop.
    if (due->m_valid.exchange(false))
        due->m_action();
    return true;
}

std::optional<TimePoint> RunLoop::nextTimerDate(std::string const& mode)
{
    std::lock_guard lock(m_mutex);
    std::optional<TimePoint> next;
    for (Entry const& e : m_timers)
        if (e.timer->isValid() && runsIn(e.mode, mode) && (!next || e.timer->m_fireDate < *next))
            next = e.timer->m_fireDate;
    return next;
}

void RunLoop::waitOwn(std::optional<TimePoint> deadline)
{
    // One sleep to the deadline, ended early by wake(): no polling while idle.
    std::unique_lock lock(m_mutex);
    // Loops over spurious wakeups; m_woken is reset afterwards so a wake already consumed does not
    // end the next wait.
    while (!m_woken && (!deadline || platform::darwin::now() < *deadline)) {
        if (deadline)
            platform::darwin::waitUntil(m_wakeup, lock, *deadline);
        else
            m_wakeup.wait(lock);
    }
    m_woken = false;
}

RunLoop::Result RunLoop::runMode(std::string const& mode, std::optional<TimePoint> limit, bool returnAfterSourceHandled)
{
    // Pop's destructor pops the mode on every return, so currentMode reflects the innermost active
    // run.
    m_modes.push_back(mode);
    struct Pop {
        std::vector<std::string>& modes;
        ~Pop() { modes.pop_back(); }
    } pop{m_modes};

    for (;;) {
        // A stop that arrived before this run began ends it here at once.
        if (m_stopRequests.load() > 0) {
            m_stopRequests.fetch_sub(1);
            return Result::Stopped;
        }
        turnSources(mode);
        bool handled = performPosted(mode);
        handled = performSources(mode) || handled;
        handled = readReadable(mode) || handled;
        handled = fireDueTimer(mode) || handled;
        if (IRunLoopEventSource* source = m_source.load())
            handled = source->dispatchPending() || handled;
        if (handled && returnAfterSourceHandled)
            return Result::HandledSource;
        // A stop requested by a handler is honoured on the next pass, without calling the
        // observers or waiting.
        if (m_stopRequests.load() > 0)
            continue;

        notifyBeforeWaiting();

        if (hasPending(mode) || m_stopRequests.load() > 0)
            continue;
        std::optional<TimePoint> deadline = nextTimerDate(mode);
        if (limit) {
            // The limit is checked only after a full pass with nothing pending: a run whose limit
            // has already passed still handles what is ready once.
            if (platform::darwin::now() >= *limit)
                return Result::TimedOut;
            // Sleeps until the sooner of the next timer and the limit; with neither, until woken.
            if (!deadline || *limit < *deadline)
                deadline = limit;
        }
        // A second due timer (only one fires per pass), or one added meanwhile, leads back to the
        // top instead of a wait.
        if (deadline && *deadline <= platform::darwin::now())
            continue;
        if (IRunLoopEventSource* source = m_source.load())
            source->wait(deadline);
        else
            waitOwn(deadline);
    }
}

void RunLoop::run()
{
    // With no limit and returnAfterSourceHandled false, runMode returns only Stopped, so the first
    // stop() ends run.
    while (runMode(kCFRunLoopDefaultMode, std::nullopt, false) != Result::Stopped) {
    }
}

void RunLoop::reset()
{
    // Sources, descriptors and observers are kept. Timers are invalidated as well as dropped, so
    // one still held elsewhere is rejected if added again.
    std::lock_guard lock(m_mutex);
    for (Entry& e : m_timers)
        e.timer->invalidate();
    m_timers.clear();
    m_calls.clear();
    m_stopRequests.store(0);
    m_woken = false;
}

} // namespace platform::foundation
