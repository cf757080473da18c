#pragma once
// What a placeholder firmware image looks like. A build without the real firmware embeds a
// generated image of the right size instead (the build writes it with tools/placeholder_image
// and embeds it the way it embeds a real image); it must never reach a real device, whose flash
// it would overwrite with garbage, so every layer that can tell recognises it by its header.
//
// Layout: 16 bytes "ZVFW-PLACEHOLDER", the firmware version as a little-endian bcdDevice,
// the image size as little-endian u32, 10 zero bytes, then a deterministic xorshift pattern
// (so that a lost, repeated or reordered block changes the image). Header only.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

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

// A placeholder image of `size` bytes (at least the header's 32) for the version (bcdDevice).
inline std::vector<unsigned char> makePlaceholderImage(std::size_t size, std::uint16_t bcdVersion)
{
    std::vector<unsigned char> image(std::max(size, kPlaceholderHeaderSize), 0);
    for (std::size_t i = 0; i < kPlaceholderMagic.size(); ++i)
        image[i] = static_cast<unsigned char>(kPlaceholderMagic[i]);
    image[16] = static_cast<unsigned char>(bcdVersion & 0xFF);
    image[17] = static_cast<unsigned char>(bcdVersion >> 8);
    for (std::size_t i = 0; i < 4; ++i)
        image[18 + i] = static_cast<unsigned char>((static_cast<std::uint64_t>(image.size()) >> (8 * i)) & 0xFF);
    std::uint32_t x = 0x2545F491u ^ bcdVersion;
    // One xorshift step gives four bytes.
    for (std::size_t i = kPlaceholderHeaderSize; i < image.size(); i += 4) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        for (std::size_t k = 0; k < 4 && i + k < image.size(); ++k)
            image[i + k] = static_cast<unsigned char>(x >> (8 * k));
    }
    return image;
}

} // namespace platform::firmware
