/*
 * Tests the UTF conversions: the dropping forms lose only the units that start no valid sequence,
 * the checking form refuses the whole input for any such unit, and appending keeps existing
 * contents.
 */
#include "platform/foundation/strings/Utf.h"

#include <gtest/gtest.h>

namespace pf = platform::foundation;

namespace {

// Both helpers use utfConvert, the form that drops bad units instead of failing.
std::u16string toUtf16(std::string const& utf8) { return pf::utfConvert<char16_t>(utf8.data(), utf8.data() + utf8.size()); }
std::string toUtf8(std::u16string const& utf16) { return pf::utfConvert<char>(utf16.data(), utf16.data() + utf16.size()); }

TEST(Utf, Utf8ToUtf16DropsOnlyTheBadUnits)
{
    struct Case {
        std::string utf8;
        std::u16string utf16;
    } const cases[] = {
        {"", u""},
        {"a\xC3\xA9\xE2\x82\xAC", u"a\u00E9\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\x80" "a", u"a"},          // stray trail byte
        {"\xC3" "a", u"a"},          // cut short: the next byte survives
        {"a\xE2\x82", u"a"},         // cut short at the end
        {"\xC0\x80" "b", u"b"},      // overlong
        {"\xED\xA0\x80" "c", u"c"},  // encoded surrogate
        {"\xF5\x80\x80\x80" "d", u"d"}, // beyond U+10FFFF
    };
    // Each bad unit is dropped alone: in the overlong case 0xC0 is dropped, then 0x80 as a stray
    // trail byte, which leaves only 'b'.
    for (auto const& c : cases)
        EXPECT_EQ(toUtf16(c.utf8), c.utf16) << c.utf8;
}

TEST(Utf, Utf16ToUtf8SkipsUnpairedSurrogates)
{
    struct Case {
        std::u16string utf16;
        std::string utf8;
    } const cases[] = {
        {u"a\u00E9\U0001F600", "a\xC3\xA9\xF0\x9F\x98\x80"},
        {std::u16string{0xD800, u'a'}, "a"},
        {std::u16string{u'a', 0xDC00, u'b'}, "ab"},
        {std::u16string{u'a', 0xD83D}, "a"},
    };
    // A lone 0xD800 or 0xDC00 is dropped and the next unit is decoded normally; a high surrogate
    // at the end is dropped too.
    for (auto const& c : cases)
        EXPECT_EQ(toUtf8(c.utf16), c.utf8);
}

TEST(Utf, ValidConversionRefusesAnyBadUnit)
{
    std::string const good = "a\xC3\xA9";
    EXPECT_EQ(pf::utfConvertValid<char16_t>(good.data(), good.data() + good.size()), std::optional<std::u16string>(u"a\u00E9"));
    // The dropping form would skip a unit in each of these; here any one such unit makes the
    // result empty.
    for (std::string const bad : {"a\x80", "\xC3" "a", "a\xE2\x82", "\xC0\x80"})
        EXPECT_EQ(pf::utfConvertValid<char16_t>(bad.data(), bad.data() + bad.size()), std::nullopt) << bad;
    std::u16string const lone{u'a', 0xD800};
    EXPECT_EQ(pf::utfConvertValid<char>(lone.data(), lone.data() + lone.size()), std::nullopt);
}

TEST(Utf, AppendKeepsWhatIsThereAndDecodesToUtf32)
{
    std::u32string out = U"x";
    // The 0xFF byte starts no sequence and is dropped; the four-byte sequence becomes one UTF-32
    // unit after the kept 'x'.
    std::string const text = "\xF0\x9F\x98\x80\xFF" "b";
    pf::appendUtf(text.data(), text.data() + text.size(), out);
    EXPECT_EQ(out, U"x\U0001F600b");
}

TEST(Utf, AppendCodePointEncodesByUnitSize)
{
    std::string utf8;
    pf::appendCodePoint(utf8, U'\u00FF');
    pf::appendCodePoint(utf8, U'\U0001F600');
    EXPECT_EQ(utf8, "\xC3\xBF\xF0\x9F\x98\x80");
    std::u16string utf16;
    // With char16_t units, a code point above U+FFFF becomes a surrogate pair.
    pf::appendCodePoint(utf16, U'\U0001F600');
    EXPECT_EQ(utf16, u"\U0001F600");
}

} // namespace
