/*
 * Implements FileStorage over a stdio FILE. open picks the stdio mode from the access mode and
 * opens a file it will lock without emptying it. It then takes the lock, truncates only after
 * that, and releases whatever it took when a step fails. read, write and seek64 keep the inherited
 * state at ok, end or error. close flushes and unlocks before closing and resets the members, so
 * the object can be opened again.
 */
#include "gp/storage/FileStorage.h"

#include "commons/filesystem/filesystem.h"

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZV::GP {
namespace {

// Opens the file without emptying it even when the stdio mode would ("wb", "w+b"): a file
// that is to be locked may be emptied only once the lock is held, or another holder of the
// lock would lose its contents.
std::FILE* openWithoutTruncating(boost::filesystem::path const& path, char const* mode)
{
    // Only "wb" and "w+b" reach here, so a '+' in second place means read and write.
    bool const readToo = mode[1] == '+';
    // No O_TRUNC, unlike fopen with these modes; O_CLOEXEC keeps the descriptor out of programs
    // the process executes.
    int const fd = ::open(path.c_str(), (readToo ? O_RDWR : O_WRONLY) | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    // Under POSIX, fdopen with a "w" mode does not truncate.
    std::FILE* file = ::fdopen(fd, mode);
    if (!file)
        ::close(fd);
    return file;
}

} // namespace

FileStorage::~FileStorage() { close(); }

bool FileStorage::open(boost::filesystem::path const& path, eAccessMode access,
                       eLockingMode locking)
{
    // Any file and lock already held are released, even when the new open fails.
    close();

    boost::system::error_code error;
    auto const status = boost::filesystem::status(path, error);
    bool const missing = status.type() == boost::filesystem::file_not_found;
    // A missing file is not an error at this point: write and read-write create it, while "rb"
    // then fails in fopen.
    if (error && !missing)
        return false;

    char const* mode = nullptr;
    switch (access) {
    // "r+b" would fail on a missing file, while "w+b" creates it.
    case eAccessReadWrite: mode = missing ? "w+b" : "r+b"; break;
    case eAccessWrite: mode = "wb"; break;
    case eAccessRead:
        if (status.type() == boost::filesystem::directory_file)
            return false;
        mode = "rb";
        break;
    default: return false;
    }

    bool const truncates = mode[0] == 'w';
    std::FILE* file = (locking != eLockNone && truncates) ? openWithoutTruncating(path, mode)
                                                          : std::fopen(path.c_str(), mode);
    if (!file) {
        m_eState = eStateError;
        return false;
    }

    if (locking != eLockNone) {
        zv::filesystem::file_handle const handle{file, -1};
        bool const locked = locking == eLockTry ? zv::filesystem::try_lock_file(handle)
                                                : zv::filesystem::lock_file(handle);
        // Truncation waits for the lock; on failure the lock is dropped, the file is closed and no
        // member is set.
        if (!locked || (truncates && ::ftruncate(fileno(file), 0) != 0)) {
            if (locked)
                zv::filesystem::unlock_file(handle);
            std::fclose(file);
            m_eState = eStateError;
            return false;
        }
    }

    m_pFile = file;
    m_bLocked = locking != eLockNone;
    m_eAccessMode = access;
    m_eState = eStateOk;
    m_path = path;
    // Measured by path after the lock and any truncation, so an emptied file reports 0, as does an
    // error.
    auto const size = boost::filesystem::file_size(path, error);
    m_size = error ? 0 : static_cast<long long>(size);
    return true;
}

bool FileStorage::adoptForReading(int descriptor, boost::filesystem::path const& path)
{
    close();
    struct stat status {};
    std::FILE* file = ::fstat(descriptor, &status) == 0 ? ::fdopen(descriptor, "rb") : nullptr;
    if (!file) {
        if (descriptor >= 0)
            ::close(descriptor);
        m_eState = eStateError;
        return false;
    }
    m_pFile = file;
    m_eAccessMode = eAccessRead;
    m_eState = eStateOk;
    m_path = path;
    m_size = static_cast<long long>(status.st_size);
    return true;
}

void FileStorage::close()
{
    if (m_pFile) {
        if (m_bLocked) {
            // Buffered writes reach the file while the lock is still held, before another holder
            // can read it.
            std::fflush(m_pFile);
            zv::filesystem::unlock_file({m_pFile, -1});
        }
        std::fclose(m_pFile);
    }
    m_pFile = nullptr;
    m_eAccessMode = eAccessNone;
    m_eState = eStateClosed;
    m_size = 0;
    m_path.clear();
    m_bLocked = false;
}

bool FileStorage::isOpen() const { return m_pFile != nullptr; }

unsigned long FileStorage::read(void* dst, unsigned long count)
{
    if (!canTransfer() || !m_pFile)
        return 0;
    unsigned long const got = std::fread(dst, 1, count, m_pFile);
    // Fewer bytes than asked counts as an error, even at the end: asking for 16 with 10 left
    // returns 10 in the error state.
    if (got == count)
        m_eState = std::feof(m_pFile) ? eStateEnd : eStateOk;
    else
        m_eState = eStateError;
    return got;
}

unsigned long FileStorage::write(void const* src, unsigned long count)
{
    if (!canTransfer() || !m_pFile)
        return 0;
    // A short write returns 0, not the number of bytes written.
    if (std::fwrite(src, 1, count, m_pFile) != count) {
        m_eState = eStateError;
        return 0;
    }
    m_eState = eStateOk;
    return count;
}

long long FileStorage::getPos64() const
{
    if (!m_pFile)
        return -1;
    off_t const pos = ::ftello(m_pFile);
    if (pos < 0) {
        m_eState = eStateError;
        return -1;
    }
    return pos;
}

void FileStorage::seek64(long long offset, eSeekMode mode)
{
    // Unknown modes are ignored, as is a relative seek while transfers are not allowed.
    if (!m_pFile || (mode == eSeekCurrent && !canTransfer()) || mode > eSeekEnd || mode < eSeekBegin)
        return;
    int const origin = mode == eSeekBegin ? SEEK_SET : mode == eSeekCurrent ? SEEK_CUR : SEEK_END;
    // Success clears only an error state; an end state stays until the next read.
    if (::fseeko(m_pFile, static_cast<off_t>(offset), origin) != 0)
        m_eState = eStateError;
    else if (m_eState == eStateError)
        m_eState = eStateOk;
}

} // namespace ZV::GP
