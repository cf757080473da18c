#pragma once
// Streams that carry their own storage, which lives and dies with the stream.

#include "gp/storage/FileStorage.h"
#include "gp/stream/Stream.h"

namespace ZV::GP {

// A stream bound to its own file storage, closed until the storage is opened.
template <class TStream>
class FileStreamBase : public TStream {
public:
    FileStreamBase() : TStream(&m_storage) {}
    FileStorage& getFileStorage() { return m_storage; }

protected:
    FileStorage m_storage;
};

// Users open the embedded storage (getFileStorage().open) and read through the stream; the
// destructor closes the storage, flushing and unlocking as FileStorage::close does.
class FileStream : public FileStreamBase<Stream> {
};

} // namespace ZV::GP
