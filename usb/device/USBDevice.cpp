/*
 * Implements the base device's operations on its OSImpl back end. The constructor creates the back
 * end and the destructor destroys it, so m_osImpl is set for the object's whole life. Each
 * operation takes the back end's recursive mutex first; a thread that already holds it may lock it
 * again.
 */
#include "usb/device/USBDevice.h"

#include "usb/device/USBDevice_MACOS.h"

namespace ZV::ZHL2 {

USBDevice::USBDevice() { createOSImpl(); }

USBDevice::~USBDevice() { destroyOSImpl(); }

void USBDevice::createOSImpl() { m_osImpl = std::make_unique<OSImpl>(); }

void USBDevice::destroyOSImpl() { m_osImpl.reset(); }

void USBDevice::disconnect()
{
    std::lock_guard<std::recursive_mutex> lock(m_osImpl->mutex());
    // Only the handle and the flag are cleared; m_deviceInfo is kept so the device can be found
    // again.
    m_osHandle = 0;
    m_connected = false;
    m_osImpl->disconnect();
}

USBDevice::Status USBDevice::controlTransfer(Request& request)
{
    std::lock_guard<std::recursive_mutex> lock(m_osImpl->mutex());
    IOUSBDeviceStruct942* device = m_osImpl->deviceInterface();
    if (!device)
        return kStatusNotConnected;
    // Copies the request field by field into IOKit's struct with wLenDone starting at 0. The
    // caller's request is written back only on a zero status.
    platform::iokit::IOUSBDevRequest ioRequest{request.bmRequestType, request.bRequest, request.wValue,
                                               request.wIndex,        request.wLength,  request.pData,
                                               0};
    Status const status = device->DeviceRequest(&ioRequest);
    if (status == 0)
        request.wLenDone = ioRequest.wLenDone;
    return status;
}

std::uint32_t USBDevice::maxControlTransferLength() const
{
    std::lock_guard<std::recursive_mutex> lock(m_osImpl->mutex());
    IOUSBDeviceStruct942 const* device = m_osImpl->deviceInterface();
    // Without an interface, the limit falls back to kAnyTransferLength.
    return device ? device->maxControlTransferLength() : kAnyTransferLength;
}

void USBDevice::postConnect() {}

} // namespace ZV::ZHL2
