/*
 * Checks that parseVersion turns well-formed versions into bcdDevice values and rejects malformed
 * or out-of-range text.
 */
#include "updater/sim/SimulatedDevice.h"

#include <gtest/gtest.h>

namespace {

TEST(SimulatedDeviceSettings, VersionsReadAsBcdDevice)
{
    struct Case {
        char const* text;
        std::optional<std::uint16_t> bcd;
    };
    // Each field must fit its bits: 255.15.15 fills all of them (0xFFFF), while a minor of 16 or a
    // major of 256 overflows and gives none.
    for (Case const& c : {Case{"0.3.6", 0x0036}, Case{"0.3.7", 0x0037}, Case{"1.0.0", 0x0100}, Case{"255.15.15", 0xFFFF},
                          Case{"5.0.0", 0x0500}, Case{"0.3", std::nullopt}, Case{"0.3.7.1", std::nullopt},
                          Case{"0.16.0", std::nullopt}, Case{"256.0.0", std::nullopt}, Case{"0.3.x", std::nullopt},
                          Case{"", std::nullopt}, Case{"0..7", std::nullopt}, Case{"-1.0.0", std::nullopt}})
        EXPECT_EQ(ZV::sim::parseVersion(c.text), c.bcd) << c.text;
}

} // namespace
