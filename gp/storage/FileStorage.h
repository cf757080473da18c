#pragma once
// A storage over a stdio file, optionally holding an advisory exclusive lock on it.

#include "gp/storage/IStorage.h"

#include <boost/filesystem/path.hpp>

#include <cstdio>

namespace ZV::GP {

class FileStorage : public IStorage {
public:
    FileStorage() = default;
    ~FileStorage() override;
    FileStorage(FileStorage const&) = delete;
    FileStorage& operator=(FileStorage const&) = delete;

    // Opens the file (closing the storage first when it is open). Access: read ("rb", a
    // directory is refused), write ("wb": created or emptied), read and write ("r+b" when the
    // file exists, else "w+b"). With a lock, a file is emptied only once the lock is held.
    // False when the path's status cannot be read, the access mode is unknown, the file cannot
    // be opened or the lock is not obtained; after a failed fopen or lock the state is error
    // (the storage still reports closed and may be closed or destroyed safely), otherwise it
    // stays closed. Locking eLockWait blocks until the lock is granted.
    bool open(boost::filesystem::path const& path, eAccessMode access, eLockingMode locking);
    // Takes over a descriptor open for reading (closing the storage first when it is open), for
    // a file that its caller had to open itself; `path` is only what getPath reports. The
    // descriptor is closed with the storage, or at once when this fails (state error).
    bool adoptForReading(int descriptor, boost::filesystem::path const& path);

    // Flushes and unlocks a locked file, closes it and forgets everything. Nothing when closed.
    void close();

    // Open means a file is held; the error state left by a failed open is not open.
    bool isOpen() const override;
    // All bytes: end state when the end-of-file indicator is set, else ok. Fewer bytes: error
    // state (also at the very end of the file).
    unsigned long read(void* dst, unsigned long count) override;
    // All bytes: ok state and `count`; otherwise error state and 0.
    unsigned long write(void const* src, unsigned long count) override;
    long long getPos64() const override;
    // fseeko; failure sets the error state, success leaves it (the end state stays until the
    // next read). Seeking from the current position is refused unless ok or at the end.
    void seek64(long long offset, eSeekMode mode) override;

    boost::filesystem::path const& getPath() const { return m_path; }
    // The descriptor of the open file, for its status; -1 when closed.
    int getDescriptor() const { return m_pFile ? fileno(m_pFile) : -1; }
    // The file's size when it was opened.
    long long getSize() const { return m_size; }
    bool isLocked() const { return m_bLocked; }

private:
    std::FILE* m_pFile = nullptr;
    boost::filesystem::path m_path;
    long long m_size = 0;
    bool m_bLocked = false;
};

} // namespace ZV::GP
