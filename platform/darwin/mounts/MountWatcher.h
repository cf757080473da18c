#pragma once
// Watches the mount table and reports every mount and unmount to a listener on the main thread,
// through the post function its owner gives it (the main queue lives in a library above this
// one). libmount's monitor tells when the kernel's table changes. Under another systemRoot()
// (Mounts.h) nothing signals: tests change their fixture table and call check().
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct libmnt_monitor;

namespace platform::darwin {

class MountWatcher {
 public:
  struct Change {
    bool mounted;            // false: unmounted
    std::string mountPoint;
  };
  using Listener = std::function<void(const Change&)>;
  using Task = std::function<void()>;
  // Runs the task on the main thread later, never inside the call; callable from any thread.
  using Post = std::function<void(Task)>;

  // The listener runs on the main thread, one call per change, until stop; each change reaches
  // the main thread as one task given to post.
  MountWatcher(Post post, Listener listener);
  // Stops the watch.
  ~MountWatcher();
  MountWatcher(const MountWatcher&) = delete;
  MountWatcher& operator=(const MountWatcher&) = delete;

  // Takes the current table as known and watches it on a thread of its own, which wakes when
  // libmount's monitor reports a change of the kernel's table. False when the table cannot be
  // opened, the monitor not made or the thread not started (nothing is watched then); true at
  // once when already watching. Any thread.
  bool start();
  // Ends the watch and joins the thread; changes handed to the main thread but not yet delivered
  // are dropped (their tasks still run, and do nothing). Any thread but the main thread's
  // listener call itself.
  void stop();
  // Compares the table with the known one and hands the differences to the main thread: unmounts
  // first, then mounts in the table's order. What the watch thread does on every signal; tests
  // call it after changing a fixture table. Any thread.
  void check();

 private:
  struct Delivery {
    std::mutex mutex;
    Listener listener;
    bool active = true;
  };

  std::map<std::string, int> readTable(std::vector<std::string>* order) const;
  void run(libmnt_monitor* monitor, int stopFd);

  Post m_post;
  std::shared_ptr<Delivery> m_delivery;
  std::mutex m_mutex;                   // the known table
  std::map<std::string, int> m_known;  // mount point -> times mounted
  std::thread m_thread;
  int m_stopFd = -1;
};

}  // namespace platform::darwin
