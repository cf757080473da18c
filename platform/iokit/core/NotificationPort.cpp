#include "platform/iokit/core/NotificationPort.h"

#include "platform/iokit/core/Registry.h"
#include "platform/iokit/power/SystemPower.h"

namespace platform::iokit {

IONotificationPortRef core::makeNotificationPort()
{
    core::Registry::instance().countOther(+1);
    auto* port = new IONotificationPort;
    port->id = core::Registry::instance().openPort();
    // By number, not by address: the source may still be performing (on its loop's thread) when
    // another thread frees the port, and a new port may take the freed one's address.
    port->source = std::make_shared<platform::foundation::CFRunLoopSource>(
        [id = port->id] { core::Registry::instance().deliver(id); },
        [id = port->id] { core::Registry::instance().served(id); });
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
    core::Registry::instance().closePort(port->id);
    delete port;
    core::Registry::instance().countOther(-1);
}

platform::foundation::CFRunLoopSourceRef IONotificationPortGetRunLoopSource(IONotificationPortRef port)
{
    return port ? port->source.get() : nullptr;
}

} // namespace platform::iokit
