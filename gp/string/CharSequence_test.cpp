/*
 * Checks the lengths and NUL-terminated data that CharSequence views report.
 */
#include "gp/string/CharSequence.h"

#include <gtest/gtest.h>

namespace {

TEST(CharSequence, ViewsCTextsAndStrings)
{
    const ZV::GP::CharSequence<char> fromC("Q7");
    EXPECT_EQ(fromC.size(), 2u);
    EXPECT_EQ(fromC.str(), "Q7");

    // A view of a std::string keeps its full size even past an embedded NUL, and its terminator
    // comes from c_str.
    const std::string text("a\0b", 3);
    const ZV::GP::CharSequence<char> fromString(text);
    EXPECT_EQ(fromString.size(), 3u);
    EXPECT_EQ(fromString.data()[3], '\0');

    // A null C text becomes an empty view whose data is still a valid empty C text.
    const ZV::GP::CharSequence<char> null(static_cast<const char*>(nullptr));
    EXPECT_TRUE(null.empty());
    EXPECT_STREQ(null.data(), "");
    EXPECT_STREQ(ZV::GP::CharSequence<char>().data(), "");
}

} // namespace
