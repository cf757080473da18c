/*
 * Backs the application's deferred calls with Grand Central Dispatch on the main queue. Each timer
 * is a cancellable block kept in m_pending under m_lock until it runs or is cancelled, and
 * termination goes through NSApp's delayed perform.
 */
#include "ui/app/ImplApplication.h"

#include "platform/appkit/core/AppKit.h"
#include "ui/event/EventIds.h"

namespace ZV::UIA::DETAIL {

using namespace platform::dispatch;

ImplApplication::~ImplApplication()
{
    std::lock_guard lock(m_lock);
    for (auto const& [handle, block] : m_pending)
        dispatch_block_cancel(block);
    m_pending.clear();
}

TimerHandle ImplApplication::executeAfter(std::chrono::microseconds delay, std::function<void()> fn)
{
    std::lock_guard lock(m_lock);
    // Handles count up from 0 and are not reused: 0, 1, 2 and so on.
    TimerHandle const handle = m_nextHandle++;
    dispatch_block_t block = dispatch_block_create(DISPATCH_BLOCK_DETACHED, [this, handle, fn = std::move(fn)] {
        fn();
        std::lock_guard inner(m_lock);
        // The entry is erased only after fn returns, so a cancelTimer call made during fn still
        // finds it.
        m_pending.erase(handle);
    });
    m_pending[handle] = block;
    // Microseconds times 1000 gives the nanoseconds dispatch_walltime expects: 1 ms becomes
    // 1,000,000 ns from now.
    dispatch_after(dispatch_walltime(nullptr, delay.count() * 1000), dispatch_get_main_queue(), block);
    return handle;
}

void ImplApplication::cancelTimer(TimerHandle handle)
{
    std::lock_guard lock(m_lock);
    auto it = m_pending.find(handle);
    if (it == m_pending.end())
        return;
    dispatch_block_cancel(it->second);
    m_pending.erase(it);
}

void ImplApplication::executeOnMainThread(std::function<void()> fn) { dispatch_async(dispatch_get_main_queue(), std::move(fn)); }

void ImplApplication::postCommandExecuteEvent(std::uint32_t command)
{
    if (command != kCommandQuit)
        return;
    using platform::objc::selector;
    // A zero delay still defers terminate to a later run-loop turn, never inside the current
    // event.
    platform::objc::send(platform::appkit::NSApp(), selector("performSelector:withObject:afterDelay:"), selector("terminate:"), id(nullptr), 0.0);
}

} // namespace ZV::UIA::DETAIL
