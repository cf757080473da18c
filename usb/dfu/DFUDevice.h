#pragma once
// The host side of USB Device Firmware Upgrade 1.1 for the maker's devices, whose XMOS
// controller adds two vendor requests that reset it into and out of its update mode. Follows
// the device through its modes: application mode -> detached -> DFU mode (found again by its
// serial number) -> download and manifestation -> application mode.
//
// Failures are traced in the category "DFUDevice". The object is used by one thread at a time;
// every request, connect and disconnect takes the back end's recursive lock. All waits go
// through the process clock (platform/darwin/Clock.h) and block the calling thread.

#include "usb/device/USBDevice.h"
#include "usb/device/USBDeviceFilter.h"
#include "usb/device/USBDeviceOSHandle.h"
#include "usb/dfu/DFU.h"

#include <cstdint>
#include <string>

namespace ZV::ZHL2 {

class DFUDevice : public USBDevice {
public:
    // DFU modes.
    enum : std::uint8_t { kModeNone = 0, kModeApplication = 1, kModeDFU = 2 };
    // bmAttributes bits of the functional descriptor used here (DFU 1.1, 4.1.3).
    static constexpr std::uint8_t kManifestationTolerant = 0x04;
    static constexpr std::uint8_t kWillDetach = 0x08;

    DFUDevice() = default;
    ~DFUDevice() override = default;

    // Connects to a found device; true when connected and it has a DFU interface. A device
    // without one, or whose DFU query fails (DFU mode 0), stays connected although the result
    // is false.
    bool connect(USBDeviceOSHandle const& handle);
    // The base's hook, then queryDFUInfo().
    void postConnect() override;
    // Reads the DFU interface and functional descriptor from configuration descriptor 0.
    bool queryDFUInfo();

    // Asks the device in application mode to switch to DFU mode (DFU_DETACH when it detaches
    // by itself, else XMOS_DFU_RESETINTODFU).
    bool sendDFUDetach();
    // Finds and connects the same device (by serial number) in DFU mode: disconnects, waits
    // 2.5 s for the re-enumeration, scans once.
    bool reconnectInDFUMode();
    // Downloads a whole image and follows manifestation; fills status (see DFU::GetStatus).
    // Blocks are wTransferSize bytes, or the bus's largest control transfer where that is less.
    bool writeImage(unsigned char const* data, unsigned int size, DFU::GetStatus& status);
    // Downloads one block and polls until the device has taken it.
    bool writeDFUData(DFUClient::Payload const& payload, DFU::GetStatus& status);
    bool sendDFUAbort();
    // Leaves DFU mode (DFU_DETACH when the device detaches by itself, else
    // XMOS_DFU_RESETFROMDFU); true at once when connected but not in DFU mode (in application
    // mode, or its mode not known at this connection). A disconnected device is sent the
    // request, which fails.
    bool returnToAPPMode();

    std::uint8_t dfuMode() const { return m_dfuMode; }
    std::uint8_t bmAttributes() const { return m_bmAttributes; }
    std::uint16_t wDetachTimeOut() const { return m_wDetachTimeOut; }
    std::uint16_t wTransferSize() const { return m_wTransferSize; }
    std::uint16_t interfaceNumber() const { return m_interfaceNumber; }

private:
    // One OUT request without data or with the given block; true on status 0, else traced.
    bool sendRequest(std::uint8_t bRequest, std::uint16_t wValue, char const* name, std::uint16_t wLength = 0,
                     void const* data = nullptr);
    // One IN request; true when it succeeded and moved all wLength bytes, else traced.
    bool receiveRequest(std::uint8_t bRequest, void* data, std::uint16_t wLength, char const* name);
    bool pollUntilTaken(DFU::GetStatus& status);
    // Device-added callback of the scan for the device back in application mode during
    // manifestation; sets the state byte to 8 when it has connected to it.
    void onManifestedDeviceFound(USBDeviceOSHandle const& handle, std::uint16_t productId, std::uint8_t* state);

    std::uint8_t m_dfuMode = kModeNone;
    std::uint8_t m_bmAttributes = 0;
    std::uint16_t m_wDetachTimeOut = 0;
    std::uint16_t m_wTransferSize = 0;
    std::uint16_t m_interfaceNumber = 0;
};

} // namespace ZV::ZHL2
