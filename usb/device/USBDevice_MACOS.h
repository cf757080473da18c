#pragma once
// The IOKit back end of a USB device: holds the connected service (one reference) and its
// device interface, and the recursive lock that serialises every use of that interface by the
// device object (connect, disconnect, descriptor queries, control transfers). Recursive because
// a connect runs postConnect, which sends requests of its own under the lock.

#include "platform/iokit/IOKitLib.h"
#include "platform/iokit/USBDeviceInterface.h"
#include "usb/device/USBDevice.h"

#include <memory>
#include <mutex>
#include <string>

namespace ZV::ZHL2 {

using IOUSBDeviceStruct942 = platform::iokit::IOUSBDeviceStruct942;

class USBDevice::OSImpl {
public:
    OSImpl() = default;
    virtual ~OSImpl();
    OSImpl(OSImpl const&) = delete;
    OSImpl& operator=(OSImpl const&) = delete;

    // Gets a device interface for the service and holds it with one reference on the service.
    // False (nothing changed) when no interface can be made. A back end that is still connected
    // lets go of its old service and interface first.
    virtual bool connect(unsigned service);
    // Releases the service and the interface; harmless when nothing is held.
    virtual void disconnect();
    // The held device's information, with strings; false without an interface. Blocks for the
    // descriptor requests.
    virtual bool getDeviceInfo(USBDeviceInfo& info) const;
    // USB devices have no driver version here: false, the argument unchanged.
    virtual bool getDriverVersion(std::string& version) const;
    virtual bool getDriverVersion(unsigned& version) const;

    // A new device interface for a service, owned by the caller; null when none can be made.
    static std::unique_ptr<IOUSBDeviceStruct942> getUSBDeviceInterfaceFor(unsigned service);
    // Ids and release number and, withStrings, the three texts of a device; false for a null
    // interface or a failed device descriptor. Takes no lock.
    static bool getDeviceInfo(IOUSBDeviceStruct942* device, USBDeviceInfo& info, bool withStrings);
    // String descriptor `index` as UTF-16 units; false (text untouched) when it cannot be read.
    static bool getDescriptorString(IOUSBDeviceStruct942* device, unsigned char index, std::u16string& text);

    std::recursive_mutex& mutex() const { return m_mutex; }
    IOUSBDeviceStruct942* deviceInterface() const { return m_deviceInterface.get(); }

private:
    unsigned m_service = 0;
    std::unique_ptr<IOUSBDeviceStruct942> m_deviceInterface;
    mutable std::recursive_mutex m_mutex;
};

} // namespace ZV::ZHL2
