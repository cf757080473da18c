#pragma once
// CoreFoundation's run-loop calls for sources that other stand-ins own (an IOKit notification
// port's source). The process has one run loop, the main thread's (RunLoop.h): a source added
// to it records the mode, and its owner delivers its work with RunLoop::perform in that mode.

#include "platform/foundation/runloop/RunLoop.h"

#include <mutex>
#include <string>

namespace platform::foundation {

// A run-loop source. Any thread.
class CFRunLoopSource {
public:
    // The mode the source was added in; empty while it is in no run loop.
    std::string mode() const;

private:
    friend void CFRunLoopAddSource(RunLoop* runLoop, CFRunLoopSource* source, char const* mode);
    friend void CFRunLoopRemoveSource(RunLoop* runLoop, CFRunLoopSource* source, char const* mode);
    mutable std::mutex m_mutex;
    std::string m_mode;
};

using CFRunLoopRef = RunLoop*;
using CFRunLoopSourceRef = CFRunLoopSource*;

// The main run loop: the only one in the process, whichever thread asks.
CFRunLoopRef CFRunLoopGetCurrent();
// Any thread: the source's work runs while the loop runs in the mode. Null arguments are ignored.
void CFRunLoopAddSource(CFRunLoopRef runLoop, CFRunLoopSourceRef source, char const* mode);
// Any thread: the source's work no longer runs in the mode. Null arguments or a source that is
// not in the mode are ignored.
void CFRunLoopRemoveSource(CFRunLoopRef runLoop, CFRunLoopSourceRef source, char const* mode);

} // namespace platform::foundation
