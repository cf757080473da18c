#pragma once
// CoreFoundation's run-loop calls for sources that other stand-ins own (an IOKit notification
// port's source). Each thread has its own run loop (RunLoop.h): a source added to one is
// performed on that loop's thread, while that thread runs its loop in the source's mode, and by
// no other thread.

#include "platform/foundation/runloop/RunLoop.h"

namespace platform::foundation {

using CFRunLoopSource = RunLoopSource;
using CFRunLoopRef = RunLoop*;
using CFRunLoopSourceRef = CFRunLoopSource*;

// The calling thread's run loop (RunLoop::current()); the main loop on the main thread.
CFRunLoopRef CFRunLoopGetCurrent();
// Any thread: the source's work runs on the loop's thread while the loop runs in the mode; a
// source that was in another loop or mode leaves it. The source must be owned by a shared_ptr.
// Null arguments are ignored.
void CFRunLoopAddSource(CFRunLoopRef runLoop, CFRunLoopSourceRef source, char const* mode);
// Any thread: the source leaves the loop, and work signalled but not yet performed is dropped.
// Null arguments or a source that is not in that loop and mode are ignored.
void CFRunLoopRemoveSource(CFRunLoopRef runLoop, CFRunLoopSourceRef source, char const* mode);

} // namespace platform::foundation
