/*
 * Reads and writes fixed-size integers and booleans by copying their raw bytes through the
 * stream's storage, swapping 16- and 32-bit values when swaps() holds. Failures are not reported
 * here but left in the storage's state.
 */
#include "gp/stream/Stream.h"

#include <bit>
#include <cstring>

namespace ZV::GP {
namespace {

static_assert(std::endian::native == std::endian::little,
              "byte order 1 is copied unswapped, which assumes a little-endian host");

template <typename T>
T readRaw(IStorage* storage)
{
    // Zero-filled, so a short read yields zero for the bytes not read.
    unsigned char bytes[sizeof(T)] = {};
    storage->read(bytes, sizeof(T));
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

template <typename T>
void writeRaw(IStorage* storage, T value)
{
    // The returned count is ignored; a short write shows only in the storage's state.
    storage->write(&value, sizeof(T));
}

} // namespace

std::uint8_t Stream::readU8() { return readRaw<std::uint8_t>(m_pStorage); }

std::int8_t Stream::readS8() { return readRaw<std::int8_t>(m_pStorage); }

// Any nonzero byte is true.
bool Stream::readBoolean() { return readU8() != 0; }

std::uint16_t Stream::readU16()
{
    auto const value = readRaw<std::uint16_t>(m_pStorage);
    return swaps() ? __builtin_bswap16(value) : value;
}

std::uint32_t Stream::readU32()
{
    auto const value = readRaw<std::uint32_t>(m_pStorage);
    return swaps() ? __builtin_bswap32(value) : value;
}

// The bits are reinterpreted, not converted: 0xFFFFFFFF reads as -1.
std::int32_t Stream::readS32() { return static_cast<std::int32_t>(readU32()); }

void Stream::writeBoolean(bool value) { writeRaw<std::uint8_t>(m_pStorage, value ? 1 : 0); }

void Stream::writeU32(unsigned int value)
{
    writeRaw<std::uint32_t>(m_pStorage, swaps() ? __builtin_bswap32(value) : value);
}

void Stream::writeS32(int value) { writeU32(static_cast<unsigned int>(value)); }

} // namespace ZV::GP
