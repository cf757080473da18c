/*
 * Tests the UTF conversions, the ASCII filter, the owned UTF-16 view and the case-insensitive
 * search. The conversion tables check both directions: UTF-8 to UTF-16 must give the expected
 * units, and converting those units back must equal filtering the original bytes. A second set
 * compares the results with platform::foundation::utfConvert on cut-short and invalid sequences.
 */
#include "gp/string/StringUtil.h"
#include "platform/foundation/strings/Utf.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace su = ZV::GP::StringUtil;

namespace {

TEST(StringUtil, FromAsciiRefusesAnyByteOutsideOneTo127)
{
    EXPECT_EQ(su::fromAscii("abc"), "abc");
    EXPECT_EQ(su::fromAscii("abc\x80"), "");
    EXPECT_EQ(su::fromAscii("ab\xff" "c"), "");
    // A NUL byte counts as outside the range and empties the result.
    EXPECT_EQ(su::fromAscii(std::string("a\0b", 3)), "");
    EXPECT_EQ(su::fromAscii(""), "");
}

TEST(StringUtil, ConversionsDropInvalidSequences)
{
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    };
    // Every malformed input still keeps the valid letters around the bad bytes.
    const Case cases[] = {
        {"plain", "Vireo", u"Vireo"},
        {"stray continuation byte", "ab\x80" "c", u"abc"},
        {"two-byte form", "gr\xc3\xbc\xc3\x9f", u"gr\u00fc\u00df"},
        {"four-byte form", "\xf0\x9f\x98\x80", u"\U0001F600"},
        {"truncated at the end", "ok\xe2\x82", u"ok"},
        {"overlong form", "a\xc0\xaf" "b", u"ab"},
        {"cut short before a letter", "\xc3" "a\xe2\x82" "b", u"ab"},
        {"lead byte after a cut-short sequence", "\xe2\x82\xc3\xa9", u"\u00e9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ((ZV::GP::details::utf_to_utf<char16_t, char, true>::apply(c.utf8)), c.utf16);
        // Both sides are filtered UTF-8, so the two conversion directions must drop exactly the
        // same bytes.
        EXPECT_EQ(su::fromUTF_filter(c.utf16), su::fromUTF_filter(c.utf8));
    }
    EXPECT_EQ(su::fromUTF_filter(std::string("ab\x80" "c")), "abc");
    const std::u16string loneSurrogate = u"x\xDC00y";
    // A low surrogate with no high surrogate before it is invalid UTF-16 and is dropped.
    EXPECT_EQ(su::fromUTF(loneSurrogate.data(), loneSurrogate.size()), "xy");
}

// Pasted text passes through the stand-ins' clipboard and the platform library: the same bytes
// must give the same text on both roads.
TEST(StringUtil, ConversionsAgreeWithTheStandIns)
{
    // Each input holds a cut-short, stray or otherwise invalid sequence before or after valid
    // text, so the two conversions must agree on where they recover.
    const std::string inputs[] = {"\xc3" "a", "\xe2\x82" "b", "\xf0\x9f\x98" "c", "\xed\xa0\x80" "d", "\x80\xc3\xa9"};
    for (const std::string& bytes : inputs) {
        const char* const end = bytes.data() + bytes.size();
        EXPECT_EQ((ZV::GP::details::utf_to_utf<char16_t, char, true>::apply(bytes)),
                  platform::foundation::utfConvert<char16_t>(bytes.data(), end)) << bytes;
        EXPECT_EQ(su::fromUTF_filter(bytes), platform::foundation::utfConvert<char>(bytes.data(), end)) << bytes;
    }
}

TEST(StringUtil, ChseqrefOwnsUtf16Units)
{
    const std::string text = "A\xc3\xa9\xf0\x9f\x98\x80";
    // The result owns its units, so the view taken from it stays valid while owned lives.
    const auto owned = ZV::GP::utf_to_utf_chseqref<unsigned short, char>(text);
    const ZV::GP::CharSequence<unsigned short> view = owned;
    // Three code points give four units, because the four-byte form becomes a surrogate pair.
    ASSERT_EQ(view.size(), 4u);
    EXPECT_EQ(view.data()[0], u'A');
    EXPECT_EQ(view.data()[1], 0x00E9);
    EXPECT_EQ(view.data()[2], 0xD83D);
    EXPECT_EQ(view.data()[3], 0xDE00);
    // The unit after the last one is the terminating 0 that char views promise.
    EXPECT_EQ(view.data()[4], 0);
}

TEST(StringUtil, FindsSubstringsIgnoringCase)
{
    const auto npos = std::string::npos;
    struct Case {
        const char* text;
        const char* sub;
        unsigned long pos;
        std::string::size_type expected;
    };
    // pos 7 lies past the start of the only match, so that case finds nothing; pos 11 is the end
    // of the text and 12 lies past it.
    const Case cases[] = {
        {"Hello World", "WORLD", 0, 6},
        {"Hello World", "WORLD", 7, npos},
        {"Hello World", "", 3, 3},
        {"Hello World", "", 11, npos},
        {"Hello World", "o", 11, npos},
        {"Hello World", "o", 12, npos},
        {"Hello World", "lo w", 0, 3},
        {"Hello World", "worlds", 0, npos},
        {"Hello World", "xyz", 0, npos},
        {"\xc3\xa9t\xc3\xa9 \xc3\x89T\xc3\x89", "\xc3\xa9t\xc3\xa9", 5, 6},  // été ÉTÉ
        {"STRASSE stra\xc3\x9f" "e", "\xc3\x9f", 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.sub);
        EXPECT_EQ(su::findPosOfSubStringNoCase(c.text, c.sub, c.pos), c.expected);
    }
}

TEST(StringUtil, FindThrowsOnInvalidUtf8)
{
    // Invalid bytes in either the text or the sub make the checked iterators throw.
    EXPECT_THROW(su::findPosOfSubStringNoCase("ab\xff" "cd", "cd", 0), std::out_of_range);
    EXPECT_THROW(su::findPosOfSubStringNoCase("abcd", "c\x80", 0), std::out_of_range);
    EXPECT_THROW(su::findPosOfSubStringNoCase("abc\xe2\x82", "z", 0), std::out_of_range);
    try {
        // The lead byte is followed by '(' instead of a continuation byte.
        su::findPosOfSubStringNoCase("a\xc3(", "x", 0);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Invalid UTF-8 sequence encountered while trying to encode UTF-32 character");
    }
}

TEST(StringUtil, UpperCasesBeyondAscii)
{
    EXPECT_EQ(ZV::GP::DETAIL::toUpperCodePoint(U'a'), U'A');
    EXPECT_EQ(ZV::GP::DETAIL::toUpperCodePoint(U'\u00e9'), U'\u00c9');
    // Characters with no upper-case form come back unchanged.
    EXPECT_EQ(ZV::GP::DETAIL::toUpperCodePoint(U'1'), U'1');
}

} // namespace
