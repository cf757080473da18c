#pragma once
// The notification port of the IOKit stand-in. Matching notifications made through it are kept
// by the registry (core/Registry.h) and delivered when the port's run-loop source is performed:
// on the thread of the loop it was added to, in its mode. A system power registration keeps its
// callback here and is delivered on the same loop, in the same mode.

#include "platform/foundation/runloop/CFRunLoop.h"
#include "platform/iokit/IOKitLib.h"

#include <cstdint>

namespace platform::iokit {

struct IONotificationPort {
    // The registry's number for the port, never given to another one: a call of its source that
    // comes after the port is freed finds no port of that number.
    std::uint64_t id = 0;
    // Made with the port and invalidated when it is destroyed.
    std::shared_ptr<platform::foundation::CFRunLoopSource> source;
    // The system power registration made through the port; notifier 0 when there is none.
    void* refcon = nullptr;
    IOServiceInterestCallback callback = nullptr;
    io_object_t notifier = 0;
};

namespace core {
// A new port, counted as an outstanding object until IONotificationPortDestroy.
IONotificationPortRef makeNotificationPort();
} // namespace core

} // namespace platform::iokit
