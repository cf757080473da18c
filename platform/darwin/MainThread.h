#pragma once
// Hands work to the main thread. The application's run loop installs its own dispatcher once it
// exists; until then tasks wait in a queue that the main thread runs with runQueuedTasks.
#include <cstddef>
#include <functional>

namespace platform::darwin {

using Task = std::function<void()>;
using Dispatcher = std::function<void(Task)>;

// Installs the dispatcher that carries tasks to the main thread (null: the built-in queue).
// Tasks still queued stay queued. Any thread; takes the queue's mutex.
void setMainThreadDispatcher(Dispatcher dispatcher);

// Hands the task to the main thread through the installed dispatcher, or queues it. Any thread;
// never blocks beyond the queue's mutex; the task runs later, never inside this call.
void dispatchToMainThread(Task task);

// Runs the queued tasks in order, including those queued while it runs, and returns how many
// ran. Main thread only.
std::size_t runQueuedTasks();

}  // namespace platform::darwin
