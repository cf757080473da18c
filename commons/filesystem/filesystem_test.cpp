/*
 * Exercises the file locks, the UTF-8 path conversions and the standard folders. The lock tests
 * open one temporary file several times to get independent flock holders, including a thread that
 * blocks in lock_file while the main thread tries and unlocks. The folder tests clear HOME and two
 * XDG variables and restore them afterwards, so each case sets exactly the environment it checks.
 */
#include "commons/filesystem/filesystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/filesystem/exception.hpp>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace {

namespace fs = std::filesystem;
using zv::filesystem::file_handle;

class LockFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps concurrently running test processes from sharing one
        // lock file.
        m_path = fs::temp_directory_path() / ("zv_lock_" + std::to_string(::getpid()));
        // The temporary stream is closed at the end of the statement, before any test opens the
        // file.
        std::ofstream(m_path) << "data";
    }
    void TearDown() override
    {
        // Descriptors are closed before removal; closing each releases any lock it still holds,
        // since none is duplicated.
        for (int fd : m_fds)
            ::close(fd);
        fs::remove(m_path);
    }
    // Each call opens its own open file description, which flock treats as another holder.
    int openFile()
    {
        int const fd = ::open(m_path.c_str(), O_RDWR | O_CLOEXEC);
        m_fds.push_back(fd);
        return fd;
    }

    fs::path m_path;
    std::vector<int> m_fds;
};

TEST_F(LockFile, TryLockFailsSilentlyWhileAnotherHolderHasTheLock)
{
    file_handle const first{nullptr, openFile()};
    file_handle const second{nullptr, openFile()};
    ASSERT_TRUE(zv::filesystem::try_lock_file(first));
    // Captured from here so that the check below sees only what the refused try printed.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(zv::filesystem::try_lock_file(second));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(zv::filesystem::unlock_file(first));
    // Once the first holder unlocks, the second takes the lock without waiting.
    EXPECT_TRUE(zv::filesystem::try_lock_file(second));
}

TEST_F(LockFile, UsesTheFilesDescriptorWhenNoneIsGiven)
{
    // With descriptor -1 the lock goes through fileno of this stream; flock needs no write access,
    // so a read-only stream is enough.
    std::FILE* file = std::fopen(m_path.c_str(), "rb");
    file_handle const viaFile{file, -1};
    file_handle const other{nullptr, openFile()};
    ASSERT_TRUE(zv::filesystem::lock_file(viaFile));
    EXPECT_FALSE(zv::filesystem::try_lock_file(other));
    EXPECT_TRUE(zv::filesystem::unlock_file(viaFile));
    // Closed here after unlocking, because its descriptor is not in m_fds for TearDown.
    std::fclose(file);
}

TEST_F(LockFile, UnlockingAnUnlockedFileSucceeds)
{
    // A fresh descriptor that never locked: LOCK_UN still succeeds.
    EXPECT_TRUE(zv::filesystem::unlock_file({nullptr, openFile()}));
}

TEST_F(LockFile, InvalidHandlesAreReported)
{
    file_handle const none{nullptr, -1};
    // All three functions share one signature, so their addresses form one initializer list.
    for (auto call : {&zv::filesystem::lock_file, &zv::filesystem::try_lock_file,
                      &zv::filesystem::unlock_file}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(call(none));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "filesystem: invalid file or descriptor\n");
    }
}

