#pragma once
// What discovery looks for: a device kind, a Windows device-interface GUID (carried, never read
// here), the IOKit registry class to match and a vendor and product id (0: any).

#include <cstdint>
#include <string>

namespace ZV::ZHL2 {

// Device kinds, used by number.
enum eUSBDeviceType : std::uint32_t {
    eUSBDeviceTypeGeneric = 0,     // read through the USB device interface
    eUSBDeviceTypeLegacyDriver = 1, // the maker's legacy audio driver's user client
    eUSBDeviceTypeHID = 2,          // the HID service's registry properties
    eUSBDeviceTypeVendor = 3,       // the maker's DFU-capable vendor-class device
};

class USBDeviceFilter {
public:
    // A null C text is taken as the empty text.
    USBDeviceFilter(eUSBDeviceType type, char const* guid, char const* className, std::uint16_t vendorId,
                    std::uint16_t productId);
    USBDeviceFilter(eUSBDeviceType type, std::string const& guid, char const* className, std::uint16_t vendorId,
                    std::uint16_t productId);

    eUSBDeviceType m_type;
    std::string m_guid;
    // An empty name makes the filter unusable for discovery.
    std::string m_className;
    std::uint16_t m_vendorId;
    std::uint16_t m_productId;
};

} // namespace ZV::ZHL2
