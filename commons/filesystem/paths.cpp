/*
 * Converts between paths and UTF-8 text and finds the home and standard folders through the
 * platform foundation layer. A standard folder is the first path the search returns for a folder
 * kind and domain; the home folder is checked for emptiness and length. Every failure throws a
 * filesystem_error with an empty error code through one helper.
 */
#include "commons/filesystem/filesystem.h"

#include "platform/foundation/paths/SearchPaths.h"

#include <boost/filesystem/exception.hpp>
#include <boost/system/error_code.hpp>

namespace zv::filesystem {
namespace {

using platform::foundation::SearchPathDirectory;
using platform::foundation::SearchPathDomain;

[[noreturn]] void fail(char const* message)
{
    throw boost::filesystem::filesystem_error(message, boost::system::error_code());
}

boost::filesystem::path get_macos_directory(SearchPathDirectory directory, SearchPathDomain domain)
{
    auto const paths = platform::foundation::searchPathForDirectoriesInDomains(directory, domain);
    // Only the first of the returned paths is used; an empty list throws.
    if (paths.empty())
        fail("Error retrieving directory");
    return from_utf8_string(paths.front());
}

} // namespace

// path.string() gives the native narrow text, which is taken as UTF-8 here.
std::string to_utf8_string(boost::filesystem::path const& path) { return path.string(); }

boost::filesystem::path from_utf8_string(std::string const& text)
{
    return boost::filesystem::path(text);
}

boost::filesystem::path home_dir()
{
    std::string const home = platform::foundation::homeDirectory();
    // The home folder's text is limited to a 1,024-byte buffer with its NUL.
    if (home.empty() || home.size() >= 1024)
        fail("Home folder cannot be inferred");
    return from_utf8_string(home);
}

boost::filesystem::path system_data_dir()
{
    // The system domain, unlike the three user folders below, which search the user domain.
    return get_macos_directory(SearchPathDirectory::ApplicationSupport, SearchPathDomain::System);
}

boost::filesystem::path user_documents_dir()
{
    return get_macos_directory(SearchPathDirectory::Documents, SearchPathDomain::User);
}

boost::filesystem::path user_music_dir()
{
    return get_macos_directory(SearchPathDirectory::Music, SearchPathDomain::User);
}

boost::filesystem::path user_pictures_dir()
{
    return get_macos_directory(SearchPathDirectory::Pictures, SearchPathDomain::User);
}

} // namespace zv::filesystem
