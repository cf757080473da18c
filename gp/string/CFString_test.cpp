/*
 * Tests CFString creation and the three copy paths of StringCF: direct characters, the stack
 * buffer and the heap buffer.
 */
#include "gp/string/CFString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pf = platform::foundation;

namespace {

TEST(CFString, MadeFromUtf8WithoutInvalidBytes)
{
    // The lone 0x80 byte is not valid UTF-8 and must vanish from the round trip.
    const std::string text = "Pilota \xc3\xa9\x80!";
    ZV::GP::CFString string(text, true);
    ASSERT_NE(string.get(), nullptr);
    // A count of 1 means the object holds the only reference to the created string.
    EXPECT_EQ(pf::CFGetRetainCount(string), 1);
    EXPECT_EQ(ZV::GP::StringCF(string), "Pilota \xc3\xa9!");
}

TEST(StringCF, ReadsEveryKindOfString)
{
    EXPECT_EQ(ZV::GP::StringCF(nullptr), "");

    pf::CFStringRef empty = pf::CFStringCreateWithCharacters(nullptr, nullptr, 0);
    EXPECT_EQ(ZV::GP::StringCF(empty), "");
    pf::CFRelease(empty);

    // Made from a C text: no direct characters, so the units are copied out.
    pf::CFStringRef fromCText = pf::CFStringCreateWithCString(nullptr, "Q7 \xe2\x82\xac", pf::kCFStringEncodingUTF8);
    EXPECT_EQ(ZV::GP::StringCF(fromCText), "Q7 \xe2\x82\xac");
    pf::CFRelease(fromCText);
}

TEST(StringCF, CopiesLongStringsThroughTheHeap)
{
    // The lengths straddle the 65536-unit bound, so the stack buffer and the heap buffer are both
    // exercised.
    for (const std::size_t length : {std::size_t(65536), std::size_t(65537), std::size_t(200000)}) {
        const std::string text(length, 'z');
        pf::CFStringRef s = pf::CFStringCreateWithCString(nullptr, text.c_str(), pf::kCFStringEncodingUTF8);
        EXPECT_EQ(ZV::GP::StringCF(s), text);
        pf::CFRelease(s);
    }
}

} // namespace
