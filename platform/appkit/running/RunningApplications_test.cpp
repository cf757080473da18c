/*
 * Tests the lock-file registry of running instances in a fresh runtime folder per test: SetUp
 * points XDG_RUNTIME_DIR at a new owner-only temporary folder, so lock files land in its
 * "zavel-running" subfolder and vanish with it in TearDown. Forked children announce themselves
 * and signal the parent through pipes. Each test uses an identifier of its own, since an announced
 * identifier stays in the process's table for its whole life and announcing it again makes no new
 * file.
 */
#include "platform/appkit/running/RunningApplications.h"
#include "platform/darwin/test/WaitUntil.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace platform::appkit {
namespace {

namespace fs = std::filesystem;

class RunningApplicationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/zv-running-XXXXXX";
        m_dir = mkdtemp(tmpl);
        // usableFolder refuses a runtime folder with any group or other permission bit, so the
        // mode is set to 0700 explicitly.
        chmod(m_dir.c_str(), 0700);
        char const* old = std::getenv("XDG_RUNTIME_DIR");
        m_old = old ? old : "";
        setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
    }
    void TearDown() override
    {
        // An empty saved value is taken as unset, so a variable that was set but empty comes back
        // unset.
        if (m_old.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
        fs::remove_all(m_dir);
    }
    std::string m_dir;
    std::string m_old;
};

TEST_F(RunningApplicationsTest, UnsafeIdentifiersAreRefused)
{
    // Each is refused by a rule: empty, a leading dot ("../x", ".hidden"), or a character outside
    // letters, digits, '.', '-' and '_' ('/', space, ';').
    for (char const* id : {"", "../x", "a/b", ".hidden", "a b", "com.x;rm"}) {
        EXPECT_FALSE(isSafeBundleIdentifier(id)) << id;
        EXPECT_FALSE(announceRunningApplication(id)) << id;
        EXPECT_TRUE(runningApplicationsWithBundleIdentifier(id).empty()) << id;
    }
    EXPECT_TRUE(isSafeBundleIdentifier("com.zavel.Firmware-Updater_2"));
}

TEST_F(RunningApplicationsTest, ASecondProcessSeesTheFirstAndStaleEntriesAreCleaned)
{
    std::string const id = "com.zavel.test.running";
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    // The parent announces this identifier only after the fork, so the child's copy of the
    // announced table does not hold it yet and the child makes its own lock file.
    pid_t child = fork();
    if (child == 0) {
        announceRunningApplication(id);
        char c = 1;
        (void)!write(ready[1], &c, 1);
        (void)!read(done[0], &c, 1);
        _exit(0);
    }
    // Only the child writes: should it end early, the read sees the end instead of waiting.
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    // The scan reports the parent from its own table rather than by trying a lock, since that pid
    // matches getpid().
    EXPECT_TRUE(announceRunningApplication(id));
    auto running = runningApplicationsWithBundleIdentifier(id);
    ASSERT_EQ(running.size(), 2u);
    EXPECT_TRUE(running[0].processIdentifier == child || running[1].processIdentifier == child);
    (void)!write(done[1], &c, 1);
    ASSERT_TRUE(platform::darwin::test::waitForChild(child)) << "the child did not end";
    // With the child gone its flock is released, so this scan takes the lock, leaves the child out
    // and unlinks its file.
    running = runningApplicationsWithBundleIdentifier(id);
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].processIdentifier, getpid());
    EXPECT_FALSE(fs::exists(runningApplicationsFolder() + "/" + id + "." + std::to_string(child) + ".lock"));
}

TEST_F(RunningApplicationsTest, TheFolderIsOwnerOnlyAndASymlinkIsNotFollowed)
{
    std::string const folder = runningApplicationsFolder();
    ASSERT_FALSE(folder.empty());
    struct stat st{};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    fs::remove_all(folder);
    fs::create_directory(m_dir + "/elsewhere");
    // A symlink at the folder's name: usableFolder uses lstat, sees the link and refuses it, even
    // though it points at a real directory.
    fs::create_directory_symlink(m_dir + "/elsewhere", folder);
    EXPECT_TRUE(runningApplicationsFolder().empty());
    EXPECT_FALSE(announceRunningApplication("com.zavel.test.symlink"));
}

