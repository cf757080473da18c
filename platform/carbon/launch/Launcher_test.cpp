/*
 * Covers the URL check, dispatch to an installed launcher, and the real xdg-open launcher. The
 * first tests install a RecordingLauncher through ScopedLauncher. The FakeXdgOpen fixture instead
 * puts its own xdg-open script first on PATH, so the real launcher runs it and the tests read back
 * the arguments it wrote.
 */
#include "platform/carbon/launch/Launcher.h"

#include "platform/carbon/launch/test/RecordingLauncher.h"
#include "platform/darwin/test/WaitUntil.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace platform::carbon::launch;

// The cases cover empty text, missing, empty or numeric schemes, option-like text, blanks, control
// characters, truncated or non-hex percent escapes and raw UTF-8 bytes.
TEST(Launcher, AcceptsAbsoluteURLsOnly)
{
    struct Case {
        char const* text;
        bool valid;
    } const cases[] = {
        {"https://www.zavel.example/support?q=vireo%20q7#top", true},
        {"mailto:help@zavel.example", true},
        {"x-scheme+1.2:opaque", true},
        {"", false},
        {":nothing", false},
        {"1http://a", false},
        {"--help", false},
        {"-x:y", false},
        {"www.zavel.example", false},
        {"https://a b", false},
        {"https://a\nb", false},
        {"https://a%2", false},
        {"https://a%zz", false},
        {"https://caf\xC3\xA9", false},
        {"https://a;$(reboot)", true}, // sub-delimiters are URL characters; no shell sees them
    };
    for (Case const& c : cases)
        EXPECT_EQ(isAbsoluteURL(c.text), c.valid) << c.text;
}

TEST(Launcher, OpensCheckedURLsThroughTheInstalledLauncher)
{
    RecordingLauncher launcher;
    ScopedLauncher installed(launcher);
    EXPECT_EQ(openURL("https://zavel.example/"), kNoError);
    // The rejected text never reaches the launcher, so only the first URL is recorded.
    EXPECT_EQ(openURL("not a url"), kInvalidURLError);
    EXPECT_EQ(launcher.opened(), std::vector<std::string>{"https://zavel.example/"});
}

TEST(Launcher, ReportsTheLaunchersFailure)
{
    // The recorder's result passes through openURL unchanged.
    RecordingLauncher launcher(kLaunchFailedError);
    ScopedLauncher installed(launcher);
    EXPECT_EQ(openURL("https://zavel.example/"), kLaunchFailedError);
}

// The real back end, with a stand-in xdg-open first on PATH that writes its arguments, one a
// line, to a file.
class FakeXdgOpen : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder name carries the process id, so test processes running at the same time do
        // not share it.
        m_dir = fs::temp_directory_path() / ("zv_xdg_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        m_out = m_dir / "args";
        {
            std::ofstream script(m_dir / "xdg-open");
            // The script writes to a .tmp file and then renames it, so arguments() never reads a
            // half-written file.
            script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                   << m_out.string() << ".tmp'\nmv '" << m_out.string() << ".tmp' '"
                   << m_out.string() << "'\n";
        }
        // owner_all includes the execute bit, which posix_spawnp needs to run the script.
        fs::permissions(m_dir / "xdg-open", fs::perms::owner_all);
        if (char const* path = std::getenv("PATH"))
            m_path = path;
        // The script's folder goes first so it shadows any installed xdg-open. When PATH was
        // unset, /usr/bin:/bin follows it.
        setenv("PATH", (m_dir.string() + ":" + m_path.value_or("/usr/bin:/bin")).c_str(), 1);
    }
    void TearDown() override
    {
        // Puts PATH back, or unsets it if it was unset before, and then deletes the folder.
        m_path ? setenv("PATH", m_path->c_str(), 1) : unsetenv("PATH");
        fs::remove_all(m_dir);
    }

    // The opener runs on its own; wait (bounded) for the file it writes (it appears whole, by
    // renaming).
    std::string arguments() const
    {
        EXPECT_TRUE(platform::darwin::test::waitUntil([&] { return fs::exists(m_out); })) << "the opener wrote nothing";
        std::ifstream in(m_out);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path m_dir;
    fs::path m_out;
    std::optional<std::string> m_path;
};

TEST_F(FakeXdgOpen, PassesTheURLAsOneArgumentWithoutAShell)
{
    // A shell would split or run the quotes, ";", "&" and "$(...)". One line equal to the URL
    // shows it arrived as one unchanged argument.
    std::string const url = "https://zavel.example/a;b&c=$(id)'x'";
    ASSERT_EQ(openURL(url), kNoError);
    EXPECT_EQ(arguments(), url + "\n");
}

TEST_F(FakeXdgOpen, LeavesNoThreadAndNoChildOfItsOwn)
{
    auto const threads = [] {
        // Each entry of /proc/self/task is one thread of this process.
        return std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator());
    };
    auto const before = threads();
    ASSERT_EQ(openURL("https://zavel.example/"), kNoError);
    EXPECT_EQ(threads(), before) << "no thread waits for the opener";
    errno = 0;
    // With no child left, waitpid returns -1 with ECHILD. This shows the starter child has been
    // reaped and the opener is not this process's child.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD) << "the opener is not this process's child";
    // Waiting for the opener's output after the checks above means it has run before TearDown
    // deletes the folder.
    EXPECT_EQ(arguments(), "https://zavel.example/\n");
}

TEST_F(FakeXdgOpen, FailsWhenNoOpenerCanBeStarted)
{
    // With no xdg-open on PATH, posix_spawnp fails in the starter child. That child exits 127,
    // which gives kLaunchFailedError. TearDown then restores the saved PATH.
    setenv("PATH", "/nonexistent", 1);
    EXPECT_EQ(openURL("https://zavel.example/"), kLaunchFailedError);
}

} // namespace
