#include "zwl/resource/ResourceFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <utility>

#include <boost/filesystem.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "zwl/resource/testsupport/TestSkin.h"

namespace ZV::ZWL {
namespace {

namespace bfs = boost::filesystem;

std::string readAll(FileDescriptor const& file) {
  std::string text;
  char buffer[64];
  ssize_t got = 0;
  while ((got = ::read(file.get(), buffer, sizeof buffer)) > 0) text.append(buffer, size_t(got));
  return text;
}

// A skin folder beside a folder "skin2" and links of every kind: a file is inside when it is
// reached, links followed, without leaving the folder. Each case holds for openat2 and for the
// walk that stands in where the kernel has none.
class ResourceFileTest : public ::testing::TestWithParam<bool> {
protected:
  ResourceFileTest() {
    m_root.write("skin/a.css", "a");
    m_root.write("skin/sub/b.css", "b");
    m_root.write("skin2/b.css", "outside");
    bfs::path const skin = m_root.path() / "skin";
    bfs::create_symlink(m_root.path() / "skin2/b.css", skin / "sibling.css");
    bfs::create_symlink("../skin2/b.css", skin / "relative-sibling.css");
    bfs::create_symlink("a.css", skin / "alias.css");
    bfs::create_symlink(skin / "a.css", skin / "absolute.css");
    bfs::create_symlink(skin / "sub/b.css", skin / "absolute-sub.css");
    bfs::create_symlink("../skin/a.css", skin / "round-trip.css");
    bfs::create_symlink(m_root.path() / "linked-skin/a.css", skin / "through-linked-skin.css");
    bfs::create_symlink("nowhere.css", skin / "dangling.css");
    bfs::create_symlink(m_root.path() / "nowhere.css", skin / "dangling-out.css");
    bfs::create_symlink("loop.css", skin / "loop.css");
    bfs::create_directory_symlink("sub", skin / "sub-alias");
    bfs::create_directory_symlink(m_root.path(), skin / "up");
    bfs::create_directory_symlink(m_root.path() / "skin", m_root.path() / "linked-skin");
    EXPECT_EQ(::mkfifo((skin / "pipe.css").c_str(), 0600), 0);
  }

  tResourceFile open(char const* folder, char const* name, eResourceKind kind) {
    FileDescriptor const at = openFolder(m_root.path() / folder);
    EXPECT_TRUE(at) << folder;
    return GetParam() ? openInFolder(at.get(), name, kind) : openInFolderByWalk(at.get(), name, kind);
  }

