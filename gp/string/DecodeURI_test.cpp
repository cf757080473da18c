/*
 * Table test of decodeURI, plus a check that a malformed text leaves stderr untouched.
 */
#include "gp/string/DecodeURI.h"

#include <gtest/gtest.h>

namespace {

TEST(DecodeURI, DecodesEscapesAndBlanks)
{
    struct Case {
        std::string in;
        std::string out;
    };
    // "x%%41" fails because the first '%' is followed by another '%', not a digit, and "%00"
    // yields a single NUL byte.
    const Case cases[] = {
        {"a%41+b", "aA b"},
        {"%2f%2F", "//"},
        {"%e2%82%ac", "\xe2\x82\xac"},
        {"%00", std::string(1, '\0')},
        {"plain", "plain"},
        {"", ""},
        {"%4", ""},      // one byte after the percent sign
        {"ab%", ""},     // percent sign at the very end
        {"%4g", ""},     // non-hex digit
        {"%g4", ""},
        {"x%%41", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ZV::GP::util::decodeURI(c.in), c.out);
    }
}

TEST(DecodeURI, MalformedTextIsTracedInADisabledGroup)
{
    testing::internal::CaptureStderr();
    // The stray '%' empties the result, yet the trace group stays silent.
    EXPECT_EQ(ZV::GP::util::decodeURI("50%"), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
