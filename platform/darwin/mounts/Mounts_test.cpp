/*
 * Tests the mount readers and the watcher against a fixture tree installed as systemRoot(),
 * holding a mountinfo text and /dev/disk links made by the test. MainQueue posts tasks to the
 * process's main dispatch queue and turns the main run loop once to run them; Recorder logs each
 * change as +point or -point and notes any call off the main thread. The last two tests use the
 * machine's real table, one of them only where mounting is permitted.
 */
#include "platform/darwin/mounts/MountWatcher.h"
#include "platform/darwin/mounts/Mounts.h"
#include "platform/darwin/system/Sysctl.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace platform::darwin;
using platform::foundation::RunLoop;
namespace fs = std::filesystem;

namespace {

// A fixture tree standing for "/": a mount table and /dev/disk links, made in the test.
struct FixtureRoot {
  // The process id keeps concurrent test processes apart; remove_all clears what an earlier run
  // left behind.
  fs::path root = fs::temp_directory_path() / ("zv-mounts-" + std::to_string(getpid()));
  FixtureRoot() {
    fs::remove_all(root);
    fs::create_directories(root / "proc/self");
    fs::create_directories(root / "dev/disk/by-label");
    fs::create_directories(root / "dev/disk/by-uuid");
    setSystemRoot(root);
  }
  ~FixtureRoot() {
    setSystemRoot("/");
    fs::remove_all(root);
  }
  void mountTable(const std::string& text) { std::ofstream(root / "proc/self/mountinfo") << text; }
  void device(const std::string& name, const std::string& label, const std::string& uuid) {
    std::ofstream(root / "dev" / name) << "";
    // The links are relative, two levels up from dev/disk/<folder>, so they resolve to the device
    // file inside the fixture.
    if (!label.empty()) fs::create_symlink("../../" + name, root / "dev/disk/by-label" / label);
    if (!uuid.empty()) fs::create_symlink("../../" + name, root / "dev/disk/by-uuid" / uuid);
  }
};

// Entry 25's parent is 24, the autofs mount, and entry 26's mount point carries the \040 escape
// for a blank.
const char* kTable =
    "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "22 21 0:21 / /proc rw,relatime - proc proc rw\n"
    "23 21 8:2 / /boot/efi rw - vfat /dev/sda2 rw\n"
    "24 21 0:40 / /media/auto rw - autofs systemd-1 rw\n"
    "25 24 8:17 / /media/auto rw - ext4 /dev/sdb1 rw\n"
    "26 21 8:33 / /run/media/me/My\\040Stick rw shared:5 master:3 - vfat /dev/sdc1 rw\n"
    "27 21 0:50 / /mnt/share rw - nfs4 server:/export rw\n"
    "28 21 0:51 / /run/user/1000 rw - tmpfs tmpfs rw\n";

TEST(Mounts, TableWithDerivedFlags) {
  FixtureRoot fixture;
  fixture.mountTable(kTable);
  const auto mounts = getMountedFileSystems();
  ASSERT_EQ(mounts.size(), 8u);
  struct Row {
    const char* type;
    const char* from;
    const char* on;
    std::uint32_t flags;
  };
  // /proc, /boot/efi and /run/user/1000 lie in system areas while /run/media does not; the sdb1
  // mount is automounted through its autofs parent.
  const Row expected[] = {
      {"ext4", "/dev/sda1", "/", 0},
      {"proc", "proc", "/proc", MNT_DONTBROWSE},
      {"vfat", "/dev/sda2", "/boot/efi", MNT_DONTBROWSE},
      {"autofs", "systemd-1", "/media/auto", MNT_AUTOMOUNTED},
      {"ext4", "/dev/sdb1", "/media/auto", MNT_AUTOMOUNTED},
      {"vfat", "/dev/sdc1", "/run/media/me/My Stick", 0},
      {"nfs4", "server:/export", "/mnt/share", 0},
      {"tmpfs", "tmpfs", "/run/user/1000", MNT_DONTBROWSE},
  };
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    EXPECT_EQ(mounts[i].fsTypeName, expected[i].type) << i;
    EXPECT_EQ(mounts[i].mountedFrom, expected[i].from) << i;
    EXPECT_EQ(mounts[i].mountOnName, expected[i].on) << i;
    EXPECT_EQ(mounts[i].flags, expected[i].flags) << i;
  }
}

