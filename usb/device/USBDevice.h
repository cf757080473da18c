#pragma once
// One USB device on its default control pipe. Connecting is the business of a derived class
// (the DFU device); this base sends control transfers, disconnects and keeps the device's
// identity, which survives a disconnect so that the device can be found again.

#include "usb/device/USBDeviceInfo.h"

#include <cstdint>
#include <memory>

namespace ZV::ZHL2 {

class USBDevice {
public:
    // One control request, laid out as IOKit's IOUSBDevRequest. The caller owns the data
    // buffer, which holds wLength bytes.
    struct Request {
        std::uint8_t bmRequestType;
        std::uint8_t bRequest;
        std::uint16_t wValue;
        std::uint16_t wIndex;
        std::uint16_t wLength;
        void* pData;
        std::uint32_t wLenDone; // bytes moved, written back on success only
    };

    // An IOKit return code; 0 is success.
    using Status = std::uint32_t;
    // There is no device interface: the device is not connected.
    static constexpr Status kStatusNotConnected = 0x0BADBABE;

    class OSImpl;

    USBDevice();
    virtual ~USBDevice();
    USBDevice(USBDevice const&) = delete;
    USBDevice& operator=(USBDevice const&) = delete;

    // Sends one request on the default pipe under the back end's lock and returns IOKit's code
    // (kStatusNotConnected without a connection, the request untouched). A short IN transfer
    // is a success: callers that read data compare wLenDone with wLength.
    virtual Status controlTransfer(Request& request);
    // Run after a successful connection, under the back end's lock.
    virtual void postConnect();

    // Drops the connection; harmless when there is none. The device information stays.
    void disconnect();

    // The largest wLength that the connection carries in one request (Linux usbfs: 4,096);
    // any (65,535) without a connection, whose requests fail anyway.
    std::uint32_t maxControlTransferLength() const;
    static constexpr std::uint32_t kAnyTransferLength = 0xFFFF;

    bool isConnected() const { return m_connected; }
    unsigned osHandle() const { return m_osHandle; }
    USBDeviceInfo const& deviceInfo() const { return m_deviceInfo; }

    // A constant text for a status, never null; "unknown" for codes not in the table.
    static char const* statusAsString(Status status);

protected:
    void createOSImpl();
    void destroyOSImpl();

    std::unique_ptr<OSImpl> m_osImpl;
    bool m_connected = false;
    unsigned m_osHandle = 0;
    USBDeviceInfo m_deviceInfo;
};

} // namespace ZV::ZHL2
