/*
 * Reads HID services' identity from their IORegistry properties and caches each result in a
 * process-wide map keyed by service, guarded by one mutex. A lookup checks the cache first; on a
 * miss it copies the service's property dictionary, fills info through helpers that skip missing
 * or wrongly typed keys, and then stores info. forget drops a service's entry, so its next lookup
 * reads the registry again.
 */
#include "usb/discovery/HIDDevice_MACOS.h"

#include "commons/corefoundation/Utf8String.h"
#include "platform/foundation/collections/CFNumber.h"
#include "platform/iokit/IOKitLib.h"

namespace ZV::ZHL2 {

namespace cf = platform::foundation;

std::map<unsigned, USBDeviceInfo> HIDDevice::OSImpl::s_mapHIDDeviceInfos;
std::mutex HIDDevice::OSImpl::s_csHIDDeviceInfos;

namespace {

// The value of a key when it is of the kind wanted; null otherwise.
cf::CFTypeRef valueOf(cf::CFDictionaryRef properties, char const* name, cf::CFTypeID kind)
{
    // The key is created for each lookup and released at once. The value is not retained, so it
    // stays valid only while properties is alive.
    cf::CFStringRef key = cf::CFStringCreateWithCString(nullptr, name, cf::kCFStringEncodingUTF8);
    cf::CFTypeRef value = cf::CFDictionaryGetValue(properties, key);
    cf::CFRelease(key);
    // A key holding another type, such as text where a number is wanted, counts as missing.
    return value && cf::CFGetTypeID(value) == kind ? value : nullptr;
}

void readNumber(cf::CFDictionaryRef properties, char const* name, std::uint16_t& field)
{
    if (auto number = static_cast<cf::CFNumberRef>(valueOf(properties, name, cf::CFNumberGetTypeID()))) {
        std::int16_t value = 0;
        // The cast keeps the bit pattern, so a stored -1 lands in the field as 0xFFFF.
        cf::CFNumberGetValue(number, cf::kCFNumberSInt16Type, &value);
        field = static_cast<std::uint16_t>(value);
    }
}

void readText(cf::CFDictionaryRef properties, char const* name, std::string& field)
{
    if (auto text = static_cast<cf::CFStringRef>(valueOf(properties, name, cf::CFStringGetTypeID())))
        field = zv::corefoundation::utf8String(text);
}

} // namespace

bool HIDDevice::OSImpl::getHIDDeviceInfo(unsigned service, USBDeviceInfo& info, bool)
{
    {
        // The lock covers only the lookup; it is not held during the registry read, so two threads
        // may both miss and both read, and the later store wins.
        std::lock_guard<std::mutex> lock(s_csHIDDeviceInfos);
        if (auto cached = s_mapHIDDeviceInfos.find(service); cached != s_mapHIDDeviceInfos.end()) {
            info = cached->second;
            return true;
        }
    }
    cf::CFMutableDictionaryRef properties = nullptr;
    if (platform::iokit::IORegistryEntryCreateCFProperties(service, &properties, nullptr, 0)
            != platform::iokit::kIOReturnSuccess
        || !properties)
        return false;
    // Fields whose keys are absent keep what the caller passed in, and those values are cached
    // along with the ones read.
    readNumber(properties, "VendorID", info.m_vendorId);
    readNumber(properties, "ProductID", info.m_productId);
    readNumber(properties, "VersionNumber", info.m_releaseNumber);
    readText(properties, "Manufacturer", info.m_manufacturer);
    readText(properties, "Product", info.m_product);
    readText(properties, "SerialNumber", info.m_serialNumber);
    // The texts are already copied into std::string, so the dictionary can be released here.
    cf::CFRelease(properties);

    std::lock_guard<std::mutex> lock(s_csHIDDeviceInfos);
    s_mapHIDDeviceInfos[service] = info;
    return true;
}

void HIDDevice::OSImpl::forget(unsigned service)
{
    std::lock_guard<std::mutex> lock(s_csHIDDeviceInfos);
    s_mapHIDDeviceInfos.erase(service);
}

} // namespace ZV::ZHL2