TEST(Mounts, BrokenLinesAreSkippedAndMissingTableIsEmpty) {
  FixtureRoot fixture;
  // No mountinfo file at all: the read text is empty, so the list is empty.
  EXPECT_TRUE(getMountedFileSystems().empty());
  // The first line is not entry-like and is skipped before parsing, the second lacks the '-'
  // separator and is dropped through the error callback, and only /x remains.
  fixture.mountTable("garbage\n21 1 8:1 / / rw no-separator ext4\n21 1 8:1 / /x rw - ext4 /dev/x rw\n");
  const auto mounts = getMountedFileSystems();
  ASSERT_EQ(mounts.size(), 1u);
  EXPECT_EQ(mounts[0].mountOnName, "/x");
}

TEST(Mounts, VolumesWithLabelsAndUuids) {
  FixtureRoot fixture;
  fixture.mountTable(kTable);
  // sda1 has a UUID link but no label; sdc1's label uses udev's \x20 escape.
  fixture.device("sda1", "", "0b5e6f1c-1111-4c5a-9a7e-2f3a4b5c6d7e");
  fixture.device("sdc1", "My\\x20Stick", "3A1F-09BC");
  const auto volumes = getMountedVolumes();
  ASSERT_EQ(volumes.size(), 8u);
  EXPECT_EQ(volumes[0].path, "/");
  EXPECT_EQ(volumes[0].name, "sda1") << "no label, no last path component: the device's name";
  EXPECT_EQ(volumes[0].uuid, "0b5e6f1c-1111-4c5a-9a7e-2f3a4b5c6d7e");
  EXPECT_EQ(volumes[5].path, "/run/media/me/My Stick");
  EXPECT_EQ(volumes[5].name, "My Stick") << "udev's \\x20 escape decoded";
  EXPECT_EQ(volumes[5].uuid, "3A1F-09BC");
  // The NFS share's name comes from its mount point's last component.
  EXPECT_EQ(volumes[6].name, "share");
  EXPECT_EQ(volumes[6].uuid, "") << "a network share has no UUID";
}

struct Recorder {
  std::vector<std::string> changes;
  bool offMain = false;  // a change told outside the main thread
  MountWatcher::Listener listener() {
    return [this](const MountWatcher::Change& c) {
      // Sticky: once any call runs off the main thread the flag stays set.
      offMain = offMain || !platform::foundation::isMainThread();
      changes.push_back((c.mounted ? "+" : "-") + c.mountPoint);
    };
  }
};

// Posts to the process's main queue and counts the tasks that have run there.
struct MainQueue {
  std::size_t ran = 0;
  MainQueue() { RunLoop::main().reset(); }
  ~MainQueue() { RunLoop::main().reset(); }
  MountWatcher::Post post() {
    return [this](MountWatcher::Task task) {
      using namespace platform::dispatch;
      dispatch_async(dispatch_get_main_queue(), [this, task = std::move(task)] {
        task();
        ++ran;
      });
    };
  }
  // One turn of the main run loop: runs what is posted, then returns. The count of tasks run.
  std::size_t turn() {
    const std::size_t before = ran;
    RunLoop::main().runMode(platform::foundation::kCFRunLoopDefaultMode, now(), false);
    return ran - before;
  }
};

TEST(MountWatcher, ChangesReachTheMainThread) {
  FixtureRoot fixture;
  fixture.mountTable(kTable);
  MainQueue queue;
  Recorder recorder;
  MountWatcher watcher(queue.post(), recorder.listener());
  ASSERT_TRUE(watcher.start());

  fixture.mountTable(std::string(kTable) +
                     "29 21 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n"
                     "30 21 8:49 / /media/usb rw - vfat /dev/sdd1 rw\n");
  // check runs on another thread and is joined before the assertions, so any delivery has to come
  // from the main run loop.
  std::thread([&watcher] { watcher.check(); }).join();
  EXPECT_TRUE(recorder.changes.empty()) << "delivered on the main thread, not inside check";
  // Two mounts were appended to the table, one task each.
  EXPECT_EQ(queue.turn(), 2u);
  EXPECT_EQ(recorder.changes, (std::vector<std::string>{"+/media/cdrom", "+/media/usb"}));
  EXPECT_FALSE(recorder.offMain) << "checked on another thread, told on the main thread";

  recorder.changes.clear();
  // cdrom is gone and /media/usb now appears twice where it was known once, so one unmount and one
  // further mount are reported.
  fixture.mountTable(std::string(kTable) + "30 21 8:49 / /media/usb rw - vfat /dev/sdd1 rw\n"
                                           "31 30 8:50 / /media/usb rw - ext4 /dev/sde1 rw\n");
  watcher.check();
  queue.turn();
  EXPECT_EQ(recorder.changes, (std::vector<std::string>{"-/media/cdrom", "+/media/usb"}))
      << "a second mount on the same point counts";

  recorder.changes.clear();
  fixture.mountTable(std::string(kTable));
  watcher.check();
  // The two unmounts of /media/usb are posted before stop; their tasks still run on the turn but
  // find the delivery inactive.
  watcher.stop();
  EXPECT_EQ(queue.turn(), 2u);
  EXPECT_TRUE(recorder.changes.empty()) << "nothing is delivered after stop";
}

