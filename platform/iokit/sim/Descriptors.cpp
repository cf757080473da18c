/*
 * Builds standard USB descriptors as little-endian byte vectors: a fixed 18-byte device descriptor
 * and string descriptors. A builder assembles configuration descriptors: it appends interface and
 * raw descriptors, then build() prefixes the 9-byte header with the total length.
 */
#include "platform/iokit/sim/Descriptors.h"

#include <algorithm>

namespace platform::iokit::sim {
namespace {
void put16(Bytes& bytes, std::uint16_t value)
{
    // USB fields are little-endian, so 0x0200 is appended as 00 02.
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}
} // namespace

Bytes deviceDescriptor(Identity const& identity, std::uint8_t iManufacturer, std::uint8_t iProduct,
                       std::uint8_t iSerialNumber)
{
    // bLength 18 and bDescriptorType 1 (device).
    Bytes bytes{18, 1};
    put16(bytes, 0x0200); // bcdUSB
    bytes.insert(bytes.end(), {0, 0, 0, 64}); // class, subclass, protocol, bMaxPacketSize0
    put16(bytes, identity.vendorId);
    put16(bytes, identity.productId);
    put16(bytes, identity.releaseNumber);
    // The last byte, 1, is bNumConfigurations.
    bytes.insert(bytes.end(), {iManufacturer, iProduct, iSerialNumber, 1});
    return bytes;
}

Bytes stringDescriptor(std::u16string_view text)
{
    // bLength is one byte, so at most 126 UTF-16 units fit: 2 + 2 × 126 = 254.
    std::size_t const units = std::min<std::size_t>(text.size(), 126);
    Bytes bytes{static_cast<std::uint8_t>(2 + 2 * units), 3};
    for (std::size_t i = 0; i < units; ++i)
        put16(bytes, static_cast<std::uint16_t>(text[i]));
    return bytes;
}

ConfigurationBuilder& ConfigurationBuilder::interface(std::uint8_t number, std::uint8_t interfaceClass,
                                                      std::uint8_t subClass, std::uint8_t protocol,
                                                      std::uint8_t alternateSetting)
{
    // A 9-byte interface descriptor (type 4) with no endpoints and no string index.
    m_body.insert(m_body.end(), {9, 4, number, alternateSetting, 0, interfaceClass, subClass, protocol, 0});
    // Alternate settings repeat an interface number, so only setting 0 counts toward
    // bNumInterfaces.
    if (alternateSetting == 0)
        ++m_interfaces;
    return *this;
}

ConfigurationBuilder& ConfigurationBuilder::descriptor(Bytes bytes)
{
    m_body.insert(m_body.end(), bytes.begin(), bytes.end());
    return *this;
}

Bytes ConfigurationBuilder::build() const
{
    Bytes bytes{9, 2};
    // wTotalLength covers the header and everything appended; one interface alone gives 9 + 9 =
    // 18.
    put16(bytes, static_cast<std::uint16_t>(9 + m_body.size()));
    // The 0x80 bit is the one bmAttributes requires, and bMaxPower 50 in 2 mA units asks for 100
    // mA.
    bytes.insert(bytes.end(), {m_interfaces, m_value, 0, 0x80, 50});
    bytes.insert(bytes.end(), m_body.begin(), m_body.end());
    return bytes;
}

} // namespace platform::iokit::sim
