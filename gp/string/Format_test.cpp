/*
 * Tests that arguments fill Boost.Format patterns in order and that a count mismatch throws.
 */
#include "gp/string/Format.h"

#include <gtest/gtest.h>

namespace {

using ZV::GP::DETAIL::BasicFormat;
using ZV::GP::DETAIL::FormatApply;

TEST(Format, AppliesPatterns)
{
    EXPECT_EQ(FormatApply<char>::apply(boost::format("%d.%d.%d"), 0, 3, 7), "0.3.7");
    EXPECT_EQ(FormatApply<char>::apply(boost::format("%1% %2%"), std::string("Updater"), std::string("1.0")),
              "Updater 1.0");
    EXPECT_EQ(FormatApply<char>::apply(boost::format("%1% failed (%2%). Restart %3%."), std::string("Q7"), -2,
                                       std::string("the updater")),
              "Q7 failed (-2). Restart the updater.");
    EXPECT_EQ(BasicFormat("S%u", 7u), "S7");
    EXPECT_EQ(BasicFormat("Please connect your %1% and click RESCAN.", std::string("Vireo Pilota Q7")),
              "Please connect your Vireo Pilota Q7 and click RESCAN.");
    // A positional placeholder may repeat; one argument fills both uses.
    EXPECT_EQ(BasicFormat("%1% or %1%", std::string("x")), "x or x");
}

TEST(Format, MismatchedPlaceholdersThrow)
{
    // Too few arguments for the placeholders and too many both throw format_error.
    EXPECT_THROW(BasicFormat("%1% %2%", std::string("one")), boost::io::format_error);
    EXPECT_THROW(BasicFormat("%1%", 1u, 2u), boost::io::format_error);
}

} // namespace
