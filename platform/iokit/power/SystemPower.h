#pragma once
// IOKit's system power notifications (IORegisterForSystemPower and friends). Linux offers no
// such notice without a session bus, so the notices come from postSystemPowerMessage, which a
// test (or a future logind watcher) calls. A message is delivered to every registration whose
// port's run-loop source is in a run loop (CFRunLoopAddSource with
// IONotificationPortGetRunLoopSource, IOKitLib.h), on that loop's thread, while the loop runs in
// the source's mode. The port is freed with IONotificationPortDestroy.

#include "platform/iokit/IOKitLib.h"

namespace platform::iokit {

enum : natural_t {
    kIOMessageCanSystemSleep = 0xE0000270,
    kIOMessageSystemWillSleep = 0xE0000280,
    kIOMessageSystemHasPoweredOn = 0xE0000300,
};

// Any thread. Creates a port (stored in *port) and a notifier (*notifier), and returns the
// root power-domain connection (never 0 here). Messages come on the loop that the port's source
// is added to (the registering thread's, CFRunLoopGetCurrent, as a rule).
io_connect_t IORegisterForSystemPower(void* refcon, IONotificationPortRef* port, IOServiceInterestCallback callback,
                                      io_object_t* notifier);
// Any thread: ends the registration of the notifier; 0 on success, kIOReturnBadArgument for a
// notifier that is not registered.
IOReturn IODeregisterForSystemPower(io_object_t* notifier);
// Any thread: acknowledges a sleep message; counted for postSystemPowerMessage's callers.
IOReturn IOAllowPowerChange(io_connect_t connect, long notificationId);

// Any thread: sends the message to every registration whose source is in the run loop. The
// message argument is a fresh notification id; returns it.
long postSystemPowerMessage(natural_t messageType);
// Any thread: how many times IOAllowPowerChange acknowledged the id.
int powerChangeAcknowledgements(long notificationId);

} // namespace platform::iokit
