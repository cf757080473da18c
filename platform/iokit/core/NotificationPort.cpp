#include "platform/iokit/core/NotificationPort.h"

#include "platform/iokit/core/Registry.h"
#include "platform/iokit/power/SystemPower.h"

namespace platform::iokit {

IONotificationPortRef core::makeNotificationPort()
{
    core::Registry::instance().countOther(+1);
    return new IONotificationPort;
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
    core::Registry::instance().removeNotifications(port);
    delete port;
    core::Registry::instance().countOther(-1);
}

platform::foundation::CFRunLoopSourceRef IONotificationPortGetRunLoopSource(IONotificationPortRef port)
{
    return port ? &port->source : nullptr;
}

} // namespace platform::iokit
