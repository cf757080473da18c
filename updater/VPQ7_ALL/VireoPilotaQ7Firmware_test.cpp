#include "updater/VPQ7_ALL/VireoPilotaQ7Firmware.h"

#include "platform/firmware/PlaceholderImage.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(VireoPilotaQ7Firmware, HasTheCarriedSize)
{
    EXPECT_EQ(ZV::FW::VireoPilotaQ7.size(), 327680u);
}

TEST(VireoPilotaQ7Firmware, PlaceholderFlagMatchesTheImageHeader)
{
    EXPECT_EQ(ZV::FW::VireoPilotaQ7IsPlaceholder,
              platform::firmware::isPlaceholderImage(ZV::FW::VireoPilotaQ7));
}

TEST(VireoPilotaQ7Firmware, PlaceholderIsDeterministicAndCarriesVersionAndSize)
{
    if (!ZV::FW::VireoPilotaQ7IsPlaceholder)
        GTEST_SKIP() << "built with a real firmware image";
    auto const& image = ZV::FW::VireoPilotaQ7;
    EXPECT_EQ(image, platform::firmware::makePlaceholderImage<327680>(0x0037));
    EXPECT_EQ(image[16] | image[17] << 8, 0x0037);
    EXPECT_EQ(image[18] | image[19] << 8 | image[20] << 16 | image[21] << 24, 327680);
    // The pattern differs from block to block, so a repeated or reordered block is visible.
    EXPECT_NE(0, std::memcmp(image.data() + 4096, image.data() + 8192, 4096));
}
