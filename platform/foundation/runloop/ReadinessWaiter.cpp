#include "platform/foundation/runloop/ReadinessWaiter.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <vector>

namespace platform::foundation {

namespace {

// Whether input is left to read. A descriptor that cannot tell (no FIONREAD) counts as having
// none: at hang-up its owner reads it to the end in one go.
bool inputLeft(int fd)
{
    int bytes = 0;
    return ::ioctl(fd, FIONREAD, &bytes) == 0 && bytes > 0;
}

} // namespace

ReadinessWaiter::ReadinessWaiter(std::function<void(int id)> ready)
    : m_ready(std::move(ready))
{
}

ReadinessWaiter::~ReadinessWaiter() { stopThread(); }

std::uint64_t ReadinessWaiter::changedLocked()
{
    std::uint64_t const one = 1;
    [[maybe_unused]] ssize_t const n = ::write(m_controlFd, &one, sizeof one);
    return ++m_generation;
}

bool ReadinessWaiter::watch(int id, int fd)
{
    std::lock_guard lifecycle(m_lifecycle);
    if (!m_thread.joinable()) {
        // Without it a change could not interrupt the poll, and unwatch would wait for ever.
        int const controlFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (controlFd < 0)
            return false;
        std::lock_guard lock(m_mutex);
        m_controlFd = controlFd;
        m_stop = false;
        m_thread = std::thread([this] { run(); });
    }
    std::lock_guard lock(m_mutex);
    m_watched[id] = Watched{fd};
    changedLocked();
    return true;
}

void ReadinessWaiter::unwatch(int id)
{
    std::lock_guard lifecycle(m_lifecycle);
    bool empty = false;
    {
        std::unique_lock lock(m_mutex);
        if (!m_watched.erase(id))
            return;
        std::uint64_t const generation = changedLocked();
        empty = m_watched.empty();
        if (!empty)
            m_polling.wait(lock, [&] { return m_polledGeneration >= generation; });
    }
    if (empty)
        stopThread();
}

void ReadinessWaiter::rearm(int id)
{
    std::lock_guard lock(m_mutex);
    auto it = m_watched.find(id);
    if (it == m_watched.end() || it->second.armed || it->second.ended)
        return;
    // After a hang-up only what is left can make it ready again.
    if (it->second.hungUp && !inputLeft(it->second.fd)) {
        it->second.ended = true;
        return;
    }
    it->second.armed = true;
    changedLocked();
}

void ReadinessWaiter::stopThread()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        changedLocked();
    }
    m_thread.join();
    std::lock_guard lock(m_mutex);
    ::close(m_controlFd);
    m_controlFd = -1; // a late rearm writes nowhere, never to a descriptor that reuses the number
}

void ReadinessWaiter::run()
{
    std::vector<pollfd> fds;
    std::vector<int> ids;
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
            // The control descriptor is drained before the set is taken, so a change made after
            // this point interrupts the poll below.
            std::uint64_t value;
            [[maybe_unused]] ssize_t const n = ::read(m_controlFd, &value, sizeof value);
            fds.assign(1, pollfd{m_controlFd, POLLIN, 0});
            ids.assign(1, -1);
            for (auto const& [id, watched] : m_watched) {
                if (!watched.armed)
                    continue;
                fds.push_back(pollfd{watched.fd, POLLIN | POLLRDHUP, 0});
                ids.push_back(id);
            }
            m_polledGeneration = m_generation;
        }
        m_polling.notify_all();
        if (::poll(fds.data(), fds.size(), -1) <= 0)
            continue;
        for (std::size_t i = 1; i < fds.size(); ++i) {
            short const revents = fds[i].revents;
            if (!(revents & (POLLIN | POLLERR | POLLHUP | POLLRDHUP | POLLNVAL)))
                continue;
            {
                std::lock_guard lock(m_mutex);
                auto it = m_watched.find(ids[i]);
                if (it == m_watched.end() || !it->second.armed)
                    continue;
                it->second.armed = false;
                // A hang-up ends the descriptor once nothing is left to read (poll would report
                // it at once every time), a closed descriptor at once.
                it->second.hungUp = (revents & (POLLHUP | POLLRDHUP)) != 0;
                it->second.ended = (revents & POLLNVAL) || (it->second.hungUp && !inputLeft(it->second.fd));
            }
            m_ready(ids[i]);
        }
    }
}

} // namespace platform::foundation
