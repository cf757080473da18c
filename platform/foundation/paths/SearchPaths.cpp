/*
 * Answers the home and standard-folder queries from the environment and the XDG user-dirs file.
 * homeDirectory is the base of every user-domain answer. User folders come from user-dirs.dirs
 * under configHome through userDirectory, application support from XDG_DATA_HOME, and the system
 * domain from the split XDG_DATA_DIRS list. Relative values are dropped at each step in favour of
 * the defaults, and nothing is cached, so each call sees the current environment and file.
 */
#include "platform/foundation/paths/SearchPaths.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace platform::foundation {
namespace {

std::string environment(char const* name)
{
    char const* value = std::getenv(name);
    // Unset and empty both come back empty, which isAbsolute then rejects.
    return value ? std::string(value) : std::string();
}

// XDG says relative paths in these variables are invalid and must be ignored.
bool isAbsolute(std::string const& path) { return !path.empty() && path.front() == '/'; }

std::vector<std::string> splitPathList(std::string const& list)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    // `<=` reads the piece after the last colon; the empty pieces made by "::" or a leading colon
    // fail isAbsolute and are dropped.
    while (start <= list.size()) {
        auto end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string part = list.substr(start, end - start);
        // Trailing slashes are cut but a lone "/" is kept, so "/opt/share/" becomes "/opt/share".
        while (part.size() > 1 && part.back() == '/')
            part.pop_back();
        if (isAbsolute(part))
            parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

std::string configHome(std::string const& home)
{
    std::string const config = environment("XDG_CONFIG_HOME");
    return isAbsolute(config) ? config : home + "/.config";
}

// One entry of user-dirs.dirs as xdg-user-dirs writes it: NAME="$HOME/Folder" or
// NAME="/absolute/path"; anything else is ignored, as xdg-user-dir does.
std::string userDirectory(std::string const& home, std::string const& key,
                          std::string const& fallback)
{
    std::ifstream file(configHome(home) + "/user-dirs.dirs");
    std::string line;
    std::string found;
    while (std::getline(file, line)) {
        // The line must start with KEY=" and end with a quote. The size test rejects a bare KEY="
        // line, whose opening quote would otherwise also count as the closing one.
        if (line.rfind(key + "=\"", 0) != 0 || line.size() < key.size() + 3 || line.back() != '"')
            continue;
        // The value lies between the two quotes. For key XDG_MUSIC_DIR (13 characters) and the
        // 26-character line XDG_MUSIC_DIR="/srv/music", it starts at 15 and spans 26 - 16 = 10
        // characters: "/srv/music".
        std::string value = line.substr(key.size() + 2, line.size() - key.size() - 3);
        // Only a leading $HOME is expanded, so "$HOME/Dokumente" becomes home + "/Dokumente".
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        // A later valid line replaces an earlier one, so the last matching entry wins; a missing
        // file gives no lines and so the fallback.
        if (isAbsolute(value))
            found = value;
    }
    return found.empty() ? home + "/" + fallback : found;
}

} // namespace

std::string homeDirectory()
{
    std::string home = environment("HOME");
    if (!home.empty())
        return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when there is no fixed limit, and 16384 bytes are used then.
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* result = nullptr;
    // A nonzero return and a null result both mean no entry, which leaves home empty.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result
        && result->pw_dir)
        home = result->pw_dir;
    return home;
}

std::vector<std::string> searchPathForDirectoriesInDomains(SearchPathDirectory directory,
                                                           SearchPathDomain domain)
{
    if (domain == SearchPathDomain::System) {
        if (directory != SearchPathDirectory::ApplicationSupport)
            return {};
        std::vector<std::string> dirs = splitPathList(environment("XDG_DATA_DIRS"));
        // The defaults apply only when no absolute entry survives the split.
        return dirs.empty() ? std::vector<std::string>{"/usr/local/share", "/usr/share"} : dirs;
    }

    std::string const home = homeDirectory();
    // Without a home folder no user folder can be formed.
    if (home.empty())
        return {};
    switch (directory) {
    case SearchPathDirectory::ApplicationSupport: {
        std::string const data = environment("XDG_DATA_HOME");
        return {isAbsolute(data) ? data : home + "/.local/share"};
    }
    case SearchPathDirectory::Documents:
        return {userDirectory(home, "XDG_DOCUMENTS_DIR", "Documents")};
    case SearchPathDirectory::Music:
        return {userDirectory(home, "XDG_MUSIC_DIR", "Music")};
    case SearchPathDirectory::Pictures:
        return {userDirectory(home, "XDG_PICTURES_DIR", "Pictures")};
    }
    return {};
}

} // namespace platform::foundation
