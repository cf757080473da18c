/*
 * Defines the GUID texts, the six device filters built from them and the device table, then
 * answers DFU-filter lookups by scanning that table in order. Both lookups pick a row by its
 * product id and return the first vendor-kind filter in it. The DFU-mode lookup first masks the id
 * back to its application-mode form.
 */
#include "usb/db/USBDeviceDB.h"

namespace ZV::ZHL2::USBDeviceDB {

// In this order: statics of one file are initialised top to bottom.
std::string const USBGUID = "usb-guid-magic";
std::string const HIDGUID = "hid-guid-magic";
std::string const ZVDFUGUID = "zvdfu-guid-magic";
std::string const ZViAPGUID = "zviap-guid-magic";
std::string const ZVBulkDisplayGUID = "zvbd-guid-magic";

// Each filter copies its GUID text, which is why the texts must be defined above. A vendor or
// product id of 0 leaves that field open.
USBDeviceFilter const USBDevices(eUSBDeviceTypeGeneric, USBGUID, "IOUSBDevice", 0, 0);
USBDeviceFilter const HIDDevices(eUSBDeviceTypeHID, HIDGUID, "IOHIDDevice", 0, 0);
USBDeviceFilter const ZVUSBDevices(eUSBDeviceTypeGeneric, USBGUID, "IOUSBDevice", kVendorId, 0);
USBDeviceFilter const ZVHIDDevices(eUSBDeviceTypeHID, HIDGUID, "IOHIDDevice", kVendorId, 0);
USBDeviceFilter const VireoPilotaQ7DFU(eUSBDeviceTypeVendor, ZVDFUGUID, "IOUSBDevice", kVendorId,
                                       kVireoPilotaQ7ProductId);
USBDeviceFilter const VireoPilotaQ7(eUSBDeviceTypeHID, HIDGUID, "IOHIDDevice", kVendorId, kVireoPilotaQ7ProductId);

namespace {
// Shared by all four class rows; the tests expect its first byte and its single byte to be 0xFF.
constexpr Entry::tValues kClassValues{{0xFF, 0, 0, 0}, {0, 0}, 0xFF, {0, 0, 0, 0}, 0};
} // namespace

// The class rows and the target's row; the maker's other products are not known to this
// program.
std::vector<Entry> const devices = {
    {{"USB Devices", "USB"}, {&USBDevices}, 0, {0, 0}, nullptr, kClassValues},
    {{"HID Devices", "HID"}, {&HIDDevices}, 0, {0, 0}, nullptr, kClassValues},
    {{"ZV USB Devices", "ZVUSB"}, {&ZVUSBDevices}, 0, {0, 0}, nullptr, kClassValues},
    {{"ZV HID Devices", "ZVHID"}, {&ZVHIDDevices}, 0, {0, 0}, nullptr, kClassValues},
    {{"Vireo Pilota Q7", "pq7", "PQ-Q7", "ZVHW-PQ7"},
     {&VireoPilotaQ7DFU, &VireoPilotaQ7},
     kVireoPilotaQ7ProductId,
     {0x00, 0x04},
     "I-1 b40 n6 D2 I-2 W13 O-80 B3D F-D0 D1 B8 WA W2A BC F-D8 D2 W4 B10 F-D9 B20 ",
     {{0x00, 0x01, 0x02, 0x02}, {0x0101, 0}, 0xFF, {0, 0, 0, 0}, 0}},
};

namespace {
USBDeviceFilter const* firstDFUFilter(Entry const& entry)
{
    // The scan follows the row's order, so when a row holds several vendor-kind filters, the one
    // listed first wins.
    for (auto const* filter : entry.m_filters) {
        if (filter->m_type == eUSBDeviceTypeVendor)
            return filter;
    }
    return nullptr;
}
} // namespace

USBDeviceFilter const* dfuFilterForApplicationMode(std::uint16_t vendorId, std::uint16_t productId)
{
    if (vendorId == 0 || productId == 0)
        return nullptr;
    for (auto const& entry : devices) {
        // The vendor is checked on the row's first filter only. The empty test keeps front() from
        // running on a row without filters.
        if (entry.m_productId != productId || entry.m_filters.empty() || entry.m_filters.front()->m_vendorId != vendorId)
            continue;
        if (auto const* filter = firstDFUFilter(entry))
            return filter;
    }
    return nullptr;
}

USBDeviceFilter const* dfuFilterForDFUMode(std::uint16_t dfuProductId)
{
    // Masking clears the low four bits, so 0x1232 becomes 0x1230. A result of 0 returns early, so
    // the class rows, whose product id is 0, are never scanned.
    std::uint16_t const productId = applicationProductIdOf(dfuProductId);
    if (productId == 0)
        return nullptr;
    for (auto const& entry : devices) {
        if (entry.m_productId != productId)
            continue;
        if (auto const* filter = firstDFUFilter(entry))
            return filter;
    }
    return nullptr;
}

} // namespace ZV::ZHL2::USBDeviceDB
