#pragma once
// Builders of standard USB descriptors (USB 2.0, 9.6) for simulated devices.

#include "platform/iokit/sim/Device.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::iokit::sim {

using Bytes = std::vector<std::uint8_t>;

// A device descriptor (9.6.1) with the identity's ids and the given string indices.
Bytes deviceDescriptor(Identity const& identity, std::uint8_t iManufacturer, std::uint8_t iProduct,
                       std::uint8_t iSerialNumber);

// A string descriptor (9.6.7) holding the UTF-16 units as given (little-endian), cut to the
// 126 units that fit.
Bytes stringDescriptor(std::u16string_view text);

// A configuration descriptor (9.6.3) followed by its interface and other descriptors, with
// wTotalLength and bNumInterfaces computed.
class ConfigurationBuilder {
public:
    explicit ConfigurationBuilder(std::uint8_t configurationValue = 1) : m_value(configurationValue) {}
    // An interface descriptor (9.6.5) without endpoints.
    ConfigurationBuilder& interface(std::uint8_t number, std::uint8_t interfaceClass, std::uint8_t subClass,
                                    std::uint8_t protocol, std::uint8_t alternateSetting = 0);
    // Any further descriptor, appended as given (class-specific ones such as DFU's functional
    // descriptor).
    ConfigurationBuilder& descriptor(Bytes bytes);
    Bytes build() const;

private:
    std::uint8_t m_value;
    std::uint8_t m_interfaces = 0;
    Bytes m_body;
};

} // namespace platform::iokit::sim
