#pragma once
// Devices of the maker's legacy USB audio driver: their identity comes from the driver's user
// client as one fixed record.

#include "usb/device/USBDeviceInfo.h"
#include "usb/device/USBDeviceOSHandle.h"

#include <cstdint>

namespace ZV::ZHL2 {

#pragma pack(push, 1)
// The driver's device-information record, byte for byte.
struct QuorvUSBDeviceInfo {
    std::uint16_t m_vendorId;
    std::uint16_t m_productId;
    char m_serialNumber[33];
    char m_productName[33];
    char m_manufacturer[34];
    std::uint16_t m_version; // 0 while the driver has no information yet
    std::uint8_t m_unused[4];
};
#pragma pack(pop)
static_assert(sizeof(QuorvUSBDeviceInfo) == 110);

class FX2Device {
public:
    // The identity of a legacy-driver service; false when its user client cannot be opened or
    // read. Blocks for up to 600 ms while the driver has no information yet.
    static bool getDeviceInfoForOSHandle(USBDeviceOSHandle const& handle, USBDeviceInfo& info, bool withStrings);

    class OSImpl {
    public:
        // Method 3 (GetDeviceInfo) of an open connection, retried after 100, 200 and 300 ms
        // while the record's version reads 0; true with version 0 after the fourth such answer.
        // False when a call fails. Failures and waits are traced in "FX2Device".
        static bool getQuorvUSBDeviceInfo(unsigned connection, QuorvUSBDeviceInfo& record);
    };
};

} // namespace ZV::ZHL2
