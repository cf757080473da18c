/*
 * Provides the master port, object retain and release, and iteration, each handed to the registry.
 * The master port is one fixed number; each IOMasterPort call counts one outstanding object.
 */
#include "platform/iokit/IOKitLib.h"
#include "platform/iokit/core/Registry.h"

namespace platform::iokit {
namespace {
constexpr mach_port_t kMasterPort = 1;
}

kern_return_t IOMasterPort(mach_port_t, mach_port_t* masterPort)
{
    if (!masterPort)
        return kIOReturnBadArgument;
    *masterPort = kMasterPort;
    core::Registry::instance().countOther(+1);
    return kIOReturnSuccess;
}

kern_return_t mach_port_deallocate(task_port_t, mach_port_t port)
{
    // Only the fixed master number is accepted and lowers the count; any other port leaves it
    // unchanged.
    if (port != kMasterPort)
        return kIOReturnBadArgument;
    core::Registry::instance().countOther(-1);
    return kIOReturnSuccess;
}

task_port_t mach_task_self() { return 1; }

kern_return_t IOObjectRetain(io_object_t object) { return core::Registry::instance().retain(object); }

kern_return_t IOObjectRelease(io_object_t object) { return core::Registry::instance().release(object); }

io_object_t IOIteratorNext(io_iterator_t iterator) { return core::Registry::instance().next(iterator); }

std::size_t IOKitOutstandingObjects() { return core::Registry::instance().outstanding(); }

} // namespace platform::iokit
