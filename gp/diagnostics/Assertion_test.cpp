/*
 * Death tests run Assertion::DoFail in a child process and match what it leaves on standard error.
 * Without a display, the box prints its caption, its text, its buttons in brackets and the answer.
 * The reentry test relies on the counter starting at 1.
 */
#include "gp/diagnostics/Assertion.h"

#include "gp/diagnostics/DebugTrace.h"
#include "platform/appkit/alert/test/ScriptedBackEnd.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

namespace {

using ZV::GP::Assertion;

// Without a display the box goes to standard error (caption, text, buttons, answer).
TEST(AssertionDeathTest, ShowsThePlaceAndExitsWithStatusOne)
{
    EXPECT_EXIT(Assertion::DoFail("gp/src/Common/Init_GP", 55, nullptr), testing::ExitedWithCode(1),
                "^Zavel\nError gp/src/Common/Init_GP:55\n\\[OK\\]\n-> OK\n");
}

TEST(AssertionDeathTest, ATextFollowsAfterAnEmptyLine)
{
    EXPECT_EXIT(Assertion::DoFail("a.cpp", 7, "index < size"), testing::ExitedWithCode(1),
                "^Zavel\nError a.cpp:7\n\nindex < size\n");
    // An empty text is not null, so the blank line still follows the place, with nothing after it.
    EXPECT_EXIT(Assertion::DoFail("a.cpp", 7, ""), testing::ExitedWithCode(1), "^Zavel\nError a.cpp:7\n\n\n");
}

TEST(AssertionDeathTest, UnfitTextsAreDropped)
{
    EXPECT_EXIT(Assertion::DoFail("caf\xC3\xA9.cpp", 3, "t"), testing::ExitedWithCode(1),
                "^Zavel\nError \\(null\\):3\n\nt\n");
    EXPECT_EXIT(Assertion::DoFail(nullptr, 3, nullptr), testing::ExitedWithCode(1), "^Zavel\nError \\(null\\):3\n");
    std::string const long1024(1024, 'x');
    EXPECT_EXIT(Assertion::DoFail("f", 1, long1024.c_str()), testing::ExitedWithCode(1), "^Zavel\nError f:1\n\\[OK");
    // 1,023 bytes are kept, and the message is cut to 1,023 bytes.
    std::string const long1023(1023, 'y');
    // snprintf keeps 1,023 of the 1,024 buffer bytes, so after the 11 bytes of "Error f:1\n\n"
    // only 1,012 of the y's remain.
    EXPECT_EXIT(Assertion::DoFail("f", 1, long1023.c_str()), testing::ExitedWithCode(1),
                "^Zavel\nError f:1\n\n" + std::string(1023 - std::strlen("Error f:1\n\n"), 'y') + "\n\\[OK");
}

TEST(AssertionDeathTest, ClosesTheTraceLogFile)
{
    // The handler registered here runs inside std::exit, after DoFail's fcloseall has nulled
    // s_fErr. The pattern asks for "closed" at the very start of standard error.
    EXPECT_EXIT(
        {
            ZV::GP::s_fErr = std::tmpfile();
            platform::appkit::alert::ScriptedBackEnd backEnd;
            platform::appkit::alert::setBackEnd(&backEnd);
            std::atexit([] { std::fprintf(stderr, ZV::GP::s_fErr ? "open\n" : "closed\n"); });
            Assertion::DoFail("f", 1, nullptr);
        },
        testing::ExitedWithCode(1), "^closed\n");
}

// A box of a first failure that is still open when a second one is raised.
class FailingAgain final : public platform::appkit::alert::IBackEnd {
public:
    int runModal(platform::appkit::alert::Alert const&) override { return Assertion::DoFail("second", 2, nullptr); }
};

TEST(AssertionDeathTest, AFailureWhileReportingTrapsAtOnce)
{
    // The first DoFail takes the counter from 1 to 0. The nested call from runModal finds 0, so it
    // raises SIGTRAP instead of showing a second box, and nothing catches the signal.
    EXPECT_EXIT(
        {
            FailingAgain backEnd;
            platform::appkit::alert::setBackEnd(&backEnd);
            Assertion::DoFail("first", 1, nullptr);
        },
        testing::KilledBySignal(SIGTRAP), "");
}

TEST(AssertionDeathTest, TheMacroFailsOnlyWhenFalse)
{
    ZV_GP_ASSERT(1 + 1 == 2, "arithmetic");
    // __LINE__ depends on where the macro sits in this file, so any digits are accepted.
    EXPECT_EXIT(ZV_GP_ASSERT(1 + 1 == 3, "arithmetic"), testing::ExitedWithCode(1), "Assertion_test.cpp:[0-9]+\n\narithmetic");
}

TEST(Assertion, SilentFlagIsStored)
{
    Assertion::setSilent(true);
    EXPECT_TRUE(Assertion::s_bSilent);
    Assertion::setSilent(false);
    EXPECT_FALSE(Assertion::s_bSilent);
}

} // namespace
