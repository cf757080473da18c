#pragma once
// Grand Central Dispatch's main queue, as far as the system uses it: blocks posted from any
// thread and run in order by the main thread's run loop (in all common modes, so also inside
// modal loops), delayed blocks, and blocks that can be cancelled before they run.

#include "platform/darwin/Clock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform::dispatch {

using dispatch_time_t = platform::darwin::TimePoint;

// A block: a function plus its cancellation state. Shared by its creator and the queue.
struct dispatch_block_s {
    std::function<void()> fn;
    std::atomic<bool> cancelled{false};
};
using dispatch_block_t = std::shared_ptr<dispatch_block_s>;

// The only queue there is.
struct dispatch_queue_s;
using dispatch_queue_t = dispatch_queue_s*;
dispatch_queue_t dispatch_get_main_queue();

// Flags of dispatch_block_create; DETACHED is accepted and has no further meaning here.
enum : unsigned long { DISPATCH_BLOCK_DETACHED = 0x2 };

// Any thread; never blocks. The block owns a copy of fn.
dispatch_block_t dispatch_block_create(unsigned long flags, std::function<void()> fn);
// Any thread: a block that has not started never runs; one that runs completes.
void dispatch_block_cancel(dispatch_block_t const& block);

// The time `deltaNanoseconds` after now on the process clock (the "when" argument null: now).
dispatch_time_t dispatch_walltime(void const* when, std::int64_t deltaNanoseconds);

// Any thread; never blocks: runs fn on the main thread at the next turn of its run loop.
void dispatch_async(dispatch_queue_t queue, std::function<void()> fn);
// Any thread; never blocks: runs the block on the main thread once `when` has come, unless it
// has been cancelled by then.
void dispatch_after(dispatch_time_t when, dispatch_queue_t queue, dispatch_block_t const& block);

} // namespace platform::dispatch
