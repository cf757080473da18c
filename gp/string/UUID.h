#pragma once
// A 128-bit identifier (RFC 4122) in its 16-byte form.

#include <array>
#include <cstdint>
#include <string>

namespace ZV::GP {

class UUID {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    // The nil UUID (16 zero bytes).
    UUID() = default;

    // Replaces the value by a random version-4 UUID (RFC 4122 section 4.4). Throws Boost.Uuid's
    // entropy_error, leaving the value unchanged, when the system's random source fails.
    void generateRandom();

    // The 36-character text form: lower-case hexadecimal in groups 8-4-4-4-12 joined by "-".
    std::string toString() const;

    const Bytes& bytes() const { return m_bytes; }

private:
    Bytes m_bytes{};
};

} // namespace ZV::GP
