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
