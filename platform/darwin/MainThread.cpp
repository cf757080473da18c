/*
 * Routes tasks to the main thread through one mutex-guarded state: the installed dispatcher if
 * there is one, else a queue that runQueuedTasks drains in order.
 */
#include "platform/darwin/MainThread.h"

#include <deque>
#include <mutex>

namespace platform::darwin {
namespace {

struct State {
  std::mutex mutex;
  Dispatcher dispatcher;
  std::deque<Task> queue;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

void setMainThreadDispatcher(Dispatcher dispatcher) {
  std::lock_guard lock(state().mutex);
  state().dispatcher = std::move(dispatcher);
}

void dispatchToMainThread(Task task) {
  Dispatcher dispatcher;
  {
    std::lock_guard lock(state().mutex);
    if (!state().dispatcher) {
      state().queue.push_back(std::move(task));
      return;
    }
    dispatcher = state().dispatcher;
  }
  // The dispatcher is copied and called outside the lock, so it may dispatch again or be replaced
  // without deadlock.
  dispatcher(std::move(task));
}

std::size_t runQueuedTasks() {
  std::size_t ran = 0;
  for (;;) {
    Task task;
    {
      std::lock_guard lock(state().mutex);
      if (state().queue.empty()) return ran;
      task = std::move(state().queue.front());
      state().queue.pop_front();
    }
    // The task runs unlocked, so it may queue more tasks, which this loop runs before returning.
    task();
    ++ran;
  }
}

}  // namespace platform::darwin
