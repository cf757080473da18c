/*
 * Tests the home and folder lookups in a fixture that saves and unsets HOME and the three XDG
 * variables. It then points HOME at a new temporary folder with an empty .config inside. After
 * each test it restores the variables and deletes the folder. With no user-dirs.dirs file and no
 * XDG variable set, every lookup starts from the defaults, and tests add a file or a variable to
 * see it take over.
 */
#include "platform/foundation/paths/SearchPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

namespace fs = std::filesystem;
using platform::foundation::homeDirectory;
using platform::foundation::searchPathForDirectoriesInDomains;
using platform::foundation::SearchPathDirectory;
using platform::foundation::SearchPathDomain;
using V = std::vector<std::string>;

class Environment : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (char const* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
            char const* value = std::getenv(name);
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        // The process id in the name keeps test processes running at the same time from sharing
        // one folder.
        m_home = fs::temp_directory_path() / ("zv_home_" + std::to_string(::getpid()));
        // .config is created so that tests can write user-dirs.dirs into it; the fixture itself
        // writes no file.
        fs::create_directories(m_home / ".config");
        setenv("HOME", m_home.c_str(), 1);
    }
    void TearDown() override
    {
        for (auto& [name, value] : m_saved)
            value ? setenv(name, value->c_str(), 1) : unsetenv(name);
        fs::remove_all(m_home);
    }

    // The expected absolute path of a folder under the temporary home.
    std::string home(char const* rest) const { return (m_home / rest).string(); }

    std::vector<std::pair<char const*, std::optional<std::string>>> m_saved;
    fs::path m_home;
};

TEST_F(Environment, HomeComesFromTheEnvironment)
{
    EXPECT_EQ(homeDirectory(), m_home.string());
    unsetenv("HOME");
    // With HOME unset the lookup falls back to the password entry, whose folder the test cannot
    // know, so only non-emptiness is checked.
    EXPECT_FALSE(homeDirectory().empty()); // from the password entry
}

TEST_F(Environment, UserFoldersDefaultUnderHome)
{
    // No user-dirs.dirs exists, so each folder falls back to its name under home.
    EXPECT_EQ(searchPathForDirectoriesInDomains(SearchPathDirectory::Documents, SearchPathDomain::User),
              V{home("Documents")});
    EXPECT_EQ(searchPathForDirectoriesInDomains(SearchPathDirectory::Music, SearchPathDomain::User),
              V{home("Music")});
    EXPECT_EQ(searchPathForDirectoriesInDomains(SearchPathDirectory::Pictures, SearchPathDomain::User),
              V{home("Pictures")});
    EXPECT_EQ(searchPathForDirectoriesInDomains(SearchPathDirectory::ApplicationSupport,
                                                SearchPathDomain::User),
              V{home(".local/share")});
}

TEST_F(Environment, UserFoldersFollowUserDirsFile)
{
    // The temporary stream is destroyed at the end of this statement, so the file is written and
    // closed before the lookups read it.
    std::ofstream(m_home / ".config" / "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\n"
           "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
           "XDG_MUSIC_DIR=\"/srv/music\"\n"
           "XDG_PICTURES_DIR=\"relative/ignored\"\n";
    // "$HOME/Dokumente" expands against the temporary HOME.
    EXPECT_EQ(searchPathForDirectoriesInDomains(SearchPathDirectory::Documents, SearchPathDomain::User),
              V{home("Dokumente")});
    EXPECT_EQ(searchPathForDirectoriesInDomains(SearchPathDirectory::Music, SearchPathDomain::User),
              V{"/srv/music"});
    // The relative Pictures entry is ignored, so the default folder comes back.
    EXPECT_EQ(searchPathForDirectoriesInDomains(SearchPathDirectory::Pictures, SearchPathDomain::User),
              V{home("Pictures")});
}

TEST_F(Environment, SystemDomainHasApplicationSupportOnly)
{
    // XDG_DATA_DIRS was unset in SetUp, so the two default folders come back.
    EXPECT_EQ(searchPathForDirectoriesInDomains(SearchPathDirectory::ApplicationSupport,
                                                SearchPathDomain::System),
              (V{"/usr/local/share", "/usr/share"}));
    // The trailing slash is trimmed and "relative" is dropped, leaving two folders.
    setenv("XDG_DATA_DIRS", "/opt/share/:relative:/usr/share", 1);
    EXPECT_EQ(searchPathForDirectoriesInDomains(SearchPathDirectory::ApplicationSupport,
                                                SearchPathDomain::System),
              (V{"/opt/share", "/usr/share"}));
    // The system domain has no Documents folder.
    EXPECT_TRUE(searchPathForDirectoriesInDomains(SearchPathDirectory::Documents,
                                                  SearchPathDomain::System)
                    .empty());
}

} // namespace