TEST(MountWatcher, ThePostFunctionCarriesTheChanges) {
  FixtureRoot fixture;
  fixture.mountTable(kTable);
  MainQueue queue;
  std::vector<MountWatcher::Task> carried;
  Recorder recorder;
  // The post function stores the tasks instead of queueing them, so the main queue never sees
  // them.
  MountWatcher watcher([&carried](MountWatcher::Task t) { carried.push_back(std::move(t)); },
                       recorder.listener());
  ASSERT_TRUE(watcher.start());
  fixture.mountTable("21 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
  watcher.check();
  EXPECT_EQ(queue.turn(), 0u);
  EXPECT_TRUE(recorder.changes.empty()) << "only the post function reaches the main thread";
  // Seven of kTable's eight mounts are gone; / remains known once and is present once.
  ASSERT_EQ(carried.size(), 7u);
  for (auto& task : carried) task();
  // Unmounts follow the known map's sorted key order, so /boot/efi comes right after the unchanged
  // /.
  EXPECT_EQ(recorder.changes.front(), "-/boot/efi");
}

TEST(MountWatcher, StartFailsWithoutATable) {
  FixtureRoot fixture;
  MainQueue queue;
  Recorder recorder;
  MountWatcher watcher(queue.post(), recorder.listener());
  // The fixture has no mountinfo file, so the open in start fails.
  EXPECT_FALSE(watcher.start());
}

TEST(MountWatcher, WatchesTheRealTable) {
  // Nothing changes here; the thread starts, waits on the kernel's table and stops.
  MainQueue queue;
  Recorder recorder;
  MountWatcher watcher(queue.post(), recorder.listener());
  ASSERT_TRUE(watcher.start());
  // A second start while the thread runs returns true without starting another one.
  EXPECT_TRUE(watcher.start());
  watcher.stop();
  queue.turn();
  EXPECT_TRUE(recorder.changes.empty());
}

// A real mount and unmount on the machine reach the listener through libmount's monitor. Needs
// the right to mount (root with CAP_SYS_ADMIN); skipped without it.
TEST(MountWatcher, AMountOnTheMachineReachesTheListener) {
  // Canonical, because the kernel's table names the mount point by its resolved path and the
  // expected change strings must match it exactly.
  const fs::path point = fs::canonical(fs::temp_directory_path()) / ("zv-mount-" + std::to_string(getpid()));
  fs::create_directories(point);
  MainQueue queue;
  Recorder recorder;
  MountWatcher watcher(queue.post(), recorder.listener());
  ASSERT_TRUE(watcher.start());
  // Runs the main run loop until the change has arrived; bounded, the kernel tells at once.
  auto arrives = [&](const std::string& change) {
    const auto limit = now() + std::chrono::seconds(10);
    // Each pass runs the main loop with the same 10 s deadline; only a TimedOut result ends the
    // wait without the change.
    while (std::find(recorder.changes.begin(), recorder.changes.end(), change) == recorder.changes.end())
      if (RunLoop::main().runMode(platform::foundation::kCFRunLoopDefaultMode, limit, true) == RunLoop::Result::TimedOut)
        return false;
    return true;
  };
  // A failed mount skips the test, after removing the directory made for it.
  if (::mount("zv-test", point.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0) {
    fs::remove(point);
    GTEST_SKIP() << "mounting is not permitted here";
  }
  EXPECT_TRUE(arrives("+" + point.string()));
  ::umount(point.c_str());
  EXPECT_TRUE(arrives("-" + point.string()));
  watcher.stop();
  fs::remove(point);
  // Both changes were found on the watch thread and were still told on the main thread.
  EXPECT_FALSE(recorder.offMain);
}

}  // namespace
