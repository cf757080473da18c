/*
 * Finds the bundle that holds the running executable and caches it. bundle_folder_of_module
 * derives the folder from the executable path. get_current_dso_handle creates the Bundle on first
 * call and keeps it in a function-local unique_ptr until release_current_dso_handle resets it.
 * get_current_bundle_path computes the normalised folder path once from that handle and keeps its
 * own copy, so a later release does not change the returned path.
 */
#include "commons/system/current_bundle.h"

#include "platform/foundation/bundle/Bundle.h"

#include <boost/filesystem/operations.hpp>

#include <utf8proc.h>

#include <cstdlib>
#include <memory>

namespace zv::system {
namespace {

std::unique_ptr<platform::foundation::Bundle>& get_current_dso_handle_storage()
{
    static std::unique_ptr<platform::foundation::Bundle> handle;
    return handle;
}

std::string normalize_nfc(std::string const& text)
{
    // utf8proc_NFC returns a malloc'd buffer that the caller frees, or null on failure; in that
    // case the input is returned unchanged. c_str() ends the input at its first NUL byte.
    utf8proc_uint8_t* normalized = utf8proc_NFC(reinterpret_cast<utf8proc_uint8_t const*>(text.c_str()));
    if (!normalized)
        return text;
    std::string result(reinterpret_cast<char*>(normalized));
    std::free(normalized);
    return result;
}

} // namespace

std::optional<boost::filesystem::path> bundle_folder_of_module(boost::filesystem::path const& module)
{
    // The marker may appear anywhere in the path. For /X/Updater.app/Contents/MacOS/Updater, three
    // parent_path calls give /X/Updater.app.
    if (module.string().find("Contents/MacOS") == std::string::npos)
        return std::nullopt;
    boost::system::error_code error;
    // The error-code form of canonical does not throw; a folder that does not exist sets the
    // error, and the function returns none.
    auto const folder = boost::filesystem::canonical(module.parent_path().parent_path().parent_path(),
                                                     boost::filesystem::current_path(), error);
    if (error)
        return std::nullopt;
    return folder;
}

platform::foundation::Bundle const* get_current_dso_handle()
{
    auto& handle = get_current_dso_handle_storage();
    if (!handle) {
        // When no bundle is found, the handle stays null, so every later call repeats the lookup.
        if (auto const folder = bundle_folder_of_module(platform::foundation::executablePath()))
            handle = platform::foundation::Bundle::create(folder->string());
    }
    return handle.get();
}

void release_current_dso_handle() { get_current_dso_handle_storage().reset(); }

boost::filesystem::path const& get_current_bundle_path()
{
    // The static is initialised once, by the first caller, under the language's thread-safe static
    // initialisation.
    static boost::filesystem::path const fileName = [] {
        auto const* bundle = get_current_dso_handle();
        return bundle ? boost::filesystem::path(normalize_nfc(bundle->bundlePath()))
                      : boost::filesystem::path();
    }();
    return fileName;
}

} // namespace zv::system
