#pragma once
// The bundle of the running module and its path. The module is the executable (the system's
// libraries are linked statically); it lies in a bundle when its path holds "Contents/MacOS".

#include <boost/filesystem/path.hpp>

#include <optional>

namespace platform::foundation {
class Bundle;
}

namespace zv::system {

// The cached bundle (owned by the cache), resolved on first use; null when the module lies in
// no bundle. First use is on the main thread; the cache takes no lock.
platform::foundation::Bundle const* get_current_dso_handle();

// Releases the cached bundle; the next get_current_dso_handle resolves it again. `main` calls
// it last.
void release_current_dso_handle();

// The bundle's folder, normalised to Unicode form C, computed once (thread-safe); the empty
// path when there is no bundle.
boost::filesystem::path const& get_current_bundle_path();

// The bundle folder of a module file: the file's parent's parent's parent, absolute and
// canonical, when its path holds "Contents/MacOS"; none otherwise or when that folder cannot be
// resolved.
std::optional<boost::filesystem::path> bundle_folder_of_module(boost::filesystem::path const& module);

} // namespace zv::system
