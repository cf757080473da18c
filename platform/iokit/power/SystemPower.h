#pragma once
// IOKit's system power notifications (IORegisterForSystemPower and friends). Linux offers no
// such notice without a session bus, so the notices come from postSystemPowerMessage, which a
// test (or a future logind watcher) calls. A message is delivered to every registration whose
// run-loop source is in the main run loop, on the main thread, while the loop runs in the
// source's mode.

#include <cstdint>
#include <string>

namespace platform::iokit {

using io_connect_t = std::uint32_t;
using io_object_t = std::uint32_t;
using io_service_t = std::uint32_t;
using natural_t = std::uint32_t;
using IOReturn = int;

enum : natural_t {
    kIOMessageCanSystemSleep = 0xE0000270,
    kIOMessageSystemWillSleep = 0xE0000280,
    kIOMessageSystemHasPoweredOn = 0xE0000300,
};

struct IONotificationPort;
using IONotificationPortRef = IONotificationPort*;
struct IORunLoopSource;
using CFRunLoopSourceRef = IORunLoopSource*;

using IOServiceInterestCallback = void (*)(void* refcon, io_service_t service, natural_t messageType, void* messageArgument);

// Main thread. Creates a port (stored in *port) and a notifier (*notifier), and returns the
// root power-domain connection (never 0 here).
io_connect_t IORegisterForSystemPower(void* refcon, IONotificationPortRef* port, IOServiceInterestCallback callback, io_object_t* notifier);
// Main thread: ends the registration of the notifier; 0 on success.
IOReturn IODeregisterForSystemPower(io_object_t* notifier);
// Main thread: frees the port (and ends a registration still made through it); null is ignored.
void IONotificationPortDestroy(IONotificationPortRef port);
// The port's run-loop source, owned by the port; null for a null port.
CFRunLoopSourceRef IONotificationPortGetRunLoopSource(IONotificationPortRef port);
// Main thread: messages of the port are delivered while the main loop runs in the mode.
void CFRunLoopAddSource(void* runLoop, CFRunLoopSourceRef source, char const* mode);
void* CFRunLoopGetCurrent();
// Any thread: acknowledges a sleep message; counted for postSystemPowerMessage's callers.
IOReturn IOAllowPowerChange(io_connect_t connect, long notificationId);

// Any thread: sends the message to every registration whose source is in the run loop. The
// message argument is a fresh notification id; returns it.
long postSystemPowerMessage(natural_t messageType);
// Any thread: how many times IOAllowPowerChange acknowledged the id.
int powerChangeAcknowledgements(long notificationId);

} // namespace platform::iokit
