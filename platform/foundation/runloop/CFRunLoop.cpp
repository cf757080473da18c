/*
 * Forwards the CF run-loop calls to RunLoop and ignores null arguments; removal acts only when the
 * source is attached to that same loop and mode.
 */
#include "platform/foundation/runloop/CFRunLoop.h"

namespace platform::foundation {

CFRunLoopRef CFRunLoopGetCurrent() { return &RunLoop::current(); }

void CFRunLoopAddSource(CFRunLoopRef runLoop, CFRunLoopSourceRef source, char const* mode)
{
    if (!runLoop || !source || !mode)
        return;
    // shared_from_this gives the loop a shared owner, which needs the source to be owned by a
    // shared_ptr already.
    runLoop->addSource(source->shared_from_this(), mode);
}

void CFRunLoopRemoveSource(CFRunLoopRef runLoop, CFRunLoopSourceRef source, char const* mode)
{
    if (!runLoop || !source || !mode)
        return;
    if (source->runLoop().get() == runLoop && source->mode() == mode)
        runLoop->removeSource(*source);
}

} // namespace platform::foundation
