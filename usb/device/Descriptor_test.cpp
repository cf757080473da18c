/*
 * Unit tests for Descriptor::getNext. They feed hand-built byte vectors and check the returned
 * pointer, the remaining count and the text printed on standard output, captured with gtest's
 * internal capture.
 */
#include "usb/device/Descriptor.h"

#include <gtest/gtest.h>

#include <vector>

using ZV::ZHL2::USB::Descriptor;
using ZV::ZHL2::USB::DescriptorHeader;

namespace {

// Treats the byte at offset as a header; offset must lie inside the vector.
DescriptorHeader const* at(std::vector<std::uint8_t> const& bytes, std::size_t offset)
{
    return reinterpret_cast<DescriptorHeader const*>(bytes.data() + offset);
}

TEST(Descriptor, WalksToTheEndWithoutAMessage)
{
    // A 9-byte configuration header followed by a 9-byte interface descriptor. The first step
    // leaves 9 bytes and points at offset 9; the second uses them up and returns null without a
    // message.
    std::vector<std::uint8_t> const bytes{9, 2, 18, 0, 1, 1, 0, 0x80, 50, 9, 4, 0, 0, 0, 0xFE, 1, 2, 0};
    unsigned remaining = bytes.size();
    testing::internal::CaptureStdout();
    auto const* next = Descriptor::getNext(at(bytes, 0), remaining);
    EXPECT_EQ(next, at(bytes, 9));
    EXPECT_EQ(remaining, 9u);
    EXPECT_EQ(Descriptor::getNext(next, remaining), nullptr);
    EXPECT_EQ(remaining, 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(Descriptor, BadLengths)
{
    struct Case {
        char const* what;
        std::vector<std::uint8_t> bytes;
        unsigned remainingAfter;
        char const* message;
    } const cases[] = {
        {"bLength 0", {0, 4, 1, 2}, 4, "invalid descriptor size: pStart->bLength = 0, uRemainingSize = 4\n"},
        {"bLength past the end", {9, 4, 1}, 3, "invalid descriptor size: pStart->bLength = 9, uRemainingSize = 3\n"},
        {"next past the end", {2, 4, 7, 4, 0}, 0, "invalid descriptor size: pNext->bLength = 7, uRemainingSize = 3\n"},
    };
    // In the third case the first 2-byte descriptor fits and leaves 3 bytes, but the next claims
    // 7, so remaining drops to 0. The first two cases fail before any step and keep the full size.
    for (auto const& c : cases) {
        unsigned remaining = c.bytes.size();
        testing::internal::CaptureStdout();
        EXPECT_EQ(Descriptor::getNext(at(c.bytes, 0), remaining), nullptr) << c.what;
        EXPECT_EQ(remaining, c.remainingAfter) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << c.what;
    }
}

TEST(Descriptor, NothingToReadGivesNull)
{
    unsigned remaining = 0;
    std::uint8_t const byte = 5;
    // With zero bytes left, the pointed-to byte is never read. A null descriptor also leaves the
    // count unchanged.
    EXPECT_EQ(Descriptor::getNext(reinterpret_cast<DescriptorHeader const*>(&byte), remaining), nullptr);
    remaining = 5;
    EXPECT_EQ(Descriptor::getNext(nullptr, remaining), nullptr);
    EXPECT_EQ(remaining, 5u);
}

} // namespace
