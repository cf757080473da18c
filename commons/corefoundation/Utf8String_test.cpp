/*
 * Covers both outcomes of utf8String: text created from UTF-8 and text built from UTF-16 units
 * with a surrogate pair both come back as UTF-8, and an unpaired surrogate or an empty string
 * gives empty text.
 */
#include "commons/corefoundation/Utf8String.h"

#include <gtest/gtest.h>

namespace pf = platform::foundation;

namespace {

TEST(Utf8String, TakesTheDirectTextOrConverts)
{
    pf::CFStringRef direct = pf::CFStringCreateWithCString(nullptr, "Vireo \xc3\xa9", pf::kCFStringEncodingUTF8);
    EXPECT_EQ(zv::corefoundation::utf8String(direct), "Vireo \xc3\xa9");
    pf::CFRelease(direct);

    // If the converting path runs, four units give a 4 × 4 + 1 = 17-byte buffer for 6 bytes of
    // output.
    const pf::UniChar units[] = {u'Q', 0xD83D, 0xDE00, u'7'};  // a surrogate pair: 4 bytes in UTF-8
    pf::CFStringRef converted = pf::CFStringCreateWithCharacters(nullptr, units, 4);
    EXPECT_EQ(zv::corefoundation::utf8String(converted), "Q\xf0\x9f\x98\x80" "7");
    pf::CFRelease(converted);
}

TEST(Utf8String, UnconvertibleTextIsEmpty)
{
    // 0xDC00 is a low surrogate with no high one before it, so it has no UTF-8 form.
    const pf::UniChar units[] = {u'a', 0xDC00};
    pf::CFStringRef s = pf::CFStringCreateWithCharacters(nullptr, units, 2);
    EXPECT_EQ(zv::corefoundation::utf8String(s), "");
    pf::CFRelease(s);

    pf::CFStringRef empty = pf::CFStringCreateWithCharacters(nullptr, nullptr, 0);
    EXPECT_EQ(zv::corefoundation::utf8String(empty), "");
    pf::CFRelease(empty);
}

} // namespace