TEST_F(LockFile, SystemFailuresAreReportedWithTheSystemsText)
{
    testing::internal::CaptureStderr();
    // 4000 is non-negative, so it passes the validity check and reaches flock; the expected text
    // is strerror for EBADF.
    EXPECT_FALSE(zv::filesystem::lock_file({nullptr, 4000}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "filesystem: Bad file descriptor\n");
}

// The state of a thread as the kernel reports it ('S' while it sleeps in a system call).
char threadState(pid_t tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name in parentheses may itself contain ')' or spaces, so the state is read two
    // bytes past the last ')': in "12 (x) S ..." that is 'S'. An unreadable or short file gives
    // '?'.
    auto const close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

TEST_F(LockFile, AWaitingLockLeavesOtherThreadsFreeToUnlock)
{
    file_handle const holder{nullptr, openFile()};
    file_handle const waiter{nullptr, openFile()};
    ASSERT_TRUE(zv::filesystem::lock_file(holder));

    // Atomics, because the waiting thread writes both while the main thread reads them.
    std::atomic<pid_t> waiterTid{0};
    std::atomic<bool> granted{false};
    std::thread thread([&] {
        waiterTid = static_cast<pid_t>(::syscall(SYS_gettid));
        granted = zv::filesystem::lock_file(waiter);
    });
    // Until the waiter sleeps in the kernel (bounded, in case the system reports no state).
    for (int i = 0; i < 100000 && (waiterTid == 0 || threadState(waiterTid) != 'S'); ++i)
        std::this_thread::yield();

    // This call returns at all only because the waiting lock_file released the process-wide flag;
    // it is false because holder still has the file lock.
    EXPECT_FALSE(zv::filesystem::try_lock_file({nullptr, openFile()}));
    // Unlocking also takes the flag; it is what lets the waiter's blocking flock return.
    EXPECT_TRUE(zv::filesystem::unlock_file(holder));
    thread.join();
    // Read after join, so the thread's write has finished.
    EXPECT_TRUE(granted);
    EXPECT_TRUE(zv::filesystem::unlock_file(waiter));
}

TEST(Utf8Path, ConversionsAreInverse)
{
    // Covers the empty text, two- and three-byte letters, and a four-byte code point after a
    // space.
    for (std::string const text : {"", "plain", "/Users/j\xC3\xBCrgen/\xE6\x97\xA5\xE6\x9C\xAC.txt",
                                   "a b/c\xF0\x9F\x98\x80"}) {
        EXPECT_EQ(zv::filesystem::to_utf8_string(zv::filesystem::from_utf8_string(text)), text);
    }
}

class HomeEnvironment : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (char const* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"}) {
            char const* value = std::getenv(name);
            // nullopt records a variable that was unset, so TearDown unsets it again rather than
            // setting it to empty text.
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    void TearDown() override
    {
        for (auto& [name, value] : m_saved)
            value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    std::vector<std::pair<char const*, std::optional<std::string>>> m_saved;
};

TEST_F(HomeEnvironment, StandardFoldersFollowTheHomeFolder)
{
    // Only HOME is set; XDG_CONFIG_HOME and XDG_DATA_DIRS stay unset from SetUp for the whole
    // case.
    setenv("HOME", "/home/tester", 1);
    EXPECT_EQ(zv::filesystem::home_dir(), "/home/tester");
    EXPECT_EQ(zv::filesystem::user_documents_dir(), "/home/tester/Documents");
    EXPECT_EQ(zv::filesystem::user_music_dir(), "/home/tester/Music");
    EXPECT_EQ(zv::filesystem::user_pictures_dir(), "/home/tester/Pictures");
    EXPECT_EQ(zv::filesystem::system_data_dir(), "/usr/local/share");
}

TEST_F(HomeEnvironment, AHomePathOf1024BytesCannotBeInferred)
{
    // 1 + 1022 = 1023 bytes, the longest accepted: with its NUL it fills 1,024 bytes.
    setenv("HOME", ("/" + std::string(1022, 'h')).c_str(), 1);
    EXPECT_EQ(zv::filesystem::home_dir().string().size(), 1023u);
    // 1 + 1023 = 1024 bytes reaches the limit, so home_dir throws.
    setenv("HOME", ("/" + std::string(1023, 'h')).c_str(), 1);
    try {
        zv::filesystem::home_dir();
        FAIL() << "no exception";
    } catch (boost::filesystem::filesystem_error const& error) {
        // Boost appends the (empty) error code's text to the message.
        EXPECT_THAT(error.what(), testing::StartsWith("Home folder cannot be inferred"));
    }
}

} // namespace
