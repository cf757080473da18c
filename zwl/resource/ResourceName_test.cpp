#include "zwl/resource/ResourceName.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include "zwl/resource/testsupport/TestSkin.h"

#include <string>

namespace ZV::ZWL {
namespace {

struct NameCase {
  std::string name;
  char const* refusal;  // what the reason starts with; null when the name is safe
};

TEST(ResourceName, NamesThatStayInTheirFolderAreTakenOthersAreRefusedWithTheirReason) {
  const NameCase cases[] = {
      {"button.png", nullptr},
      {"buttons/ok.png", nullptr},
      {"./ok.png", nullptr},
      {"a..b.png", nullptr},
      {"..hidden", nullptr},
      {"dir/..hidden/x", nullptr},
      {"", "empty resource name"},
      {"/etc/passwd", "absolute resource name: \"/etc/passwd\""},
      {"//server/share", "absolute resource name"},
      {"..", "resource name leaves its folder: \"..\""},
      {"../secret.css", "resource name leaves its folder"},
      {"a/../../b.css", "resource name leaves its folder"},
      {"a/..", "resource name leaves its folder"},
      {"a//../b", "resource name leaves its folder"},
      {std::string("ok.png\0/../x", 12), "resource name holds a NUL byte"},
  };
  for (NameCase const& c : cases) {
    SCOPED_TRACE(c.name);
    const auto refusal = whyResourceNameIsRefused(c.name);
    if (!c.refusal) {
      EXPECT_FALSE(refusal) << *refusal;
      EXPECT_TRUE(isSafeResourceName(c.name));
      continue;
    }
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->rfind(c.refusal, 0), 0u) << *refusal;
    EXPECT_FALSE(isSafeResourceName(c.name));
  }
}

// Links followed: a file is inside its folder when its canonical path lies within the folder's,
// element by element (a sibling folder whose name begins with the folder's name is outside).
TEST(ResourceName, FilesAreFoundInsideOrOutsideTheirFolderWithLinksFollowed) {
  namespace bfs = boost::filesystem;
  TestSkin::TempFolder root;
  root.write("skin/a.css", "a");
  root.write("skin2/b.css", "b");
  bfs::create_symlink(root.path() / "skin2/b.css", root.path() / "skin/sibling.css");
  bfs::create_symlink("a.css", root.path() / "skin/alias.css");
  bfs::create_symlink(root.path() / "nowhere.css", root.path() / "skin/dangling.css");
  bfs::create_symlink("loop.css", root.path() / "skin/loop.css");
  bfs::create_directory_symlink(root.path() / "skin", root.path() / "linked-skin");
  struct Case {
    char const* folder;
    char const* name;
    tResourceFile::eWhere where;
    char const* canonical;  // relative to the root, when inside
  };
  const Case cases[] = {
      {"skin", "a.css", tResourceFile::eInside, "skin/a.css"},
      {"skin", "alias.css", tResourceFile::eInside, "skin/a.css"},
      {"linked-skin", "a.css", tResourceFile::eInside, "skin/a.css"},
      {"skin", "sibling.css", tResourceFile::eOutside, nullptr},
      {"skin", "dangling.css", tResourceFile::eMissing, nullptr},
      {"skin", "loop.css", tResourceFile::eMissing, nullptr},
      {"skin", "none.css", tResourceFile::eMissing, nullptr},
      {"none", "a.css", tResourceFile::eMissing, nullptr},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + "/" + c.name);
    tResourceFile const found = findResourceInFolder(root.path() / c.folder, c.name);
    EXPECT_EQ(found.where, c.where);
    if (c.canonical) {
      EXPECT_EQ(found.canonical, root.path() / c.canonical);
    }
  }
}

} // namespace
} // namespace ZV::ZWL
