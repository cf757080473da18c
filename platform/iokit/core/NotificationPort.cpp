#include "platform/iokit/core/NotificationPort.h"

#include "platform/iokit/core/Registry.h"
#include "platform/iokit/power/SystemPower.h"

namespace platform::iokit {

IONotificationPortRef core::makeNotificationPort()
{
    core::Registry::instance().countOther(+1);
    auto* port = new IONotificationPort;
    // The port is only a key to the registry here, never read: the source leaves its loop before
    // the port is freed.
    port->source = std::make_shared<platform::foundation::CFRunLoopSource>(
        [port] { core::Registry::instance().deliver(port); },
        [port] { core::Registry::instance().served(port); });
    return port;
}

IONotificationPortRef IONotificationPortCreate(mach_port_t masterPort)
{
    if (masterPort == MACH_PORT_NULL)
        return nullptr;
    return core::makeNotificationPort();
}

void IONotificationPortDestroy(IONotificationPortRef port)
{
    if (!port)
        return;
    if (port->notifier)
        IODeregisterForSystemPower(&port->notifier);
    port->source->invalidate();
    core::Registry::instance().removeNotifications(port);
    delete port;
    core::Registry::instance().countOther(-1);
}

platform::foundation::CFRunLoopSourceRef IONotificationPortGetRunLoopSource(IONotificationPortRef port)
{
    return port ? port->source.get() : nullptr;
}

} // namespace platform::iokit
