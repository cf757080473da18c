/*
 * Checks which group names print, the prefix each printed line gets, and that lines go to the log
 * file while s_fErr is open and that fcloseall nulls it.
 */
#include "gp/diagnostics/DebugTrace.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ZV::GP::DebugTrace;

TEST(DebugTrace, EnabledGroups)
{
    EXPECT_TRUE(DebugTrace::isGroupEnabled(nullptr));
    EXPECT_TRUE(DebugTrace::isGroupEnabled(""));
    EXPECT_TRUE(DebugTrace::isGroupEnabled("+net"));
    EXPECT_FALSE(DebugTrace::isGroupEnabled("-net"));
    EXPECT_FALSE(DebugTrace::isGroupEnabled("decodeURI"));
}

TEST(DebugTrace, LinesToStandardError)
{
    struct Case {
        char const* group;
        char const* line;
    } const cases[] = {
        {"", "hello\n"}, {nullptr, "hello\n"}, {"+net", "net: hello\n"}, {"+", "hello\n"}, {"decodeURI", ""},
    };
    for (Case const& c : cases) {
        testing::internal::CaptureStderr();
        DebugTrace::printLine(c.group, "hello");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line) << (c.group ? c.group : "(null)");
    }
}

TEST(DebugTrace, LinesToTheLogFileWhenOneIsOpen)
{
    ZV::GP::s_fErr = std::tmpfile();
    DebugTrace::printLine("+usb", "x");
    // printLine flushed the line, so it can be read back after rewinding the file.
    std::rewind(ZV::GP::s_fErr);
    char line[32] = {};
    ASSERT_TRUE(std::fgets(line, sizeof line, ZV::GP::s_fErr));
    EXPECT_STREQ(line, "usb: x\n");
    ZV::GP::fcloseall();
    EXPECT_EQ(ZV::GP::s_fErr, nullptr);
    // A second call finds s_fErr null and must do nothing.
    ZV::GP::fcloseall();
}

TEST(DebugTrace, ClearGroupFilterEmptiesTheSet)
{
    DebugTrace::s_setDebugTraceGroups.insert("net");
    DebugTrace::clearGroupFilter();
    EXPECT_TRUE(DebugTrace::s_setDebugTraceGroups.empty());
}

} // namespace
