#pragma once
// A build without the real firmware embeds a placeholder image (platform/firmware/
// PlaceholderImage.h). Written to a real device it would replace the device's firmware with a
// pattern, so the core refuses it for every back end whose devices are real (all but the
// simulated bus): the first block of a DFU download (DFU 1.1, 6.1.1: DFU_DNLOAD with block
// number 0) that begins with the placeholder's header never reaches the back end.

#include "platform/iokit/Backend.h"

#include <cstdint>

namespace platform::iokit::core {

// True (with a message on standard error) when the transfer is the first block of a
// placeholder image. Any thread; never blocks. data holds setup.wLength bytes.
bool refusesDownload(backend::ControlSetup const& setup, std::uint8_t const* data);

} // namespace platform::iokit::core
