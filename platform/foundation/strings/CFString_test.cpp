/*
 * Tests the CFString and NSString functions: the two creation forms and which direct pointer each
 * offers, range and buffer-size checks, refused inputs, and retain counting shared by both names
 * for the same object.
 */
#include "platform/foundation/strings/CFString.h"
#include "platform/foundation/strings/NSString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pf = platform::foundation;

namespace {

// Five UTF-16 units; the second, U+00E9, takes two bytes in UTF-8, so the text is six UTF-8 bytes.
const pf::UniChar kHello[] = {u'h', u'\u00e9', u'l', u'l', u'o'};

TEST(CFString, CharactersAreOfferedDirectlyAndCopied)
{
    pf::CFStringRef s = pf::CFStringCreateWithCharacters(pf::kCFAllocatorDefault, kHello, 5);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(pf::CFGetTypeID(s), pf::CFStringGetTypeID());
    EXPECT_EQ(pf::CFStringGetLength(s), 5);
    ASSERT_NE(pf::CFStringGetCharactersPtr(s), nullptr);
    EXPECT_EQ(pf::CFStringGetCharactersPtr(s)[1], u'\u00e9');
    // A string made from characters keeps no UTF-8 text, so this pointer is null and
    // CFStringGetCString must convert.
    EXPECT_EQ(pf::CFStringGetCStringPtr(s, pf::kCFStringEncodingUTF8), nullptr);

    pf::UniChar part[2] = {};
    pf::CFStringGetCharacters(s, pf::CFRangeMake(1, 2), part);
    EXPECT_EQ(part[0], u'\u00e9');
    EXPECT_EQ(part[1], u'l');

    char buffer[16];
    ASSERT_TRUE(pf::CFStringGetCString(s, buffer, sizeof buffer, pf::kCFStringEncodingUTF8));
    EXPECT_STREQ(buffer, "h\xc3\xa9llo");
    pf::CFRelease(s);
}

TEST(CFString, CTextIsOfferedDirectly)
{
    // Six UTF-8 bytes decode to four UTF-16 units, since U+00FC and U+00DF each take two bytes.
    pf::CFStringRef s = pf::CFStringCreateWithCString(nullptr, "gr\xc3\xbc\xc3\x9f", pf::kCFStringEncodingUTF8);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(pf::CFStringGetLength(s), 4);
    EXPECT_EQ(pf::CFStringGetCharactersPtr(s), nullptr);
    EXPECT_STREQ(pf::CFStringGetCStringPtr(s, pf::kCFStringEncodingUTF8), "gr\xc3\xbc\xc3\x9f");
    pf::UniChar units[4] = {};
    pf::CFStringGetCharacters(s, pf::CFRangeMake(0, 4), units);
    EXPECT_EQ(units[2], u'\u00fc');
    pf::CFRelease(s);
}

TEST(CFString, RefusesWhatRealStringsRefuse)
{
    // 0xC3 opens a two-byte sequence, but '(' is no trail byte, so the text is invalid and no
    // string is made.
    EXPECT_EQ(pf::CFStringCreateWithCString(nullptr, "\xc3(", pf::kCFStringEncodingUTF8), nullptr);
    EXPECT_EQ(pf::CFStringCreateWithCString(nullptr, nullptr, pf::kCFStringEncodingUTF8), nullptr);
    EXPECT_EQ(pf::CFStringCreateWithCString(nullptr, "a", 0), nullptr);
    EXPECT_EQ(pf::CFStringCreateWithCharacters(nullptr, nullptr, 3), nullptr);

    // CFStringCreateWithCharacters accepts the unpaired surrogate; only the conversion to UTF-8
    // refuses it.
    const pf::UniChar loneSurrogate[] = {u'a', 0xD800};
    pf::CFStringRef s = pf::CFStringCreateWithCharacters(nullptr, loneSurrogate, 2);
    char buffer[16];
    EXPECT_FALSE(pf::CFStringGetCString(s, buffer, sizeof buffer, pf::kCFStringEncodingUTF8));
    pf::CFRelease(s);
}

TEST(CFString, CStringNeedsRoomForTheNul)
{
    pf::CFStringRef s = pf::CFStringCreateWithCharacters(nullptr, kHello, 5);  // 6 bytes in UTF-8
    char buffer[7];
    // A size of 6 leaves no byte for the NUL after the six text bytes.
    EXPECT_FALSE(pf::CFStringGetCString(s, buffer, 6, pf::kCFStringEncodingUTF8));
    EXPECT_TRUE(pf::CFStringGetCString(s, buffer, 7, pf::kCFStringEncodingUTF8));
    pf::CFRelease(s);
}

TEST(CFString, RangeOutsideTheStringCopiesNothing)
{
    pf::CFStringRef s = pf::CFStringCreateWithCharacters(nullptr, kHello, 5);
    pf::UniChar units[3] = {1, 1, 1};
    // (4, 2) reaches past the fifth unit and (-1, 1) starts before the first, so both calls leave
    // the buffer as it was.
    pf::CFStringGetCharacters(s, pf::CFRangeMake(4, 2), units);
    pf::CFStringGetCharacters(s, pf::CFRangeMake(-1, 1), units);
    EXPECT_EQ(units[0], 1);
    pf::CFRelease(s);
}

TEST(CFString, RetainCountsOwners)
{
    pf::CFStringRef s = pf::CFStringCreateWithCharacters(nullptr, kHello, 5);
    EXPECT_EQ(pf::CFGetRetainCount(s), 1);
    EXPECT_EQ(pf::CFRetain(s), s);
    EXPECT_EQ(pf::CFGetRetainCount(s), 2);
    pf::CFRelease(s);
    EXPECT_EQ(pf::CFGetRetainCount(s), 1);
    pf::CFRelease(s);
    pf::CFRelease(nullptr);
}

TEST(NSString, IsBridgedWithCFString)
{
    pf::NSString* s = pf::NSStringInitWithCharacters(kHello, 5);
    EXPECT_EQ(pf::CFStringGetLength(s), 5);
    // NSStringRetain and CFGetRetainCount act on the same count, because NSString is the same type
    // as the object behind CFStringRef.
    EXPECT_EQ(pf::NSStringRetain(s), s);
    EXPECT_EQ(pf::CFGetRetainCount(s), 2);
    pf::NSStringRelease(s);
    pf::NSStringRelease(s);
    pf::NSStringRelease(nullptr);
    EXPECT_EQ(pf::NSStringRetain(nullptr), nullptr);

    pf::NSString* empty = pf::NSStringInit();
    EXPECT_EQ(pf::CFStringGetLength(empty), 0);
    pf::NSStringRelease(empty);
}

} // namespace
