#pragma once
// A read-only storage over one resource: from the bundle's resource map (by four-character type
// and 16-bit id, or by name) or, failing that, from the compiled resources.

#include "gp/storage/IStorage.h"
#include "gp/storage/MemoryStorage.h"

#include <memory>

namespace platform::carbon {
class ResourceHandle;
}
namespace platform::foundation {
class Bundle;
}

namespace ZV::GP {

class ResourceStorage : public IStorage {
public:
    ResourceStorage();
    ~ResourceStorage() override;
    ResourceStorage(ResourceStorage const&) = delete;
    ResourceStorage& operator=(ResourceStorage const&) = delete;

    // The resource of the type (its first four characters) and id (taken as a 16-bit signed
    // resource id) in the bundle's resource map (no bundle: none), else the compiled resource
    // of the same type and id. True when found: the storage is open for reading. Main thread.
    bool init(platform::foundation::Bundle const* bundle, unsigned int id, char const* type);
    // The same by name; a name longer than 255 bytes is never found in the resource map.
    bool init(platform::foundation::Bundle const* bundle, char const* name, char const* type);

    // The compiled resource under (type, id) or under the name. A miss writes
    // "cannot resolve resource: " and the name (or the type, a blank and the id) to standard
    // error and returns false with the storage closed.
    bool initWithCompiledResource(unsigned int id, char const* type);
    bool initWithCompiledResource(char const* name);

    // Forwarded to the resource's bytes; the state follows theirs.
    unsigned long read(void* dst, unsigned long count) override;
    // Resources are read-only data (compiled ones are the program's own constant bytes): a
    // write on an open storage writes nothing and sets the error state.
    unsigned long write(void const* src, unsigned long count) override;
    long long getPos64() const override;
    void seek64(long long offset, eSeekMode mode) override;

private:
    void close();
    bool openOver(unsigned char const* data, unsigned long size);

    std::unique_ptr<MemoryStorage> m_pInner;
    std::unique_ptr<platform::carbon::ResourceHandle> m_hResource;
};

} // namespace ZV::GP
