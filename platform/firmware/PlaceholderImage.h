#pragma once
// What a placeholder firmware image looks like. A build without the real firmware embeds a
// generated image of the right size instead; it must never reach a real device, whose flash it
// would overwrite with garbage, so every layer that can tell recognises it by its header.
//
// Layout: 16 bytes "ZVFW-PLACEHOLDER", the firmware version as a little-endian bcdDevice,
// the image size as little-endian u32, 10 zero bytes, then a deterministic xorshift pattern
// (so that a lost, repeated or reordered block changes the image). Header only, constexpr.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace platform::firmware {

inline constexpr std::string_view kPlaceholderMagic = "ZVFW-PLACEHOLDER";
inline constexpr std::size_t kPlaceholderHeaderSize = 32;

// True when data starts with the placeholder header. Any thread; never blocks.
constexpr bool isPlaceholderImage(std::span<const unsigned char> data)
{
    if (data.size() < kPlaceholderMagic.size())
        return false;
    for (std::size_t i = 0; i < kPlaceholderMagic.size(); ++i)
        if (data[i] != static_cast<unsigned char>(kPlaceholderMagic[i]))
            return false;
    return true;
}

// Builds a placeholder image of N bytes for the version (bcdDevice), at compile time.
template <std::size_t N>
constexpr std::array<unsigned char, N> makePlaceholderImage(std::uint16_t bcdVersion)
{
    static_assert(N >= kPlaceholderHeaderSize);
    std::array<unsigned char, N> image{};
    for (std::size_t i = 0; i < kPlaceholderMagic.size(); ++i)
        image[i] = static_cast<unsigned char>(kPlaceholderMagic[i]);
    image[16] = static_cast<unsigned char>(bcdVersion & 0xFF);
    image[17] = static_cast<unsigned char>(bcdVersion >> 8);
    for (std::size_t i = 0; i < 4; ++i)
        image[18 + i] = static_cast<unsigned char>((static_cast<std::uint64_t>(N) >> (8 * i)) & 0xFF);
    std::uint32_t x = 0x2545F491u ^ bcdVersion;
    // One xorshift step gives four bytes; nested loops keep each loop well inside the
    // compiler's constexpr iteration limit.
    for (std::size_t chunk = kPlaceholderHeaderSize; chunk < N; chunk += 4096)
        for (std::size_t i = chunk; i < chunk + 4096 && i < N; i += 4) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            for (std::size_t k = 0; k < 4 && i + k < N; ++k)
                image[i + k] = static_cast<unsigned char>(x >> (8 * k));
        }
    return image;
}

} // namespace platform::firmware
