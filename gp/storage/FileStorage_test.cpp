/*
 * Tests FileStorage against real files in a per-process temporary folder, each test starting from
 * a ten-byte file holding the digits 0 to 9. The fixture can hold an exclusive flock through a
 * descriptor of its own, so the lock tests see a second holder without a second process. The cases
 * cover reading past the end, closing, failed opens, adopting a descriptor, the truncating and
 * creating access modes, and the try and wait locking modes. A last case checks that a
 * FileStream's embedded storage releases its lock when the stream is destroyed.
 */
#include "gp/storage/FileStorage.h"

#include "commons/filesystem/filesystem.h"
#include "gp/stream/FileStream.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using ZV::GP::FileStorage;
using ZV::GP::IStorage;

class FileFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps concurrent runs of the test binary from sharing the
        // folder.
        m_dir = fs::temp_directory_path() / ("zv_file_storage_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        m_file = m_dir / "data.bin";
        write("0123456789");
    }
    void TearDown() override
    {
        // Only a lock taken by holdLock and not yet released is closed here; tests that release it
        // early set m_holder back to -1 first.
        if (m_holder >= 0)
            ::close(m_holder);
        fs::remove_all(m_dir);
    }

    void write(std::string const& text) { std::ofstream(m_file, std::ios::binary) << text; }
    std::string contents() const
    {
        std::ifstream in(m_file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Another holder of the file's lock (its own open file description).
    void holdLock()
    {
        // A fresh open gives a separate open file description, and flock locks conflict between
        // descriptions even within one process, so FileStorage's own lock attempt sees this one as
        // held elsewhere.
        m_holder = ::open(m_file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(m_holder, LOCK_EX | LOCK_NB), 0);
    }

    fs::path m_dir;
    fs::path m_file;
    int m_holder = -1;
};

TEST_F(FileFixture, ReadsToTheEndThenFails)
{
    FileStorage storage;
    ASSERT_TRUE(storage.open(m_file.string(), IStorage::eAccessRead, IStorage::eLockNone));
    EXPECT_EQ(storage.getSize(), 10);
    EXPECT_EQ(storage.getAccessMode(), IStorage::eAccessRead);
    char buffer[16] = {};
    EXPECT_EQ(storage.read(buffer, 10), 10u);
    // Unlike MemoryStorage, which enters the end state on reading exactly the last byte, the file
    // storage stays ok until a read comes up short.
    EXPECT_EQ(storage.getState(), IStorage::eStateOk); // stdio sets end-of-file only later
    EXPECT_EQ(storage.read(buffer, 1), 0u);
    EXPECT_EQ(storage.getState(), IStorage::eStateError);
    EXPECT_EQ(storage.read(buffer, 1), 0u); // refused in the error state

    // Seeking from the current position is ignored in the error state, so the position stays 10;
    // the seek from the end below is accepted and clears the error.
    storage.seek64(-3, IStorage::eSeekCurrent); // refused in the error state
    EXPECT_EQ(storage.getPos64(), 10);
    storage.seek64(-4, IStorage::eSeekEnd);
    EXPECT_EQ(storage.getState(), IStorage::eStateOk);
    EXPECT_EQ(storage.getPos(), 6);
    // From position 6 only four of the eight bytes remain, so the read is short and the state
    // turns to error.
    EXPECT_EQ(storage.read(buffer, 8), 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(storage.getState(), IStorage::eStateError);
}

TEST_F(FileFixture, CloseForgetsEverything)
{
    FileStorage storage;
    ASSERT_TRUE(storage.open(m_file.string(), IStorage::eAccessRead, IStorage::eLockTry));
    EXPECT_TRUE(storage.isLocked());
    EXPECT_EQ(storage.getPath(), m_file.string());
    storage.close();
    EXPECT_FALSE(storage.isOpen());
    EXPECT_EQ(storage.getState(), IStorage::eStateClosed);
    EXPECT_EQ(storage.getAccessMode(), IStorage::eAccessNone);
    EXPECT_TRUE(storage.getPath().empty());
    EXPECT_EQ(storage.getSize(), 0);
    EXPECT_FALSE(storage.isLocked());
    EXPECT_EQ(storage.getPos64(), -1);
    // A second close on a closed storage is expected to be harmless.
    storage.close();
}

TEST_F(FileFixture, FailedOpensLeaveAClosedStorage)
{
    // A missing file and a missing parent folder leave the error state, while a folder, access 0
    // and the out-of-range access 4 leave the storage closed; every case must then refuse reading,
    // writing and seeking.
    struct Case {
        fs::path path;
        int access;
        IStorage::eState state;
    } const cases[] = {
        {m_dir / "missing", IStorage::eAccessRead, IStorage::eStateError},
        {m_dir, IStorage::eAccessRead, IStorage::eStateClosed},
        {m_file, 0, IStorage::eStateClosed},
        {m_file, 4, IStorage::eStateClosed},
        {m_dir / "no" / "such" / "folder", IStorage::eAccessWrite, IStorage::eStateError},
    };
    for (Case const& c : cases) {
        FileStorage storage;
        EXPECT_FALSE(storage.open(c.path.string(), static_cast<IStorage::eAccessMode>(c.access),
                                  IStorage::eLockNone))
            << c.path;
        EXPECT_EQ(storage.getState(), c.state) << c.path;
        EXPECT_FALSE(storage.isOpen()) << c.path;
        char byte = 0;
        EXPECT_EQ(storage.read(&byte, 1), 0u);
        EXPECT_EQ(storage.write(&byte, 1), 0u);
        storage.seek64(0, IStorage::eSeekBegin);
        EXPECT_EQ(storage.getPos64(), -1);
        storage.close();
        EXPECT_EQ(storage.getState(), IStorage::eStateClosed);
    }
}

// A descriptor its caller opened is read like a file opened by path, and closed with the storage.
TEST_F(FileFixture, AnAdoptedDescriptorIsReadAndClosedWithTheStorage)
{
    int const fd = ::open(m_file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        FileStorage storage;
        ASSERT_TRUE(storage.adoptForReading(fd, "shown/name.bin"));
        EXPECT_EQ(storage.getPath(), "shown/name.bin");
        EXPECT_EQ(storage.getSize(), 10);
        EXPECT_EQ(storage.getAccessMode(), IStorage::eAccessRead);
        char text[10] = {};
        EXPECT_EQ(storage.read(text, sizeof text), sizeof text);
        EXPECT_EQ(std::string(text, sizeof text), "0123456789");
        EXPECT_EQ(storage.write("x", 1), 0u) << "read only";
    }
    // F_GETFD fails with -1 on a descriptor that is no longer open, which shows the storage closed
    // the adopted one when it was destroyed.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "the descriptor outlived its storage";

    FileStorage storage;
    // A negative descriptor is refused with the error state rather than left closed.
    EXPECT_FALSE(storage.adoptForReading(-1, "none"));
    EXPECT_EQ(storage.getState(), IStorage::eStateError);
    EXPECT_FALSE(storage.isOpen());
}

TEST_F(FileFixture, ReadWriteKeepsAnExistingFileAndCreatesAMissingOne)
{
    {
        FileStorage storage;
        ASSERT_TRUE(storage.open(m_file.string(), IStorage::eAccessReadWrite, IStorage::eLockNone));
        EXPECT_EQ(storage.write("ab", 2), 2u);
    }
    // Read-write neither truncates nor appends: the two bytes overwrite the start of the file.
    EXPECT_EQ(contents(), "ab23456789");

    fs::path const fresh = m_dir / "fresh.bin";
    FileStorage storage;
    ASSERT_TRUE(storage.open(fresh.string(), IStorage::eAccessReadWrite, IStorage::eLockNone));
    EXPECT_EQ(storage.getSize(), 0);
    EXPECT_EQ(storage.write("xyz", 3), 3u);
    storage.seek64(0, IStorage::eSeekBegin);
    char buffer[3];
    EXPECT_EQ(storage.read(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "xyz");
}

TEST_F(FileFixture, WriteEmptiesTheFile)
{
    FileStorage storage;
    ASSERT_TRUE(storage.open(m_file.string(), IStorage::eAccessWrite, IStorage::eLockNone));
    EXPECT_EQ(storage.getSize(), 0);
    storage.close();
    EXPECT_EQ(contents(), "");
}

TEST_F(FileFixture, ALockHeldElsewhereFailsATryAtOnce)
{
    holdLock();
    FileStorage storage;
    EXPECT_FALSE(storage.open(m_file.string(), IStorage::eAccessRead, IStorage::eLockTry));
    EXPECT_EQ(storage.getState(), IStorage::eStateError);
    EXPECT_FALSE(storage.isOpen());
    storage.close();
}

TEST_F(FileFixture, ALockedFileIsEmptiedOnlyOnceTheLockIsHeld)
{
    holdLock();
    for (auto access : {IStorage::eAccessWrite, IStorage::eAccessReadWrite}) {
        FileStorage storage;
        // With the lock held elsewhere both truncating modes fail and the file keeps its ten
        // bytes, so truncation must come only after the lock is granted.
        EXPECT_FALSE(storage.open(m_file.string(), access, IStorage::eLockTry));
        EXPECT_EQ(contents(), "0123456789");
    }
    ::close(m_holder);
    m_holder = -1;

    FileStorage storage;
    ASSERT_TRUE(storage.open(m_file.string(), IStorage::eAccessWrite, IStorage::eLockTry));
    EXPECT_EQ(storage.getSize(), 0);
    EXPECT_EQ(storage.write("new", 3), 3u);
    storage.close();
    EXPECT_EQ(contents(), "new");
}

TEST_F(FileFixture, WaitingForALockWaits)
{
    holdLock();
    std::atomic<bool> opened{false};
    std::thread waiter([&] {
        FileStorage storage;
        // Whether the open starts before or after the holder's close, it returns only once the
        // lock is granted; read-write does not truncate, so the W replaces the first digit.
        opened = storage.open(m_file.string(), IStorage::eAccessReadWrite, IStorage::eLockWait);
        EXPECT_EQ(storage.write("W", 1), 1u);
    });
    // The holder lets go; whenever the waiter asked, it gets the lock then.
    ::close(m_holder);
    m_holder = -1;
    waiter.join();
    EXPECT_TRUE(opened);
    EXPECT_EQ(contents(), "W123456789");
}

TEST_F(FileFixture, FileStreamReadsTypedValuesAndClosesWithTheStream)
{
    write(std::string("\x12\x34\x56\x78\x01", 5));
    {
        ZV::GP::FileStream stream;
        ASSERT_TRUE(stream.getFileStorage().open(m_file.string(), IStorage::eAccessReadWrite,
                                                 IStorage::eLockWait));
        stream.setByteOrder(ZV::GP::Endian::eBigEndian);
        // In big-endian order the first four bytes read as 0x12345678, and the fifth, being
        // nonzero, reads as true.
        EXPECT_EQ(stream.readU32(), 0x12345678u);
        EXPECT_TRUE(stream.readBoolean());
    }
    // The stream's storage released its lock when the stream went away.
    int fd = ::open(m_file.c_str(), O_RDONLY | O_CLOEXEC);
    // A nonblocking exclusive lock succeeds only if no other open description still holds one.
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
}

} // namespace
