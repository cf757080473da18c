#pragma once
// The layer's static knowledge of devices: named filters for device classes and the maker's
// products, and the table that ties a product's application-mode product id to its names and
// filters. Built by static initialisation before main, constant afterwards, read without a lock.

#include "usb/device/USBDeviceFilter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZV::ZHL2::USBDeviceDB {

// The maker's vendor id and the target's application-mode product id: build settings. The
// application-mode ids of the maker's DFU-capable devices have their four low bits clear; the
// DFU-mode id is (id & 0xFFF0) | 2.
constexpr std::uint16_t kVendorId = ZV_USB_VENDOR_ID;
constexpr std::uint16_t kVireoPilotaQ7ProductId = ZV_USB_TARGET_PRODUCT_ID;
static_assert((kVireoPilotaQ7ProductId & 0x000F) == 0, "application-mode product ids have their low four bits clear");
constexpr std::uint16_t dfuProductIdOf(std::uint16_t applicationProductId)
{
    return static_cast<std::uint16_t>((applicationProductId & 0xFFF0) | 2);
}
// The application-mode id that a DFU-mode id belongs to.
constexpr std::uint16_t applicationProductIdOf(std::uint16_t dfuProductId)
{
    return static_cast<std::uint16_t>(dfuProductId & 0xFFF0);
}

// Placeholder GUID texts (the GUID is never read on this system).
extern std::string const USBGUID;
extern std::string const HIDGUID;
extern std::string const ZVDFUGUID;
extern std::string const ZViAPGUID;
extern std::string const ZVBulkDisplayGUID;

extern USBDeviceFilter const USBDevices;
extern USBDeviceFilter const HIDDevices;
extern USBDeviceFilter const ZVUSBDevices;
extern USBDeviceFilter const ZVHIDDevices;
extern USBDeviceFilter const VireoPilotaQ7DFU;
extern USBDeviceFilter const VireoPilotaQ7;

// One row. Only the product id and the filters are read by this program; the rest is carried.
struct Entry {
    // Small per-device values, carried unread.
    struct tValues {
        std::uint8_t m_bytes[4];
        std::uint16_t m_words[2];
        std::uint8_t m_byte;
        std::uint8_t m_moreBytes[4];
        std::uint8_t m_lastByte;
    };

    std::vector<char const*> m_names;             // full name, short names, hardware code
    std::vector<USBDeviceFilter const*> m_filters; // in the row's order
    std::uint16_t m_productId;                    // application-mode product id; 0 for class rows
    std::uint8_t m_extra[2];
    char const* m_layout;                         // report layout tokens; null for class rows
    tValues m_values;
};

extern std::vector<Entry> const devices;

// The DFU filter of a device known in application mode: the first kind-3 filter of the first
// row whose product id is productId, whose first filter has vendorId and which holds a kind-3
// filter. Null when both ids are not non-zero or no row fits (the caller then scans with
// ZVUSBDevices).
USBDeviceFilter const* dfuFilterForApplicationMode(std::uint16_t vendorId, std::uint16_t productId);
// The DFU filter of a device known in DFU mode: the first kind-3 filter of the first row whose
// product id is dfuProductId & 0xFFF0 (not 0) and which holds a kind-3 filter; no vendor test.
// Null when there is none.
USBDeviceFilter const* dfuFilterForDFUMode(std::uint16_t dfuProductId);

} // namespace ZV::ZHL2::USBDeviceDB
