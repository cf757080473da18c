#include "usb/discovery/USBDeviceFactory_MACOS.h"

#include "platform/foundation/collections/CFNumber.h"
#include "usb/device/USBDevice_MACOS.h"
#include "usb/discovery/FX2Device_MACOS.h"
#include "usb/discovery/HIDDevice_MACOS.h"

namespace ZV::ZHL2 {

namespace iokit = platform::iokit;
namespace cf = platform::foundation;

namespace {

constexpr char const* kUSBDeviceClass = "IOUSBDevice";
constexpr char const* kHIDDeviceClass = "IOHIDDevice";
constexpr char const* kLegacyDriverClass = "de_quorv_driver_ZVUSBAudioDevice";

void setNumber(cf::CFMutableDictionaryRef dictionary, char const* name, std::int32_t value)
{
    cf::CFStringRef key = cf::CFStringCreateWithCString(nullptr, name, cf::kCFStringEncodingUTF8);
    cf::CFNumberRef number = cf::CFNumberCreate(nullptr, cf::kCFNumberSInt32Type, &value);
    cf::CFDictionarySetValue(dictionary, key, number);
    cf::CFRelease(number);
    cf::CFRelease(key);
}

} // namespace

USBDeviceFactory::OSImpl::OSImpl(USBDeviceFactory& factory)
    : m_factory(factory), m_filter(eUSBDeviceTypeGeneric, "", "", 0, 0)
{
}

USBDeviceFactory::OSImpl::~OSImpl() { deInit(); }

bool USBDeviceFactory::OSImpl::initWithDeviceFilter(USBDeviceFilter const& filter)
{
    if (filter.m_className.empty())
        return false;
    // A start from inside a callback of a start still in progress replaces that one.
    deInit();
    std::uint64_t const match = m_match;
    m_interrupted = false;
    iokit::mach_port_t masterPort = 0;
    if (iokit::IOMasterPort(iokit::MACH_PORT_NULL, &masterPort) != iokit::kIOReturnSuccess)
        return false;
    cf::CFMutableDictionaryRef matching = iokit::IOServiceMatching(filter.m_className.c_str());
    if (!matching) {
        iokit::mach_port_deallocate(iokit::mach_task_self(), masterPort);
        return false;
    }

    m_filter = filter;
    m_filterByIds = filter.m_vendorId != 0 || filter.m_productId != 0;
    if (filter.m_className == kHIDDeviceClass) {
        m_filter.m_type = eUSBDeviceTypeHID;
    } else if (filter.m_className == kLegacyDriverClass) {
        m_filter.m_type = eUSBDeviceTypeLegacyDriver;
    } else if (filter.m_className == kUSBDeviceClass) {
        // IOKit matches both ids itself; a single id is compared by hand.
        if (filter.m_vendorId != 0 && filter.m_productId != 0) {
            setNumber(matching, "idVendor", filter.m_vendorId);
            setNumber(matching, "idProduct", filter.m_productId);
            m_filterByIds = false;
        }
    } else {
        m_filterByIds = false;
    }

    m_notificationPort = iokit::IONotificationPortCreate(masterPort);
    cf::CFRunLoopAddSource(cf::CFRunLoopGetCurrent(), iokit::IONotificationPortGetRunLoopSource(m_notificationPort),
                           cf::kCFRunLoopDefaultMode);
    // Terminations first: whoever lists the bus once the first matches are listed, even from
    // another thread while their callbacks run, hands a departure to this notification.
    // Each registration consumes one reference of the dictionary.
    cf::CFRetain(matching);
    bool ok = iokit::IOServiceAddMatchingNotification(m_notificationPort, iokit::kIOTerminatedNotification, matching,
                                                      &OSImpl::onDeviceRemoved, this, &m_terminateIterator)
              == iokit::kIOReturnSuccess;
    if (ok) {
        ok = iokit::IOServiceAddMatchingNotification(m_notificationPort, iokit::kIOFirstMatchNotification, matching,
                                                     &OSImpl::onDeviceAdded, this, &m_firstMatchIterator)
             == iokit::kIOReturnSuccess;
    } else {
        cf::CFRelease(matching); // the second registration's reference
    }
    if (ok) {
        onDeviceAdded(this, m_firstMatchIterator);
        // Arms the termination notification: a device reported above that has gone since is
        // reported gone now.
        if (m_match == match)
            onDeviceRemoved(this, m_terminateIterator);
        // A callback that stopped or restarted the factory made that the match, if any.
        m_interrupted = m_match != match;
    }
    iokit::mach_port_deallocate(iokit::mach_task_self(), masterPort);
    return ok;
}

void USBDeviceFactory::OSImpl::deInit()
{
    ++m_match;
    if (m_notificationPort) {
        cf::CFRunLoopRemoveSource(cf::CFRunLoopGetCurrent(),
                                  iokit::IONotificationPortGetRunLoopSource(m_notificationPort),
                                  cf::kCFRunLoopDefaultMode);
        iokit::IONotificationPortDestroy(m_notificationPort);
        m_notificationPort = nullptr;
    }
    for (auto* iterator : {&m_firstMatchIterator, &m_terminateIterator}) {
        if (*iterator) {
            iokit::IOObjectRelease(*iterator);
            *iterator = 0;
        }
    }
    for (auto const& [service, accepted] : m_seenServices)
        iokit::IOObjectRelease(service);
    m_seenServices.clear();
}

bool USBDeviceFactory::OSImpl::isWanted(iokit::io_service_t service) const
{
    if (!m_filterByIds)
        return true;
    USBDeviceInfo info;
    switch (m_filter.m_type) {
    case eUSBDeviceTypeGeneric:
    case eUSBDeviceTypeVendor:
        if (auto device = USBDevice::OSImpl::getUSBDeviceInterfaceFor(service))
            USBDevice::OSImpl::getDeviceInfo(device.get(), info, false);
        break;
    case eUSBDeviceTypeLegacyDriver: FX2Device::getDeviceInfoForOSHandle({service}, info, false); break;
    case eUSBDeviceTypeHID: HIDDevice::OSImpl::getHIDDeviceInfo(service, info, false); break;
    default: return false;
    }
    if (m_filter.m_vendorId != 0 && m_filter.m_vendorId != info.m_vendorId)
        return false;
    return m_filter.m_productId == 0 || m_filter.m_productId == info.m_productId;
}

void USBDeviceFactory::OSImpl::onDeviceAdded(void* refcon, iokit::io_iterator_t iterator)
{
    auto* self = static_cast<OSImpl*>(refcon);
    // A callback that stops or restarts the factory releases this iterator: it then yields
    // nothing more.
    while (iokit::io_service_t service = iokit::IOIteratorNext(iterator)) {
        // The map keeps the iterator's reference; a service seen before already has one.
        auto [entry, inserted] = self->m_seenServices.insert_or_assign(service, false);
        if (!inserted)
            iokit::IOObjectRelease(service);
        if (!self->isWanted(service))
            continue;
        entry->second = true;
        self->report(self->m_factory.m_deviceAdded, service);
    }
}

void USBDeviceFactory::OSImpl::onDeviceRemoved(void* refcon, iokit::io_iterator_t iterator)
{
    auto* self = static_cast<OSImpl*>(refcon);
    while (iokit::io_service_t service = iokit::IOIteratorNext(iterator)) {
        // Out of the map before the callback, which may stop or restart the factory; the
        // iterator's reference keeps the service until the end.
        if (auto entry = self->m_seenServices.find(service); entry != self->m_seenServices.end()) {
            bool const accepted = entry->second;
            self->m_seenServices.erase(entry);
            if (accepted)
                self->report(self->m_factory.m_deviceRemoved, service);
            iokit::IOObjectRelease(service); // the map's reference
        }
        HIDDevice::OSImpl::forget(service);
        iokit::IOObjectRelease(service);
    }
}

void USBDeviceFactory::OSImpl::report(Callback const& callback, iokit::io_service_t service)
{
    if (!callback)
        return;
    // Copies: the callback may restart the factory (a new filter) or replace the callbacks.
    Callback const call = callback;
    USBDeviceFilter const filter = m_filter;
    call(USBDeviceOSHandle{service}, filter);
}

} // namespace ZV::ZHL2
