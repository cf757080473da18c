/*
 * Recognises a DFU download of the first block of a placeholder firmware image, so DeviceRequest
 * can refuse it to real devices, and says so on standard error.
 */
#include "platform/iokit/core/FirmwareGuard.h"

#include "platform/firmware/PlaceholderImage.h"

#include <algorithm>
#include <cstdio>

namespace platform::iokit::core {

namespace {
constexpr std::uint8_t kClassInterfaceOut = 0x21;
constexpr std::uint8_t kDfuDnload = 0x01;
} // namespace

bool refusesDownload(backend::ControlSetup const& setup, std::uint8_t const* data)
{
    // Only a class request to an interface, host to device, DNLOAD, block 0 (wValue), with data is
    // examined; everything else passes.
    if (setup.bmRequestType != kClassInterfaceOut || setup.bRequest != kDfuDnload || setup.wValue != 0 ||
        setup.wLength == 0 || !data)
        return false;
    // A first block shorter than the header is compared as far as it goes.
    auto const& magic = platform::firmware::kPlaceholderMagic;
    // Compares no more than the shorter of the block and the magic: a 4-byte block is matched
    // against the magic's first 4 bytes.
    std::size_t const length = std::min<std::size_t>(setup.wLength, magic.size());
    if (!std::equal(data, data + length, magic.begin(), magic.begin() + static_cast<std::ptrdiff_t>(length)))
        return false;
    std::fprintf(stderr, "IOKit: refusing to download a placeholder firmware image to a real USB device; this build "
                         "carries no firmware (set the build setting ZV_FIRMWARE_IMAGE)\n");
    return true;
}

} // namespace platform::iokit::core
