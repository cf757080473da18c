/*
 * Watches the mount table by keeping a count per mount point: start records the current table, a
 * watch thread polls libmount's monitor and a stop eventfd, and check compares a fresh table with
 * the known one. Each change goes out as a task through the owner's post function; every task
 * holds the shared Delivery, so a task that runs after stop, or after the watcher is destroyed,
 * finds active false and does nothing.
 */
#include "platform/darwin/mounts/MountWatcher.h"

#include "platform/darwin/mounts/Mounts.h"
#include "platform/darwin/system/Sysctl.h"

#include <fcntl.h>
#include <libmount/libmount.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform::darwin {

MountWatcher::MountWatcher(Post post, Listener listener)
    : m_post(std::move(post)), m_delivery(std::make_shared<Delivery>()) {
  m_delivery->listener = std::move(listener);
}

MountWatcher::~MountWatcher() { stop(); }

std::map<std::string, int> MountWatcher::readTable(std::vector<std::string>* order) const {
  std::map<std::string, int> table;
  for (const auto& fs : getMountedFileSystems()) {
    ++table[fs.mountOnName];
    if (order) order->push_back(fs.mountOnName);
  }
  return table;
}

bool MountWatcher::start() {
  if (m_thread.joinable()) return true;
  {
    std::lock_guard lock(m_delivery->mutex);
    m_delivery->active = true;
  }
  // Opened only to prove the table is readable; readTable reads it again by path later.
  const int tableFd = ::open((systemRoot() / "proc/self/mountinfo").c_str(), O_RDONLY | O_CLOEXEC);
  if (tableFd < 0) return false;
  ::close(tableFd);
  // Only the kernel's own table signals its changes; a fixture table under another root is
  // checked by whoever changes it, and the machine's mounts must not reach it.
  libmnt_monitor* monitor = nullptr;
  // Under a fixture root no monitor is made, and run then polls only the stop descriptor.
  if (systemRoot() == "/") {
    monitor = mnt_new_monitor();
    if (!monitor) return false;
    if (mnt_monitor_enable_kernel(monitor, 1) != 0 || mnt_monitor_get_fd(monitor) < 0) {
      mnt_unref_monitor(monitor);
      return false;
    }
  }
  const int stopFd = ::eventfd(0, EFD_CLOEXEC);
  if (stopFd < 0) {
    mnt_unref_monitor(monitor);
    return false;
  }
  {
    std::lock_guard lock(m_mutex);
    m_known = readTable(nullptr);
  }
  try {
    // From here the thread owns the monitor and releases it when run ends.
    m_thread = std::thread([this, monitor, stopFd] { run(monitor, stopFd); });
  } catch (const std::system_error&) {
    mnt_unref_monitor(monitor);
    ::close(stopFd);
    return false;
  }
  m_stopFd = stopFd;
  return true;
}

void MountWatcher::stop() {
  {
    std::lock_guard lock(m_delivery->mutex);
    m_delivery->active = false;
  }
  if (!m_thread.joinable()) return;
  const std::uint64_t one = 1;
  // Writing to the eventfd makes the watch thread's poll return on the stop descriptor; EINTR is
  // retried so an interrupted write is not lost before the join.
  while (::write(m_stopFd, &one, sizeof one) < 0 && errno == EINTR) {
  }
  m_thread.join();
  ::close(m_stopFd);
  m_stopFd = -1;
}

void MountWatcher::run(libmnt_monitor* monitor, int stopFd) {
  // The monitor's descriptor turns readable when the kernel's table has changed; without a
  // monitor the thread only waits for stop.
  pollfd fds[2] = {{stopFd, POLLIN, 0}, {monitor ? mnt_monitor_get_fd(monitor) : -1, POLLIN, 0}};
  for (;;) {
    if (::poll(fds, monitor ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Stop takes precedence over a table change reported in the same wake-up.
    if (fds[0].revents != 0) break;
    if (fds[1].revents == 0) continue;
    bool changed = false;
    while (mnt_monitor_next_change(monitor, nullptr, nullptr) == 0) changed = true;
    // The loop above drains every pending change, so a burst of mounts leads to one check.
    if (changed) check();
  }
  mnt_unref_monitor(monitor);
}

void MountWatcher::check() {
  std::vector<std::string> order;
  std::vector<Change> changes;
  {
    std::lock_guard lock(m_mutex);
    std::map<std::string, int> now = readTable(&order);
    for (const auto& [point, count] : m_known) {
      const auto it = now.find(point);
      // One unmount per instance gone: a point known twice and now present once gives one unmount.
      for (int i = it == now.end() ? 0 : it->second; i < count; ++i) changes.push_back({false, point});
    }
    std::map<std::string, int> seen;
    for (const auto& point : order) {
      const int n = ++seen[point];
      const auto it = m_known.find(point);
      // n counts this point's occurrences so far in table order, so only the instances beyond the
      // known count are reported as mounted, in the order they appear.
      if (n > (it == m_known.end() ? 0 : it->second)) changes.push_back({true, point});
    }
    m_known = std::move(now);
  }
  for (auto& change : changes) {
    m_post([delivery = m_delivery, change = std::move(change)] {
      Listener listener;
      {
        std::lock_guard lock(delivery->mutex);
        if (!delivery->active) return;
        listener = delivery->listener;
      }
      listener(change);
    });
  }
}

}  // namespace platform::darwin
