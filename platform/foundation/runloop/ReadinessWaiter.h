#pragma once
// Waits, on a thread of its own, until file descriptors have input, and reports which. It never
// reads them: the owner (the run loop) reads them on its own thread, so whatever reacts to the
// input runs there. A descriptor reported ready is not watched again until it is re-armed, so
// the thread does not spin while the owner has yet to read. A descriptor that has hung up
// (POLLHUP, POLLRDHUP) is reported while input is left to read (FIONREAD) and once at least,
// and one closed before its unwatch (POLLNVAL) once; then neither is polled again, since poll
// would report it at once every time. The thread, and the eventfd
// that interrupts its poll, exist only while something is watched.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace platform::foundation {

class ReadinessWaiter {
public:
    // `ready` runs on the waiter's thread with the id of a descriptor that has input.
    explicit ReadinessWaiter(std::function<void(int id)> ready);
    ~ReadinessWaiter();
    ReadinessWaiter(ReadinessWaiter const&) = delete;
    ReadinessWaiter& operator=(ReadinessWaiter const&) = delete;

    // Any thread. The caller keeps fd open until unwatch has returned. False when the thread
    // cannot be started (no eventfd to be had): nothing is watched then.
    bool watch(int id, int fd);
    // Any thread; when it returns, the thread no longer polls the descriptor and reports it no
    // more.
    void unwatch(int id);
    // Any thread: watch a descriptor reported ready again (one that has hung up only while
    // input is left to read; not one that was closed).
    void rearm(int id);

private:
    struct Watched {
        int fd;
        bool armed = true;
        bool hungUp = false; // the other end has closed: armed only while input is left
        bool ended = false;  // hung up with nothing left, or closed: never armed again
    };

    void run();
    void stopThread();
    // Under m_mutex: makes the thread rebuild its poll set; returns the generation to wait for.
    std::uint64_t changedLocked();

    std::function<void(int)> m_ready;
    std::mutex m_lifecycle; // starts and stops of the thread, one at a time
    std::mutex m_mutex;
    std::condition_variable m_polling;
    std::map<int, Watched> m_watched;
    std::uint64_t m_generation = 0;        // changes made
    std::uint64_t m_polledGeneration = 0;  // changes the thread's poll set reflects
    bool m_stop = false;
    int m_controlFd = -1; // an eventfd that interrupts the thread's poll, while it runs
    std::thread m_thread;
};

} // namespace platform::foundation
