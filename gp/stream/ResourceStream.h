#pragma once

#include "gp/storage/ResourceStorage.h"
#include "gp/stream/Stream.h"

namespace ZV::GP {

// A stream bound to its own resource storage, closed after construction (byte order 1) and
// opened with one of the init calls, which forward to the storage.
class ResourceStream : public Stream {
public:
    ResourceStream() : Stream(&m_storage) {}

    bool init(platform::foundation::Bundle const* bundle, unsigned int id, char const* type)
    {
        return m_storage.init(bundle, id, type);
    }
    bool init(platform::foundation::Bundle const* bundle, char const* name, char const* type)
    {
        return m_storage.init(bundle, name, type);
    }
    bool initWithCompiledResource(unsigned int id, char const* type)
    {
        return m_storage.initWithCompiledResource(id, type);
    }
    bool initWithCompiledResource(char const* name) { return m_storage.initWithCompiledResource(name); }

    ResourceStorage& getResourceStorage() { return m_storage; }

private:
    ResourceStorage m_storage;
};

} // namespace ZV::GP
