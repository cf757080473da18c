#include "platform/appkit/running/RunningApplications.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace platform::appkit;
namespace fs = std::filesystem;

namespace {

class RunningApplicationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/zv-running-XXXXXX";
        m_dir = mkdtemp(tmpl);
        chmod(m_dir.c_str(), 0700);
        char const* old = std::getenv("XDG_RUNTIME_DIR");
        m_old = old ? old : "";
        setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
    }
    void TearDown() override
    {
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
    pid_t child = fork();
    if (child == 0) {
        announceRunningApplication(id);
        char c = 1;
        (void)!write(ready[1], &c, 1);
        (void)!read(done[0], &c, 1);
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_TRUE(announceRunningApplication(id));
    auto running = runningApplicationsWithBundleIdentifier(id);
    ASSERT_EQ(running.size(), 2u);
    EXPECT_TRUE(running[0].processIdentifier == child || running[1].processIdentifier == child);
    (void)!write(done[1], &c, 1);
    int status = 0;
    waitpid(child, &status, 0);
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
    fs::create_directory_symlink(m_dir + "/elsewhere", folder);
    EXPECT_TRUE(runningApplicationsFolder().empty());
    EXPECT_FALSE(announceRunningApplication("com.zavel.test.symlink"));
}

} // namespace
