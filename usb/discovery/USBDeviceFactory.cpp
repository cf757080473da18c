/*
 * Holds the callbacks and the initialised flag and hands the matching work to an OSImpl that is
 * built with a reference to this factory. For a found device, it also picks how the device's
 * identity is read, according to the filter's type.
 */
#include "usb/discovery/USBDeviceFactory.h"

#include "usb/device/USBDevice_MACOS.h"
#include "usb/discovery/FX2Device_MACOS.h"
#include "usb/discovery/HIDDevice_MACOS.h"
#include "usb/discovery/USBDeviceFactory_MACOS.h"

namespace ZV::ZHL2 {

// OSImpl keeps a reference to *this, which is one reason the factory cannot be copied.
USBDeviceFactory::USBDeviceFactory() : m_osImpl(std::make_unique<OSImpl>(*this)) {}

USBDeviceFactory::~USBDeviceFactory() = default;

void USBDeviceFactory::setCallbacks(Callback added, Callback removed)
{
    m_deviceAdded = std::move(added);
    m_deviceRemoved = std::move(removed);
}

bool USBDeviceFactory::initWithDeviceFilter(USBDeviceFilter const& filter, bool keepWatching)
{
    if (filter.m_className.empty())
        return false;
    // Restarting a factory that is already matching tears down the old match before the new one
    // starts.
    if (m_initialised) {
        m_initialised = false;
        m_osImpl->deInit();
    }
    bool const started = m_osImpl->initWithDeviceFilter(filter);
    // A callback that stopped or restarted the factory meanwhile has the last word.
    if (m_osImpl->wasInterrupted())
        return started;
    m_initialised = started;
    // A one-shot scan has already reported every device synchronously, so it stops here and leaves
    // no watch behind.
    if (!keepWatching)
        m_osImpl->deInit();
    return m_initialised;
}

void USBDeviceFactory::deInit()
{
    m_initialised = false;
    m_osImpl->deInit();
}

bool USBDeviceFactory::getDeviceInfoForOSHandleWithFilter(USBDeviceOSHandle const& handle,
                                                         USBDeviceFilter const& filter, USBDeviceInfo& info,
                                                         bool withStrings)
{
    switch (filter.m_type) {
    case eUSBDeviceTypeGeneric:
    case eUSBDeviceTypeVendor: {
        // The interface is owned by the returned handle and is released when this block ends.
        auto device = USBDevice::OSImpl::getUSBDeviceInterfaceFor(handle.m_service);
        return device && USBDevice::OSImpl::getDeviceInfo(device.get(), info, withStrings);
    }
    case eUSBDeviceTypeLegacyDriver: return FX2Device::getDeviceInfoForOSHandle(handle, info, withStrings);
    case eUSBDeviceTypeHID: return HIDDevice::OSImpl::getHIDDeviceInfo(handle.m_service, info, withStrings);
    }
    // Filter types that none of the cases handle end up here.
    return false;
}

} // namespace ZV::ZHL2
