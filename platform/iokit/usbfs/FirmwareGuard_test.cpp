/*
 * Checks refusesDownload against a table of SETUP packets and data. A class OUT request to an
 * interface (0x21) with bRequest 1 and wValue 0 is refused when its data is the placeholder image,
 * whether at full or short length. A real image, a later block, a zero-length end of download and
 * a different bRequest all pass.
 */
#include "platform/iokit/usbfs/FirmwareGuard.h"

#include "platform/firmware/PlaceholderImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FirmwareGuard, RefusesOnlyTheFirstBlockOfAPlaceholderImage)
{
    auto const placeholder = platform::firmware::makePlaceholderImage<256>(0x0037);
    std::vector<std::uint8_t> real(256, 0x42);
    struct Case {
        char const* name;
        std::uint8_t bmRequestType, bRequest;
        std::uint16_t wValue, wLength;
        std::uint8_t const* data;
        bool refused;
    };
    for (auto const& c : {Case{"placeholder block 0", 0x21, 0x01, 0, 256, placeholder.data(), true},
                          Case{"short placeholder block 0", 0x21, 0x01, 0, 8, placeholder.data(), true},
                          Case{"real image block 0", 0x21, 0x01, 0, 256, real.data(), false},
                          Case{"later block", 0x21, 0x01, 1, 256, placeholder.data(), false},
                          Case{"end of download", 0x21, 0x01, 0, 0, nullptr, false},
                          Case{"other request", 0x21, 0x00, 0, 256, placeholder.data(), false}}) {
        SCOPED_TRACE(c.name);
        // wIndex, the fourth SETUP field, is 0 in every case.
        EXPECT_EQ(platform::iokit::usbfs::refusesDownload({c.bmRequestType, c.bRequest, c.wValue, 0, c.wLength}, c.data),
                  c.refused);
    }
}

} // namespace
