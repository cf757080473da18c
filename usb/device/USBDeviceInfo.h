#pragma once
// A device's identity: ids and release number from its device descriptor, and its texts in
// UTF-8 (empty when it has none or when they were not asked for).

#include <cstdint>
#include <string>

namespace ZV::ZHL2 {

struct USBDeviceInfo {
    std::uint16_t m_vendorId = 0;
    std::uint16_t m_productId = 0;
    std::uint16_t m_releaseNumber = 0; // bcdDevice
    std::string m_manufacturer;
    std::string m_product;
    std::string m_serialNumber;
};

} // namespace ZV::ZHL2
