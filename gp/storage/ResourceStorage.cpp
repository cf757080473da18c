/*
 * Opens one resource for reading by looking it up in a bundle's resource map, falling back to the
 * compiled resources when that lookup finds nothing. Either way an inner MemoryStorage does the
 * reading and seeking over the bytes, and this class copies its state after each call. For a
 * bundle resource the handle is kept alongside, so it owns the bytes the inner storage reads.
 * Every init closes first, so a miss leaves the storage closed.
 */
#include "gp/storage/ResourceStorage.h"

#include "commons/compiled_resources/compiled_resources.h"
#include "platform/carbon/resources/ResourceMap.h"
#include "platform/foundation/bundle/Bundle.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

namespace ZV::GP {
namespace {

using platform::carbon::BundleResourceMap;
using platform::carbon::ResourceHandle;

// Yields no handle when there is no bundle, when its resource map cannot be opened, or when the
// resource found has zero bytes.
template <typename Find>
std::unique_ptr<ResourceHandle> findInBundle(platform::foundation::Bundle const* bundle, Find find)
{
    if (!bundle)
        return nullptr;
    auto const map = BundleResourceMap::open(*bundle);
    if (!map)
        return nullptr;
    auto handle = find(*map);
    // An empty handle has no master pointer: not found, as with the Resource Manager.
    if (handle && handle->size() == 0)
        return nullptr;
    return handle;
}

} // namespace

ResourceStorage::ResourceStorage() = default;

ResourceStorage::~ResourceStorage() { close(); }

void ResourceStorage::close()
{
    // The inner storage reads the handle's bytes, so it goes before the handle.
    m_pInner.reset();
    m_hResource.reset();
    m_eAccessMode = eAccessNone;
    m_eState = eStateClosed;
}

bool ResourceStorage::openOver(unsigned char const* data, unsigned long size)
{
    m_pInner = std::make_unique<MemoryStorage>();
    // The inner storage takes a writable pointer, but write never reaches it (see write).
    m_pInner->init(eAccessRead, const_cast<unsigned char*>(data), size);
    m_eAccessMode = eAccessRead;
    m_eState = eStateOk;
    return true;
}

bool ResourceStorage::init(platform::foundation::Bundle const* bundle, unsigned int id,
                           char const* type)
{
    close();
    auto const resourceType = platform::carbon::makeOSType(type);
    // Only the low 16 bits are kept: 65536 + 128 becomes 128.
    auto const resourceId = static_cast<std::int16_t>(id);
    auto handle = findInBundle(bundle, [&](BundleResourceMap const& map) {
        return map.get1Resource(resourceType, resourceId);
    });
    // Any bundle miss, including a zero-size resource, tries the compiled resource of the same
    // type and id, which also reports a miss.
    if (!handle)
        return initWithCompiledResource(id, type);
    m_hResource = std::move(handle);
    return openOver(m_hResource->data(), m_hResource->size());
}

bool ResourceStorage::init(platform::foundation::Bundle const* bundle, char const* name,
                           char const* type)
{
    close();
    auto const resourceType = platform::carbon::makeOSType(type);
    auto handle = findInBundle(bundle, [&](BundleResourceMap const& map) {
        return map.get1NamedResource(resourceType, name);
    });
    if (!handle)
        return initWithCompiledResource(name);
    m_hResource = std::move(handle);
    return openOver(m_hResource->data(), m_hResource->size());
}

bool ResourceStorage::initWithCompiledResource(unsigned int id, char const* type)
{
    close();
    try {
        auto const data = zv::compiled_resources::resolve_resource_data(
            zv::symbol(type, std::strlen(type)), id);
        return openOver(data.data(), data.size());
    } catch (std::exception const&) {
        std::cerr << "cannot resolve resource: " << type << " " << id << std::endl;
        return false;
    }
}

bool ResourceStorage::initWithCompiledResource(char const* name)
{
    close();
    try {
        auto const data =
            zv::compiled_resources::resolve_resource_data(zv::symbol(name, std::strlen(name)));
        return openOver(data.data(), data.size());
    } catch (std::exception const&) {
        std::cerr << "cannot resolve resource: " << name << std::endl;
        return false;
    }
}

unsigned long ResourceStorage::read(void* dst, unsigned long count)
{
    if (!canTransfer())
        return 0;
    unsigned long const got = m_pInner->read(dst, count);
    // The inner storage's state is copied so that end and error reached there show here.
    m_eState = m_pInner->getState();
    return got;
}

unsigned long ResourceStorage::write(void const*, unsigned long)
{
    if (!canTransfer())
        return 0;
    m_eState = eStateError;
    return 0;
}

long long ResourceStorage::getPos64() const { return m_pInner ? m_pInner->getPos64() : -1; }

void ResourceStorage::seek64(long long offset, eSeekMode mode)
{
    // As in MemoryStorage, a seek from the current position is ignored in the error state, while
    // seeks from the beginning or end may clear it.
    if (!m_pInner || (mode == eSeekCurrent && !canTransfer()))
        return;
    m_pInner->seek64(offset, mode);
    m_eState = m_pInner->getState();
}

} // namespace ZV::GP
