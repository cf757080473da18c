#pragma once
// The user's home folder and the standard folders (NSHomeDirectory and
// NSSearchPathForDirectoriesInDomains), read from $HOME and the XDG base and user folders.
// Every call reads the environment and the XDG user-folder file afresh; any thread, never
// blocks beyond reading that small file; nothing is cached or owned.

#include <string>
#include <vector>

namespace platform::foundation {

// The user's home folder: $HOME when it is set and not empty, else the home folder of the
// password entry of the real user; empty when neither gives one.
std::string homeDirectory();

enum class SearchPathDirectory {
    ApplicationSupport,
    Documents,
    Music,
    Pictures,
};

enum class SearchPathDomain {
    User,
    System,
};

// The folders for a kind and a domain, most preferred first, as absolute paths with "~"
// expanded; empty when the kind has no folder in that domain or no home folder is known.
// User domain: the XDG user folders (XDG_DOCUMENTS_DIR, XDG_MUSIC_DIR, XDG_PICTURES_DIR from
// $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Documents, ~/Music, ~/Pictures) and, for
// application support, $XDG_DATA_HOME (else ~/.local/share). System domain: application
// support only, the entries of $XDG_DATA_DIRS (else /usr/local/share and /usr/share).
std::vector<std::string> searchPathForDirectoriesInDomains(SearchPathDirectory directory,
                                                           SearchPathDomain domain);

} // namespace platform::foundation
