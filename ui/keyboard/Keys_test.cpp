#include "ui/keyboard/Keys.h"

#include "platform/carbon/keyboard/VirtualKeys.h"
#include "platform/darwin/test/WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include <sys/wait.h>
#include <unistd.h>

namespace ZV::UIA::DETAIL {
namespace {

using namespace platform::carbon;

struct Entry {
    u32 vk, code, scan;
};

void expectEntries(std::initializer_list<Entry> entries)
{
    for (Entry const& e : entries) {
        u32 scan = 0xDEAD;
        EXPECT_EQ(Keys::macOSToUIA(e.vk, scan), e.code) << "virtual key " << e.vk;
        EXPECT_EQ(scan, e.scan) << "virtual key " << e.vk;
    }
}

TEST(Keys, FixedEntries)
{
    ASSERT_TRUE(Keys::init());
    EXPECT_TRUE(Keys::init());
    expectEntries({{53, 1, 1}, {51, 2, 2}, {48, 3, 3}, {36, 5, 5}, {117, 9, 9}, {115, 10, 10}, {119, 11, 11}, {116, 12, 12},
        {121, 13, 13}, {126, 14, 14}, {125, 15, 15}, {123, 16, 16}, {124, 17, 17}, {71, 18, 18}, {122, 0x10001, 0x10001},
        {120, 0x10002, 0x10002}, {99, 0x10003, 0x10003}, {118, 0x10004, 0x10004}, {96, 0x10005, 0x10005},
        {111, 0x1000C, 0x1000C}, {29, 0x30, 0x30}, {25, 0x39, 0x39}, {82, 0x800030, 0x800030}, {92, 0x800039, 0x800039},
        {65, 0x80002C, 0x80002C}, {67, 0x80002A, 0x80002A}, {69, 0x80002B, 0x80002B}, {75, 0x80002F, 0x80002F},
        {78, 0x80002D, 0x80002D}, {81, 0x80003D, 0x80003D}, {76, 0x800005, 0x800005}, {114, 0, 0}, {255, 0, 0}});
}

TEST(Keys, ScanValuesNameTheUSKeys)
{
    Keys::init();
    struct Scan {
        u32 vk, scan;
    };
    for (Scan const& s : {Scan{0, 'A'}, {1, 'S'}, {6, 'Z'}, {12, 'Q'}, {13, 'W'}, {46, 'M'}, {10, 0x7E}, {24, 0x3D}, {27, 0x2D},
             {30, 0x5D}, {33, 0x5B}, {39, 0x22}, {41, 0x3B}, {42, 0x5C}, {43, 0x2C}, {44, 0x2F}, {47, 0x2E}, {49, 0x20}, {50, 0}}) {
        u32 scan = 0;
        Keys::macOSToUIA(s.vk, scan);
        EXPECT_EQ(scan, s.scan) << "virtual key " << s.vk;
    }
    // Keys stay marked initialised after deInit, with their contents.
    Keys::deInit();
    EXPECT_TRUE(Keys::s_bInitialized);
}

// The layout decides the codes of the character keys; the tables are filled once per process,
// so each layout is tried in a child process of its own. The number of entries it got wrong;
// -1 when it crashed or did not end in time.
int codesInChild(char const* layout, std::initializer_list<Entry> entries)
{
    pid_t const child = fork();
    if (child == 0) {
        unsetenv("DISPLAY");
        setenv("XKB_DEFAULT_LAYOUT", layout, 1);
        Keys::s_bInitialized = false;
        Keys::init();
        int failures = 0;
        for (Entry const& e : entries) {
            u32 scan = 0;
            if (Keys::macOSToUIA(e.vk, scan) != e.code || scan != e.scan)
                ++failures;
        }
        _exit(failures);
    }
    std::optional<int> const status = platform::darwin::test::waitForChild(child);
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

TEST(Keys, USLayout)
{
    EXPECT_EQ(codesInChild("us", {{kVK_ANSI_A, 'A', 'A'}, {kVK_ANSI_Q, 'Q', 'Q'}, {kVK_ANSI_M, 'M', 'M'},
                  {kVK_ANSI_Comma, ',', ','}, {kVK_ANSI_Grave, '`', 0}, {kVK_Space, ' ', ' '}, {kVK_ANSI_1, '1', '1'}}),
        0);
}

TEST(Keys, FrenchLayoutKeepsTheScanValues)
{
    // AZERTY: the A position types Q, the Q position A, M sits where the semicolon is; the
    // digit row keeps its fixed digits. E acute is capitalised.
    EXPECT_EQ(codesInChild("fr", {{kVK_ANSI_A, 'Q', 'A'}, {kVK_ANSI_Q, 'A', 'Q'}, {kVK_ANSI_W, 'Z', 'W'},
                  {kVK_ANSI_Semicolon, 'M', 0x3B}, {kVK_ANSI_M, ',', 'M'}, {kVK_ANSI_1, '1', '1'},
                  {kVK_ANSI_LeftBracket, '^', 0x5B}}),
        0);
}

} // namespace
} // namespace ZV::UIA::DETAIL
