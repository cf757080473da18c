/*
 * Builds device filters, turning a null GUID or class name into an empty string. The C-text
 * constructor delegates to the std::string one, so both follow the same rules.
 */
#include "usb/device/USBDeviceFilter.h"

namespace ZV::ZHL2 {

USBDeviceFilter::USBDeviceFilter(eUSBDeviceType type, char const* guid, char const* className,
                                 std::uint16_t vendorId, std::uint16_t productId)
    : USBDeviceFilter(type, std::string(guid ? guid : ""), className, vendorId, productId)
{
}

USBDeviceFilter::USBDeviceFilter(eUSBDeviceType type, std::string const& guid, char const* className,
                                 std::uint16_t vendorId, std::uint16_t productId)
    : m_type(type), m_guid(guid), m_className(className ? className : ""), m_vendorId(vendorId),
      m_productId(productId)
{
}

} // namespace ZV::ZHL2
