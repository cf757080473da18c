// How messages show names and text from a sheet: escaped, short, one line.

#include "zwl/style/MessageText.h"

#include <gtest/gtest.h>

#include <string>

namespace ZV::ZWL {
namespace {

using namespace std::string_literals;

struct MessageNameCase {
    std::string name;
    std::string inMessage;
    std::string quoted;
};

class MessageNames : public ::testing::TestWithParam<MessageNameCase> {};

TEST_P(MessageNames, AreEscapedAndCut)
{
    MessageNameCase const& c = GetParam();
    EXPECT_EQ(nameInMessage(c.name), c.inMessage);
    EXPECT_EQ(quoteName(c.name), c.quoted);
}

std::string const s_long = std::string(sc_quotedNameBytes, 'a') + "\nb";
std::string const s_split = std::string(sc_quotedNameBytes - 1, 'a') + "\xc3\xa9";

INSTANTIATE_TEST_SUITE_P(
    Table, MessageNames,
    ::testing::Values(MessageNameCase{"pictures/x.png", "pictures/x.png", "\"pictures/x.png\""},
                      MessageNameCase{"", "", "\"\""},
                      MessageNameCase{"a\0b.css"s, "a\\x00b.css", "\"a\\x00b.css\""},
                      MessageNameCase{"line\r\nbreak\x1b[2J\x7f", "line\\x0d\\x0abreak\\x1b[2J\\x7f",
                                      "\"line\\x0d\\x0abreak\\x1b[2J\\x7f\""},
                      MessageNameCase{"q\"uote\\d", "q\"uote\\\\d", "\"q\\\"uote\\\\d\""},
                      MessageNameCase{"r\xc3\xa9sum\xc3\xa9", "r\xc3\xa9sum\xc3\xa9", "\"r\xc3\xa9sum\xc3\xa9\""},
                      // The file separator controls, the one-byte CSI as a C1 character and as a
                      // lone byte; U+00A0 and other characters stay.
                      MessageNameCase{"fs\x1c\x1d\x1e\x1f", "fs\\x1c\\x1d\\x1e\\x1f", "\"fs\\x1c\\x1d\\x1e\\x1f\""},
                      MessageNameCase{"c\xc2\x9b""2J\xc2\x80\xc2\xa0", "c\\xc2\\x9b2J\\xc2\\x80\xc2\xa0",
                                      "\"c\\xc2\\x9b2J\\xc2\\x80\xc2\xa0\""},
                      MessageNameCase{"lone\x9b""2J\xe2\x82", "lone\\x9b2J\\xe2\\x82", "\"lone\\x9b2J\\xe2\\x82\""},
                      // Cut after sc_quotedNameBytes bytes, with the length of the whole.
                      MessageNameCase{s_long, std::string(sc_quotedNameBytes, 'a') + "... (130 bytes)",
                                      "\"" + std::string(sc_quotedNameBytes, 'a') + "\"... (130 bytes)"},
                      // The cut does not split the two bytes of an e with acute accent.
                      MessageNameCase{s_split, std::string(sc_quotedNameBytes - 1, 'a') + "... (129 bytes)",
                               "\"" + std::string(sc_quotedNameBytes - 1, 'a') + "\"... (129 bytes)"}),
    [](auto const& info) { return std::to_string(info.index); });

// UTF-8 by Unicode's rules, in names and in whole messages: each byte of what is not a
// well-formed character comes out as "\xHH" (a terminal in an 8-bit mode takes a raw 0x9B as CSI).
struct MessageUtf8Case {
    char const* what;
    std::string text;
    std::string shown;
};

class MessageUtf8 : public ::testing::TestWithParam<MessageUtf8Case> {};

TEST_P(MessageUtf8, OnlyWellFormedCharactersPassRaw)
{
    MessageUtf8Case const& c = GetParam();
    EXPECT_EQ(quoteName(c.text), "\"" + c.shown + "\"");
    EXPECT_EQ(boundMessage(c.text), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MessageUtf8,
    ::testing::Values(MessageUtf8Case{"overlong2", "a\xc0\xaf" "b", "a\\xc0\\xafb"},
                      MessageUtf8Case{"overlong2C1", "\xc1\xbf", "\\xc1\\xbf"},
                      MessageUtf8Case{"overlong3", "a\xe0\x82\x9b" "b", "a\\xe0\\x82\\x9bb"},
                      MessageUtf8Case{"overlong4", "\xf0\x80\x80\xaf", "\\xf0\\x80\\x80\\xaf"},
                      MessageUtf8Case{"surrogate", "\xed\xa0\x80" "x", "\\xed\\xa0\\x80x"},
                      MessageUtf8Case{"pastU10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
                      MessageUtf8Case{"leadF5", "\xf5\x80\x80\x80", "\\xf5\\x80\\x80\\x80"},
                      MessageUtf8Case{"truncated3", "\xe2\x82" "x", "\\xe2\\x82x"},
                      MessageUtf8Case{"truncated4AtEnd", "x\xf0\x9f\x98", "x\\xf0\\x9f\\x98"},
                      MessageUtf8Case{"valid2", "r\xc3\xa9", "r\xc3\xa9"},
                      MessageUtf8Case{"valid3", "\xe2\x82\xac\xed\x9f\xbf\xee\x80\x80", "\xe2\x82\xac\xed\x9f\xbf\xee\x80\x80"},
                      MessageUtf8Case{"valid4", "\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf", "\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf"}),
    [](auto const& info) { return std::string(info.param.what); });

// A long message keeps its beginning and end without splitting a character at either cut; bytes
// that form none stay escaped where the cut falls among them.
TEST(MessageText, ALongMessageIsCutBetweenCharacters)
{
    struct Case {
        std::string message;
        std::string bounded;
    };
    Case const cases[] = {
        {"abcd-----wxyz", "abcd ... wxyz"},
        {"abc\xc3\xa9-----\xc3\xa9xyz", "abc ... xyz"},
        {"ab\xf0\x9f\x98\x80-----\xf0\x9f\x98\x80z", "ab ... z"},
        {"abc\xe2\x82\xac----\xe2\x82\xacyz", "abc ... yz"},
        {"abc\xc0\xaf-----\xe0\x82\x9byz", "abc\\xc0 ... \\x82\\x9byz"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.bounded);
        EXPECT_EQ(boundMessage(c.message, 8), c.bounded);
    }
}

TEST(MessageText, AShortMessageKeepsAllButControlBytes)
{
    EXPECT_EQ(boundMessage("refused: \"a\\x00b\""), "refused: \"a\\x00b\"");
    EXPECT_EQ(boundMessage("two\nlines\0"s), "two\\x0alines\\x00");
    EXPECT_EQ(boundMessage("csi \xc2\x9b""31m and \x1e"), "csi \\xc2\\x9b31m and \\x1e");
}

TEST(MessageText, ALongMessageKeepsItsBeginningAndEnd)
{
    std::string const message = "start " + std::string(10 * sc_maxMessageBytes, 'x') + " reason";
    std::string const bounded = boundMessage(message);
    EXPECT_EQ(bounded.size(), sc_maxMessageBytes + 5);
    EXPECT_EQ(bounded.substr(0, 6), "start ");
    EXPECT_NE(bounded.find("x ... x"), std::string::npos);
    EXPECT_EQ(bounded.substr(bounded.size() - 7), " reason");
}

} // namespace
} // namespace ZV::ZWL
