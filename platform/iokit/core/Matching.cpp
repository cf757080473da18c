#include "platform/iokit/IOKitLib.h"
#include "platform/iokit/core/Registry.h"

#include <cstring>
#include <string>

namespace platform::iokit {

struct MatchingDictionary {
    std::string className;
    std::map<std::string, std::int64_t> numbers;
    int references = 1;
};

struct NotificationPort {};

CFMutableDictionaryRef IOServiceMatching(char const* className)
{
    if (!className || !*className)
        return nullptr;
    core::Registry::instance().countOther(+1);
    return new MatchingDictionary{className, {}, 1};
}

void IOMatchingSetNumber(CFMutableDictionaryRef matching, char const* key, std::int32_t value)
{
    if (matching && key)
        matching->numbers[key] = value;
}

void CFRetain(CFMutableDictionaryRef matching)
{
    if (matching)
        ++matching->references;
}

void CFRelease(CFMutableDictionaryRef matching)
{
    if (matching && --matching->references == 0) {
        delete matching;
        core::Registry::instance().countOther(-1);
    }
}

IONotificationPortRef IONotificationPortCreate(mach_port_t masterPort)
{
    if (masterPort == MACH_PORT_NULL)
        return nullptr;
    core::Registry::instance().countOther(+1);
    return new NotificationPort;
}

void IONotificationPortDestroy(IONotificationPortRef port)
{
    if (!port)
        return;
    delete port;
    core::Registry::instance().countOther(-1);
}

kern_return_t IOServiceAddMatchingNotification(IONotificationPortRef port, char const* notificationType,
                                               CFMutableDictionaryRef matching, IOServiceMatchingCallback,
                                               void*, io_iterator_t* notification)
{
    if (!port || !matching || !notification || !notificationType)
        return kIOReturnBadArgument;
    bool const firstMatch = std::strcmp(notificationType, kIOFirstMatchNotification) == 0;
    if (!firstMatch && std::strcmp(notificationType, kIOTerminatedNotification) != 0)
        return kIOReturnBadArgument;

    auto& registry = core::Registry::instance();
    std::vector<io_service_t> services;
    if (firstMatch) {
        registry.sync();
        services = registry.retainMatching(matching->className, matching->numbers);
    }
    CFRelease(matching); // the registration takes the caller's reference
    *notification = registry.makeIterator(services);
    return kIOReturnSuccess;
}

} // namespace platform::iokit