TEST_F(RunningApplicationsTest, LockFilesAreOwnerOnlyAndPlantedSymlinksAreNeitherFollowedNorRemoved)
{
    std::string const id = "com.zavel.test.files";
    std::string const folder = runningApplicationsFolder();
    ASSERT_FALSE(folder.empty());
    // A lock name of another (made-up) process that points elsewhere.
    std::string const target = m_dir + "/target";
    std::ofstream(target) << "keep";
    std::string const planted = folder + "/" + id + ".1.lock";
    // Pid 1 is not this process, so the scan opens this entry with O_NOFOLLOW; the open fails on
    // the link and the entry is skipped, neither counted nor unlinked.
    fs::create_symlink(target, planted);
    ASSERT_TRUE(announceRunningApplication(id));
    struct stat st{};
    ASSERT_EQ(lstat((folder + "/" + id + "." + std::to_string(getpid()) + ".lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto const running = runningApplicationsWithBundleIdentifier(id);
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].processIdentifier, getpid());
    EXPECT_TRUE(fs::is_symlink(planted));
    std::ifstream in(target);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "keep");
    // This process's own lock name, and the name it is made under, planted as symlinks: they
    // are replaced, not followed.
    std::string const other = "com.zavel.test.files2";
    std::string const own = folder + "/" + other + "." + std::to_string(getpid()) + ".lock";
    fs::create_symlink(target, own);
    fs::create_symlink(target, own + ".new");
    // announce unlinks the planted ".new" link, creates a fresh file with O_EXCL, and rename
    // replaces the link at the lock name instead of writing through it.
    EXPECT_TRUE(announceRunningApplication(other));
    EXPECT_FALSE(fs::is_symlink(own));
    EXPECT_FALSE(fs::exists(fs::symlink_status(own + ".new")));
    EXPECT_EQ(runningApplicationsWithBundleIdentifier(other).size(), 1u);
    std::ifstream again(target);
    again >> text;
    EXPECT_EQ(text, "keep");
}

// A starting instance's file is named "<lock name>.new" until it is locked, and scans skip names
// not ending in ".lock", so every instance must still be counted.
TEST_F(RunningApplicationsTest, InstancesStartingWhileOthersScanAreAllSeen)
{
    std::string const id = "com.zavel.test.concurrent";
    constexpr int kInstances = 12;
    constexpr int kScanners = 3;
    // Scanners remove stale entries over and over while the instances announce themselves.
    int stop[2];
    ASSERT_EQ(pipe(stop), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kScanners; ++i) {
        pid_t scanner = fork();
        if (scanner == 0) {
            close(stop[1]);
            // Non-blocking, the read fails while any write end of stop is open and returns 0 once
            // all are closed, which ends the loop.
            fcntl(stop[0], F_SETFL, O_NONBLOCK);
            char c;
            while (read(stop[0], &c, 1) < 0)
                runningApplicationsWithBundleIdentifier(id);
            _exit(0);
        }
        children.push_back(scanner);
    }
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    for (int i = 0; i < kInstances; ++i) {
        pid_t instance = fork();
        if (instance == 0) {
            // Each instance closes its inherited write ends of stop and done; otherwise neither
            // the scanners nor the instances would ever see those pipes end.
            close(stop[1]);
            close(done[1]);
            char ok = announceRunningApplication(id) ? 1 : 0;
            (void)!write(ready[1], &ok, 1);
            close(ready[1]);
            char c;
            (void)!read(done[0], &c, 1);
            _exit(0);
        }
        children.push_back(instance);
    }
    // With the parent's copy closed, an instance that dies before writing makes the read return 0
    // instead of blocking.
    close(ready[1]); // only the instances write
    int announced = 0;
    for (int i = 0; i < kInstances; ++i) {
        char ok = 0;
        ASSERT_EQ(read(ready[0], &ok, 1), 1);
        announced += ok;
    }
    EXPECT_EQ(announced, kInstances);
    EXPECT_EQ(runningApplicationsWithBundleIdentifier(id).size(), static_cast<std::size_t>(kInstances));
    // The parent holds the last write end of done, so closing it makes every instance's read
    // return and the instance exit.
    close(done[1]); // ends the instances
    close(stop[1]); // and the scanners
    for (pid_t child : children)
        EXPECT_TRUE(platform::darwin::test::waitForChild(child)) << "child " << child << " did not end";
    // Every lock is free now, so this scan unlinks each file and finds none running.
    EXPECT_TRUE(runningApplicationsWithBundleIdentifier(id).empty());
    for (int fd : {stop[0], ready[0], done[0]})
        close(fd);
}

} // namespace
}  // namespace platform::appkit
