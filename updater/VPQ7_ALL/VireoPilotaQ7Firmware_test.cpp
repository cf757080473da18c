/*
 * Checks the image the updater embeds: its size, that the placeholder flag agrees with the image's
 * own header, and, only in a placeholder build, the header's fields and that the image repeats no
 * 64-byte piece.
 */
#include "updater/VPQ7_ALL/VireoPilotaQ7Firmware.h"

#include "platform/firmware/PlaceholderImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

TEST(VireoPilotaQ7Firmware, HasTheCarriedSize)
{
    EXPECT_EQ(ZV::FW::VireoPilotaQ7.size(), 327680u);
}

TEST(VireoPilotaQ7Firmware, PlaceholderFlagMatchesTheImageHeader)
{
    EXPECT_EQ(ZV::FW::VireoPilotaQ7IsPlaceholder,
              platform::firmware::isPlaceholderImage(ZV::FW::VireoPilotaQ7));
}

TEST(VireoPilotaQ7Firmware, PlaceholderCarriesVersionAndSizeAndEveryBlockDiffers)
{
    if (!ZV::FW::VireoPilotaQ7IsPlaceholder)
        GTEST_SKIP() << "built with a real firmware image";
    auto const& image = ZV::FW::VireoPilotaQ7;
    EXPECT_EQ(std::string(image.begin(), image.begin() + 16), "ZVFW-PLACEHOLDER");
    // After the 16-byte tag come the version and then the size, both little-endian.
    EXPECT_EQ(image[16] | image[17] << 8, 0x0037);
    EXPECT_EQ(image[18] | image[19] << 8 | image[20] << 16 | image[21] << 24, 327680);
    for (std::size_t i = 22; i < 32; ++i)
        EXPECT_EQ(image[i], 0) << i;
    // A lost, repeated or reordered block changes the image, whatever the block size of the
    // download: no two of its 64-byte pieces are the same.
    std::set<std::string> pieces;
    for (std::size_t offset = 0; offset < image.size(); offset += 64)
        pieces.emplace(image.begin() + static_cast<std::ptrdiff_t>(offset),
                       image.begin() + static_cast<std::ptrdiff_t>(offset + 64));
    // 327680 / 64 = 5120 pieces: the set holds that many only when no two are equal.
    EXPECT_EQ(pieces.size(), image.size() / 64);
}
