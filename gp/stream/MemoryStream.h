#pragma once

#include "gp/storage/MemoryStorage.h"
#include "gp/stream/Stream.h"

namespace ZV::GP {

// A stream bound to its own memory storage, closed after construction (byte order 1) and
// opened with getMemoryStorage().init over a block the caller keeps alive.
template <class TStream>
class MemoryStreamBase : public TStream {
public:
    MemoryStreamBase() : TStream(&m_storage) {}
    MemoryStorage& getMemoryStorage() { return m_storage; }

protected:
    MemoryStorage m_storage;
};

class MemoryStream : public MemoryStreamBase<Stream> {
};

} // namespace ZV::GP
