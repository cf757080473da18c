#pragma once
// The macOS part of the application object: deferred calls on the main queue, cancellable by
// handle, and calls posted to the main thread. executeAfter and cancelTimer may be called on
// any thread; the functions always run on the main thread, never under the table's lock.

#include "platform/dispatch/Dispatch.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace ZV::UIA {

class Application;
using TimerHandle = std::uint64_t;

namespace DETAIL {

class ImplApplication {
public:
    explicit ImplApplication(Application* application) : m_application(application) {}
    // Cancels every pending deferred call: those never run.
    ~ImplApplication();
    ImplApplication(ImplApplication const&) = delete;
    ImplApplication& operator=(ImplApplication const&) = delete;

    TimerHandle executeAfter(std::chrono::microseconds delay, std::function<void()> fn);
    void cancelTimer(TimerHandle handle);
    void executeOnMainThread(std::function<void()> fn);
    // 'quit' schedules NSApp terminate: at the next turn; other commands are ignored.
    void postCommandExecuteEvent(std::uint32_t command);

private:
    Application* m_application; // the owner
    std::mutex m_lock;
    std::map<TimerHandle, platform::dispatch::dispatch_block_t> m_pending;
    TimerHandle m_nextHandle = 0;
};

} // namespace DETAIL
} // namespace ZV::UIA