  TestSkin::TempFolder m_root;
};

TEST_P(ResourceFileTest, FilesAreOpenedWhenTheyLieInsideTheirFolderWithLinksFollowed) {
  struct Case {
    char const* folder;
    char const* name;
    tResourceFile::eWhere where;
    char const* text;  // what the file holds, when inside
  };
  const Case cases[] = {
      {"skin", "a.css", tResourceFile::eInside, "a"},
      {"skin", "./sub//b.css", tResourceFile::eInside, "b"},
      {"skin", "alias.css", tResourceFile::eInside, "a"},
      {"skin", "absolute.css", tResourceFile::eInside, "a"},
      {"skin", "absolute-sub.css", tResourceFile::eInside, "b"},
      {"skin", "sub-alias/b.css", tResourceFile::eInside, "b"},
      {"linked-skin", "a.css", tResourceFile::eInside, "a"},
      {"skin/sub", "../a.css", tResourceFile::eOutside, nullptr},
      {"skin", "sibling.css", tResourceFile::eOutside, nullptr},
      {"skin", "relative-sibling.css", tResourceFile::eOutside, nullptr},
      {"skin", "up/skin2/b.css", tResourceFile::eOutside, nullptr},
      // Out of the folder and back in is out, as with openat2.
      {"skin", "round-trip.css", tResourceFile::eOutside, nullptr},
      {"skin", "through-linked-skin.css", tResourceFile::eOutside, nullptr},
      {"skin", "up/skin/a.css", tResourceFile::eOutside, nullptr},
      {"skin/sub", "../../skin/sub/b.css", tResourceFile::eOutside, nullptr},
      {"skin", "dangling.css", tResourceFile::eMissing, nullptr},
      {"skin", "dangling-out.css", tResourceFile::eOutside, nullptr},
      {"skin", "loop.css", tResourceFile::eMissing, nullptr},
      {"skin", "none.css", tResourceFile::eMissing, nullptr},
      {"skin", "sub", tResourceFile::eMissing, nullptr},
      {"skin", "a.css/b.css", tResourceFile::eMissing, nullptr},
      {"skin", "pipe.css", tResourceFile::eNotAFile, nullptr},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " / " + c.name);
    tResourceFile const found = open(c.folder, c.name, eResourceKind::eFile);
    EXPECT_EQ(found.where, c.where);
    EXPECT_EQ(bool(found.fd), c.where == tResourceFile::eInside);
    if (c.text && found.fd) {
      EXPECT_EQ(readAll(found.fd), c.text);
    }
  }
}

TEST_P(ResourceFileTest, FoldersAreFoundTheSameWay) {
  struct stat sub {};
  ASSERT_EQ(::stat((m_root.path() / "skin/sub").c_str(), &sub), 0);
  const std::pair<char const*, tResourceFile::eWhere> cases[] = {
      {"sub", tResourceFile::eInside},         {"sub-alias", tResourceFile::eInside},
      {"up/skin/sub", tResourceFile::eOutside}, {"up", tResourceFile::eOutside},
      {"a.css", tResourceFile::eMissing},      {"none", tResourceFile::eMissing},
  };
  for (auto const& [name, where] : cases) {
    SCOPED_TRACE(name);
    tResourceFile const found = open("skin", name, eResourceKind::eFolder);
    EXPECT_EQ(found.where, where);
    if (where != tResourceFile::eInside) continue;
    struct stat status {};
    ASSERT_EQ(::fstat(found.fd.get(), &status), 0);
    EXPECT_EQ(status.st_ino, sub.st_ino);
  }
}

// The opens of one file, as inotify reports them.
class OpensOfFile {
public:
  explicit OpensOfFile(bfs::path const& file) : m_watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_TRUE(m_watch);
    EXPECT_GE(::inotify_add_watch(m_watch.get(), file.c_str(), IN_OPEN), 0);
  }
  // The opens since the last call.
  size_t seen() const {
    char events[4096];
    ssize_t const got = ::read(m_watch.get(), events, sizeof events);
    return got > 0 ? size_t(got) / sizeof(inotify_event) : 0;
  }

private:
  FileDescriptor m_watch;
};

