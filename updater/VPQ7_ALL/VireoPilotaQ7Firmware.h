#pragma once
// The firmware image the updater carries and writes to the device unchanged.

#include <array>
#include <cstddef>
#include <cstdint>

namespace ZV::FW {

inline constexpr std::size_t VireoPilotaQ7Size = 327680;
// The version of the carried image as the device reports it afterwards (bcdDevice 0.3.7).
inline constexpr std::uint16_t VireoPilotaQ7Version = 0x0037;

// The image, in read-only data.
extern const std::array<unsigned char, VireoPilotaQ7Size> VireoPilotaQ7;

// True when the build had no firmware image (build setting ZV_FIRMWARE_IMAGE) and embedded the
// generated placeholder of platform/firmware/PlaceholderImage.h instead.
extern const bool VireoPilotaQ7IsPlaceholder;

} // namespace ZV::FW
