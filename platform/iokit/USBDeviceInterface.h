#pragma once
// The USB device user client: a plug-in made for an "IOUSBDevice" service, and the device
// interface it hands out, which sends control requests on the device's default pipe. Nothing
// here opens the device exclusively.

#include "platform/iokit/IOKitLib.h"
#include "platform/iokit/IOReturn.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::iokit {

namespace backend {
class UsbDevice;
}

// The type and interface ids that IOKit publishes as UUIDs.
enum class CFUUID { kIOUSBDeviceUserClientTypeID, kIOCFPlugInInterfaceID, kIOUSBDeviceInterfaceID942 };

// One control request, laid out as IOKit's.
struct IOUSBDevRequest {
    std::uint8_t bmRequestType;
    std::uint8_t bRequest;
    std::uint16_t wValue;
    std::uint16_t wIndex;
    std::uint16_t wLength;
    void* pData;
    std::uint32_t wLenDone;
};

// The first nine bytes of a configuration descriptor (USB 2.0, 9.6.3); the whole descriptor,
// wTotalLength bytes, follows in memory.
struct IOUSBConfigurationDescriptor {
    std::uint8_t bLength;
    std::uint8_t bDescriptorType;
    std::uint16_t wTotalLength;
    std::uint8_t bNumInterfaces;
    std::uint8_t bConfigurationValue;
    std::uint8_t iConfiguration;
    std::uint8_t bmAttributes;
    std::uint8_t MaxPower;
};
using IOUSBConfigurationDescriptorPtr = IOUSBConfigurationDescriptor const*;

// The device interface of one USB device. Owned by whoever asked the plug-in for it; deleting
// it releases it. It stays usable after the device has gone: requests then fail with
// kIOReturnNoDevice. One interface may be used from several threads; its requests are
// serialised by the back end.
class IOUSBDeviceStruct942 {
public:
    IOUSBDeviceStruct942(std::shared_ptr<backend::UsbDevice> device, std::uint16_t vendor, std::uint16_t product,
                         std::uint16_t release);
    ~IOUSBDeviceStruct942();
    IOUSBDeviceStruct942(IOUSBDeviceStruct942 const&) = delete;
    IOUSBDeviceStruct942& operator=(IOUSBDeviceStruct942 const&) = delete;

    // The ids of the device descriptor read when the device was enumerated. Never block.
    IOReturn GetDeviceVendor(std::uint16_t* vendor) const;
    IOReturn GetDeviceProduct(std::uint16_t* product) const;
    IOReturn GetDeviceReleaseNumber(std::uint16_t* release) const;

    // Sends one control request and blocks until it ends; a device that does not answer ends
    // it after the back end's time-out (kIOUSBTransactionTimeout). pData must hold wLength
    // bytes. On success wLenDone is the number of bytes moved; on failure it is left alone.
    // kIOReturnBadArgument for a null request, a null pData with a non-zero wLength, or a
    // wLength beyond maxControlTransferLength(); kIOReturnNotPermitted for the first block of
    // a placeholder firmware image to a device that is not simulated (core/FirmwareGuard.h).
    IOReturn DeviceRequest(IOUSBDevRequest* request);
    // Not IOKit's: the largest wLength that the bus back end carries in one request (Linux
    // usbfs: 4,096). Never blocks.
    std::uint32_t maxControlTransferLength() const;

    // Reads configuration descriptor `index` (GET_DESCRIPTOR, USB 2.0, 9.4.3) in full and
    // hands out a pointer to it, valid as long as this interface. Blocks for two requests the
    // first time; later calls give the kept copy. A device that answers fewer than 9 bytes or
    // a descriptor of another type gives kIOReturnNotFound; wTotalLength in the kept copy is
    // the number of bytes actually read, so a walk over it never leaves the buffer.
    IOReturn GetConfigurationDescriptorPtr(std::uint8_t index, IOUSBConfigurationDescriptorPtr* descriptor);

private:
    std::shared_ptr<backend::UsbDevice> m_device;
    std::uint16_t m_vendor;
    std::uint16_t m_product;
    std::uint16_t m_release;
    std::mutex m_configurationsMutex;
    std::map<std::uint8_t, std::vector<std::uint8_t>> m_configurations;
};

// The plug-in of a service's user client. Owned by its creator; deleting it releases it.
class IOCFPlugInInterface {
public:
    IOCFPlugInInterface(std::shared_ptr<backend::UsbDevice> device, std::uint16_t vendor, std::uint16_t product,
                        std::uint16_t release);
    ~IOCFPlugInInterface();
    IOCFPlugInInterface(IOCFPlugInInterface const&) = delete;
    IOCFPlugInInterface& operator=(IOCFPlugInInterface const&) = delete;

    // Hands out a new device interface for kIOUSBDeviceInterfaceID942; E_NOINTERFACE (and
    // nothing) for any other id.
    HRESULT QueryInterface(CFUUID interfaceId, std::unique_ptr<IOUSBDeviceStruct942>* interface);

private:
    std::shared_ptr<backend::UsbDevice> m_device;
    std::uint16_t m_vendor;
    std::uint16_t m_product;
    std::uint16_t m_release;
};

// Makes the plug-in of an "IOUSBDevice" service for kIOUSBDeviceUserClientTypeID and
// kIOCFPlugInInterfaceID. kIOReturnNoDevice for a service that is unknown or has gone,
// kIOReturnUnsupported for another class or other ids. Does not block.
IOReturn IOCreatePlugInInterfaceForService(io_service_t service, CFUUID pluginType, CFUUID interfaceType,
                                           std::unique_ptr<IOCFPlugInInterface>* plugin, std::int32_t* score);

} // namespace platform::iokit