// A device node in the skin (the numbers of /dev/zero) is found and refused without ever being
// opened for reading: inotify reports every such open of the node, and none of a lookup's.
TEST_P(ResourceFileTest, ADeviceIsRefusedWithoutBeingOpenedForReading) {
  bfs::path const device = m_root.path() / "skin/zero.css";
  if (::mknod(device.c_str(), S_IFCHR | 0600, ::makedev(1, 5)) != 0)
    GTEST_SKIP() << "mknod is not permitted here (it needs CAP_MKNOD)";
  OpensOfFile const opens(device);

  for (char const* name : {"zero.css", "./sub/../zero.css"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(open("skin", name, eResourceKind::eFile).where, tResourceFile::eNotAFile);
  }
  EXPECT_EQ(opens.seen(), 0u) << "the device was opened";

  FileDescriptor const direct(::open(device.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(direct);
  EXPECT_EQ(opens.seen(), 1u) << "inotify does not report opens of the node here";
}

// The same for a named pipe, which any user may make: its kind is known before anything opens it.
TEST_P(ResourceFileTest, ANamedPipeIsRefusedWithoutBeingOpened) {
  OpensOfFile const opens(m_root.path() / "skin/pipe.css");
  EXPECT_EQ(open("skin", "pipe.css", eResourceKind::eFile).where, tResourceFile::eNotAFile);
  EXPECT_EQ(opens.seen(), 0u) << "the pipe was opened";
}

// A file that another holder has a lease on is not waited for (the kernel would hold the open
// until the lease is given up, 45 seconds by default): it counts as missing at once.
TEST_P(ResourceFileTest, AFileUnderALeaseIsNotWaitedFor) {
  bfs::path const file = m_root.write("skin/leased.css", "leased");
  FileDescriptor const holder(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(holder);
  // The lease's holder is told of the open that breaks it by SIGIO, which would end the program.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGIO, &ignore, &previous), 0);
  if (::fcntl(holder.get(), F_SETLEASE, F_WRLCK) != 0) {
    ::sigaction(SIGIO, &previous, nullptr);
    GTEST_SKIP() << "no leases on this file system";
  }
  std::future<tResourceFile::eWhere> found =
      std::async(std::launch::async, [&] { return open("skin", "leased.css", eResourceKind::eFile).where; });
  bool const returned = found.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  ::fcntl(holder.get(), F_SETLEASE, F_UNLCK);
  EXPECT_TRUE(returned) << "the lookup waited for the lease";
  EXPECT_EQ(found.get(), tResourceFile::eMissing);
  ::sigaction(SIGIO, &previous, nullptr);
  EXPECT_EQ(open("skin", "leased.css", eResourceKind::eFile).where, tResourceFile::eInside) << "once given up";
}

// Without /proc (its descriptor folder pointed at one naming no descriptor) nothing can be opened
// from the descriptor whose kind was checked, and nothing is opened by its name instead: every
// file is missing. Folders are found as before; an absolute link leaves the folder.
TEST_P(ResourceFileTest, WithoutProcEveryFileIsMissingAndNoneIsOpenedByItsName) {
  bfs::create_directory(m_root.path() / "no-descriptors");
  setDescriptorFolder((m_root.path() / "no-descriptors").string());
  struct Restore {
    ~Restore() { setDescriptorFolder("/proc/self/fd"); }
  } const restore;
  const std::pair<char const*, tResourceFile::eWhere> files[] = {
      {"a.css", tResourceFile::eMissing},        {"./sub//b.css", tResourceFile::eMissing},
      {"alias.css", tResourceFile::eMissing},    {"sub-alias/b.css", tResourceFile::eMissing},
      {"absolute.css", tResourceFile::eOutside}, {"sibling.css", tResourceFile::eOutside},
      {"pipe.css", tResourceFile::eNotAFile},
  };
  for (auto const& [name, where] : files) {
    SCOPED_TRACE(name);
    tResourceFile const found = open("skin", name, eResourceKind::eFile);
    EXPECT_EQ(found.where, where);
    EXPECT_FALSE(found.fd);
  }
  EXPECT_EQ(open("skin", "sub-alias", eResourceKind::eFolder).where, tResourceFile::eInside);
}

INSTANTIATE_TEST_SUITE_P(Both, ResourceFileTest, ::testing::Bool(),
                         [](auto const& info) { return info.param ? "Openat2" : "Walk"; });

// The walk, which runs whenever a name passes an absolute link, opens its last element without
// following it: while that file is swapped over and over with a link out of the skin, every
// lookup through the absolute link reads the file inside or finds nothing, never the outside.
TEST(ResourceFileRace, TheWalksLastElementIsNeverFollowedOutWhileItIsSwappedForALink) {
  TestSkin::TempFolder root;
  root.write("skin/sub/last.css", "inside");
  root.write("outside.css", "outside");
  bfs::create_symlink(root.path() / "outside.css", root.path() / "skin/sub/swap.css");
  bfs::create_directory_symlink(root.path() / "skin/sub", root.path() / "skin/absolute-sub");
  FileDescriptor const skin = openFolder(root.path() / "skin");
  ASSERT_TRUE(skin);

  std::atomic<bool> stop{false};
  std::atomic<int> swaps{0};
  std::thread swapper([&] {
    bfs::path const file = root.path() / "skin/sub/last.css", link = root.path() / "skin/sub/swap.css";
    while (!stop) {
      if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
    }
  });
  int inside = 0, outside = 0;
  for (int i = 0; i < 20000 || (swaps < 1000 && i < 1000000); ++i) {
    tResourceFile const found = openInFolder(skin.get(), "absolute-sub/last.css", eResourceKind::eFile);
    if (!found.fd) continue;
    std::string const text = readAll(found.fd);
    inside += text == "inside";
    outside += text == "outside";
  }
  stop = true;
  swapper.join();
  EXPECT_GE(swaps, 1000) << "too few swaps to race";
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0) << "files outside the skin were read";
}

} // namespace
} // namespace ZV::ZWL
