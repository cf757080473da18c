/*
 * Maps the dispatch calls onto the main run loop in its common modes: dispatch_async posts a
 * function, and dispatch_after adds a timer. A shared cancel flag, read by runBlock when the timer
 * fires, makes a cancelled block skip its work. The queue arguments are never read; the handle is
 * just the address of one static object.
 */
#include "platform/dispatch/Dispatch.h"

#include "platform/foundation/runloop/RunLoop.h"

namespace platform::dispatch {

using platform::foundation::kCFRunLoopCommonModes;
using platform::foundation::RunLoop;
using platform::foundation::RunLoopTimer;

struct dispatch_queue_s {
};

namespace {
dispatch_queue_s s_mainQueue;

void runBlock(dispatch_block_t const& block)
{
    // The flag is read when the timer fires, not when the block is scheduled, so a cancel at any
    // point before then takes effect.
    if (!block->cancelled.load())
        block->fn();
}
} // namespace

dispatch_queue_t dispatch_get_main_queue() { return &s_mainQueue; }

dispatch_block_t dispatch_block_create(unsigned long, std::function<void()> fn)
{
    auto block = std::make_shared<dispatch_block_s>();
    block->fn = std::move(fn);
    return block;
}

void dispatch_block_cancel(dispatch_block_t const& block)
{
    if (block)
        block->cancelled.store(true);
}

dispatch_time_t dispatch_walltime(void const*, std::int64_t deltaNanoseconds)
{
    // The first argument is not read; the result is always now plus the delta.
    return platform::darwin::now() + std::chrono::nanoseconds(deltaNanoseconds);
}

void dispatch_async(dispatch_queue_t, std::function<void()> fn)
{
    RunLoop::main().perform(std::move(fn), kCFRunLoopCommonModes);
}

void dispatch_after(dispatch_time_t when, dispatch_queue_t, dispatch_block_t const& block)
{
    if (!block)
        return;
    // The timer's function holds its own shared owner of the block, so the block stays alive after
    // the caller drops theirs.
    auto timer = std::make_shared<RunLoopTimer>(when, [block] { runBlock(block); });
    RunLoop::main().addTimer(timer, kCFRunLoopCommonModes);
}

} // namespace platform::dispatch
