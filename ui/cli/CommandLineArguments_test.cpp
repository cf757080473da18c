/*
 * Tests that the command line is copied into one private buffer under a null-terminated pointer
 * vector, and that the file to open is kept as text.
 */
#include "ui/cli/CommandLineArguments.h"

#include <gtest/gtest.h>

#include <cstring>

using ZV::UIA::CLI;

namespace {

TEST(CommandLine, ArgumentsAreCopiedIntoOnePrivateBufferAndTheVectorIsTerminated)
{
    char a[] = "a", bc[] = "bc";
    char* argv[] = {a, bc, nullptr};
    EXPECT_TRUE(CLI::parseCommandLineArguments(2, argv));
    EXPECT_EQ(CLI::s_argc, 2);
    ASSERT_NE(CLI::s_argv, argv);
    EXPECT_STREQ(CLI::s_argv[0], "a");
    EXPECT_STREQ(CLI::s_argv[1], "bc");
    // "a" takes 2 bytes with its terminator, so "bc" starts 2 bytes after it in the same buffer.
    EXPECT_EQ(CLI::s_argv[1], CLI::s_argv[0] + 2); // "a", 0, "bc", 0: one buffer
    EXPECT_EQ(CLI::s_argv[2], nullptr);
    // Changing the caller's string after the parse leaves the copy untouched.
    a[0] = 'x';
    EXPECT_STREQ(CLI::s_argv[0], "a");

    char one[] = "only";
    char* shorter[] = {one, nullptr};
    // A second parse with fewer arguments rebuilds the vector, so index 1 is now the terminator.
    CLI::parseCommandLineArguments(1, shorter);
    EXPECT_EQ(CLI::s_argc, 1);
    EXPECT_STREQ(CLI::s_argv[0], "only");
    EXPECT_EQ(CLI::s_argv[1], nullptr);
}

TEST(CommandLine, TheFileToOpenIsStoredAsUtf8)
{
    CLI::setCommandLineFile(boost::filesystem::path("/tmp/Ünïcode file.zwl"));
    EXPECT_EQ(CLI::s_strOpenFileName, "/tmp/Ünïcode file.zwl");
}

} // namespace
