#pragma once
// Registers the application for the system's sleep and wake notices and calls two callbacks.
// Notices arrive on the main thread while the run loop runs in its default mode. The
// application never refuses sleep. Each power manager holds its own registration, so that a
// second one (an application object made while another exists) neither takes over nor leaks
// the first one's.

#include "platform/foundation/runloop/CFRunLoop.h"
#include "platform/iokit/power/SystemPower.h"

#include <functional>

namespace ZV::UIA {

class PowerManager {
public:
    PowerManager(std::function<void()> onSleep, std::function<void()> onWake);
    ~PowerManager();
    PowerManager(PowerManager const&) = delete;
    PowerManager& operator=(PowerManager const&) = delete;

private:
    static void powerCallback(void* refcon, platform::iokit::io_service_t, platform::iokit::natural_t messageType, void* messageArgument);

    platform::iokit::IONotificationPortRef m_port = nullptr;
    platform::foundation::CFRunLoopRef m_runLoop = nullptr; // the loop its port's source is in
    platform::iokit::io_object_t m_notifier = 0;
    platform::iokit::io_connect_t m_rootPort = 0;
    std::function<void()> m_onSleep;
    std::function<void()> m_onWake;
};

} // namespace ZV::UIA
