/*
 * Builds matching dictionaries and copies properties over the core registry. IOServiceMatching
 * makes a dictionary holding only the provider class. IOServiceAddMatchingNotification turns a
 * dictionary into Criteria and registers it for first matches or terminations only.
 * IORegistryEntryCreateCFProperties copies an attached service's node properties into a new CF
 * dictionary that the caller owns.
 */
#include "platform/iokit/IOKitLib.h"
#include "platform/iokit/core/CFText.h"
#include "platform/iokit/core/Registry.h"

#include "platform/foundation/collections/CFNumber.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace platform::iokit {

namespace cf = platform::foundation;

namespace {

// What a matching dictionary asks for; nothing when it cannot be met by any service.
std::optional<core::Criteria> criteriaOf(cf::CFDictionaryRef matching)
{
    // Keys and values come out in one call, in matching order; an empty dictionary yields no class
    // and so nothing.
    cf::CFIndex const count = cf::CFDictionaryGetCount(matching);
    std::vector<void const*> keys(static_cast<std::size_t>(count)), values(static_cast<std::size_t>(count));
    cf::CFDictionaryGetKeysAndValues(matching, keys.data(), values.data());
    core::Criteria criteria;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::string const key = core::textOf(static_cast<cf::CFStringRef>(keys[i]));
        // A provider class key whose value is not a string falls through to the number test and
        // fails it.
        if (key == kIOProviderClassKey && cf::CFGetTypeID(values[i]) == cf::CFStringGetTypeID()) {
            criteria.className = core::textOf(static_cast<cf::CFStringRef>(values[i]));
            continue;
        }
        // Every other key must hold a number that fits a signed 64-bit value; one key of any other
        // type makes the whole dictionary unmatchable. For example, a class plus a key with the
        // number 4660 gives that class and numbers {key: 4660}.
        std::int64_t number = 0;
        if (cf::CFGetTypeID(values[i]) != cf::CFNumberGetTypeID()
            || !cf::CFNumberGetValue(static_cast<cf::CFNumberRef>(values[i]), cf::kCFNumberSInt64Type, &number))
            return std::nullopt;
        criteria.numbers[key] = number;
    }
    // Numbers alone are not enough: a service is only ever matched by its class.
    if (criteria.className.empty())
        return std::nullopt;
    return criteria;
}

} // namespace

CFMutableDictionaryRef IOServiceMatching(char const* className)
{
    // A null or empty class name gives no dictionary.
    if (!className || !*className)
        return nullptr;
    CFMutableDictionaryRef matching = cf::CFDictionaryCreateMutable(nullptr, 0, &cf::kCFTypeDictionaryKeyCallBacks,
                                                                    &cf::kCFTypeDictionaryValueCallBacks);
    cf::CFStringRef key = core::makeString(kIOProviderClassKey);
    cf::CFStringRef value = core::makeString(className);
    cf::CFDictionarySetValue(matching, key, value);
    // The dictionary's type callbacks keep their own references, so the key and value made here
    // are released.
    cf::CFRelease(key);
    if (value)
        cf::CFRelease(value);
    return matching;
}

kern_return_t IOServiceAddMatchingNotification(IONotificationPortRef port, char const* notificationType,
                                               CFMutableDictionaryRef matching, IOServiceMatchingCallback callback,
                                               void* refcon, io_iterator_t* notification)
{
    // With no dictionary there is no reference to take, so this is the only failure that releases
    // nothing.
    if (!matching)
        return kIOReturnBadArgument;
    // The registration takes the caller's reference, whether it succeeds or not.
    std::unique_ptr<void const, void (*)(cf::CFTypeRef)> const consumed(matching, &cf::CFRelease);
    // These failures and the type check below still release the dictionary through consumed.
    if (!port || !notification || !notificationType)
        return kIOReturnBadArgument;
    bool const firstMatch = std::strcmp(notificationType, kIOFirstMatchNotification) == 0;
    // Only first-match and terminated notifications exist here; any other type is a bad argument.
    if (!firstMatch && std::strcmp(notificationType, kIOTerminatedNotification) != 0)
        return kIOReturnBadArgument;

    // A dictionary that no service can meet still registers; it matches nothing.
    *notification = core::Registry::instance().addNotification(port, firstMatch,
                                                                criteriaOf(matching).value_or(core::Criteria{}),
                                                                callback, refcon);
    return kIOReturnSuccess;
}

kern_return_t IORegistryEntryCreateCFProperties(io_registry_entry_t entry, CFMutableDictionaryRef* properties,
                                                cf::CFAllocatorRef, IOOptionBits)
{
    if (!properties)
        return kIOReturnBadArgument;
    // A copy of the node: a service that is terminated, even if still referenced, gives
    // kIOReturnNoDevice.
    auto node = core::Registry::instance().attachedNode(entry);
    if (!node)
        return kIOReturnNoDevice;
    CFMutableDictionaryRef dictionary = cf::CFDictionaryCreateMutable(nullptr, 0, &cf::kCFTypeDictionaryKeyCallBacks,
                                                                      &cf::kCFTypeDictionaryValueCallBacks);
    for (auto const& [name, value] : node->properties) {
        cf::CFStringRef key = core::makeString(name);
        cf::CFTypeRef object = nullptr;
        // A property is either a 64-bit number, which becomes a CFNumber, or a text, which becomes
        // a CFString.
        if (auto const* number = std::get_if<std::int64_t>(&value))
            object = cf::CFNumberCreate(nullptr, cf::kCFNumberSInt64Type, number);
        else
            object = core::makeString(std::get<std::string>(value));
        // A text that is not UTF-8 has no CFString: the property is left out.
        if (key && object)
            cf::CFDictionarySetValue(dictionary, key, object);
        if (key)
            cf::CFRelease(key);
        // The dictionary retains what it holds, so the references made for each property are
        // dropped here.
        if (object)
            cf::CFRelease(object);
    }
    *properties = dictionary;
    // The caller gets the dictionary's only reference.
    return kIOReturnSuccess;
}

} // namespace platform::iokit
