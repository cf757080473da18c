#pragma once
// The Resource Manager's typed resources of a bundle (CFBundleOpenBundleResourceMap,
// Get1Resource, Get1NamedResource, DetachResource). A bundle's resource map is the folder
// Contents/Resources/ResourceMap with one sub-folder per four-character type, named by the
// type's characters ("TTFd", "PICT"), holding one file per resource: its decimal id, or its
// id, a dot and its name ("128", "128.Default"). A type with a character that cannot be part
// of a folder name ("/", NUL) has no resources.
//
// Calls run on the calling thread, read the file system and never wait otherwise. Unlike the
// Resource Manager there is no current resource file: a map is an object, and opening one
// changes no process-wide state.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::foundation {
class Bundle;
}

namespace platform::carbon {

using OSType = std::uint32_t;

// The first four characters of a text as a type code, the first in the most significant byte;
// a shorter text is read up to its NUL only.
OSType makeOSType(char const* text);

// A resource detached from its map: its bytes, owned by the handle and pinned for its life.
class ResourceHandle {
public:
    explicit ResourceHandle(std::vector<unsigned char> bytes) : m_bytes(std::move(bytes)) {}
    unsigned char const* data() const { return m_bytes.data(); }
    std::size_t size() const { return m_bytes.size(); }

private:
    std::vector<unsigned char> m_bytes;
};

class BundleResourceMap {
public:
    // CFBundleOpenBundleResourceMap: the map of the bundle; null when it has none.
    static std::unique_ptr<BundleResourceMap> open(foundation::Bundle const& bundle);

    // Get1Resource plus DetachResource: the resource of the type and id, read into a handle
    // the caller owns; null when there is none or its file cannot be read whole.
    std::unique_ptr<ResourceHandle> get1Resource(OSType type, std::int16_t id) const;

    // Get1NamedResource plus DetachResource: the same by name. The Resource Manager takes
    // names as Pascal strings, so a name longer than 255 bytes is never found.
    std::unique_ptr<ResourceHandle> get1NamedResource(OSType type, std::string_view name) const;

private:
    explicit BundleResourceMap(std::string folder) : m_folder(std::move(folder)) {}

    std::string m_folder;
};

} // namespace platform::carbon
