/*
 * Tests the volume manager and device notification end to end against a temporary system root.
 * FixtureRoot builds a tree with a home folder, a mount table, device links and block-device
 * media, then points HOME and the platform's system root at it. Services starts and stops both
 * services around a test. postNotice posts a workspace notice the way the system does, and
 * recording listeners log each call as a string so order and filtering can be compared exactly.
 */
#include "gp/volumes/VolumeManager.h"
#include "gp/volumes/VolumeManagerTestAccess.h"
#include "platform/darwin/system/Sysctl.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::objc::selector;
using platform::objc::send;

namespace ZV::GP {

namespace {

using Access = VolumeManagerTestAccess;

// A fixture tree for "/" with a home folder, a mount table, /dev/disk links and sysfs media.
struct FixtureRoot {
  // The process id in the name keeps concurrent test processes from sharing a tree.
  fs::path root = fs::temp_directory_path() / ("zv-volumes-" + std::to_string(getpid()));
  std::string savedHome;
  FixtureRoot() {
    // Clears anything left by an earlier run with the same process id before rebuilding.
    fs::remove_all(root);
    for (const char* dir : {"proc/self", "dev/disk/by-label", "dev/disk/by-uuid", "home/alice", "sys/class/block"})
      fs::create_directories(root / dir);
    // HOME is saved and redirected so the home-folder entry is named alice. An unset HOME is
    // restored by unsetting it again.
    if (const char* home = std::getenv("HOME")) savedHome = home;
    setenv("HOME", (root / "home/alice").c_str(), 1);
    // From here on, mount and device lookups read this tree; the destructor resets the root to
    // "/".
    platform::darwin::setSystemRoot(root);
  }
  ~FixtureRoot() {
    platform::darwin::setSystemRoot("/");
    if (savedHome.empty())
      unsetenv("HOME");
    else
      setenv("HOME", savedHome.c_str(), 1);
    fs::remove_all(root);
  }
  void mountTable(const std::string& text) { std::ofstream(root / "proc/self/mountinfo") << text; }
  void device(const std::string& name, const std::string& label, const std::string& uuid) {
    std::ofstream(root / "dev" / name) << "";
    // Links are relative: "../../sda1" from dev/disk/by-label resolves to dev/sda1. An empty label
    // or UUID makes no link.
    if (!label.empty()) fs::create_symlink("../../" + name, root / "dev/disk/by-label" / label);
    if (!uuid.empty()) fs::create_symlink("../../" + name, root / "dev/disk/by-uuid" / uuid);
  }
  void opticalDrive(const std::string& name) {
    fs::create_directories(root / "sys/devices" / name / "device");
    // With this media entry, sr1's hfsplus mount is expected as an optical disc (kind 2) rather
    // than a local disk.
    std::ofstream(root / "sys/devices" / name / "device/type") << "5\n";
    fs::create_symlink("../../devices/" + name, root / "sys/class/block" / name);
  }
};

// In the scans below only the "/" entry of this table ends up listed, as System. Among the others,
// devtmpfs, autofs and tmpfs are skipped types, and /Network/share is skipped by its prefix.
const char* kBaseTable =
    "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
    "22 21 0:5 / /dev rw - devtmpfs devtmpfs rw\n"
    "23 21 8:2 / /boot rw - ext4 /dev/sda2 rw\n"
    "24 21 0:40 / /media/auto rw - autofs systemd-1 rw\n"
    "25 24 8:17 / /media/auto rw - ext4 /dev/sdb1 rw\n"
    "26 21 8:33 / /Network/share rw - ext4 /dev/sdc1 rw\n"
    "27 21 0:50 / /mnt/nfs rw - nfs4 server:/export rw\n"
    "28 21 0:51 / /mnt/scratch rw - tmpfs tmpfs rw\n";

void populate(FixtureRoot& f) {
  f.device("sda1", "System", "11111111-aaaa-4bbb-8ccc-000000000001");
  f.device("sda2", "Boot", "11111111-aaaa-4bbb-8ccc-000000000002");
  f.device("sdb1", "Auto", "11111111-aaaa-4bbb-8ccc-000000000003");
  f.device("sdc1", "Net", "11111111-aaaa-4bbb-8ccc-000000000004");
  // sdd1 and sde1 get a UUID link but no label link.
  f.device("sdd1", "", "22222222-aaaa-4bbb-8ccc-000000000001");
  f.device("sde1", "", "22222222-aaaa-4bbb-8ccc-000000000002");
  f.device("sr0", "DATA_DISC", "2024-01-01-00-00-00-00");
  f.device("sr1", "MAC_DISC", "33333333-aaaa-4bbb-8ccc-000000000001");
  f.opticalDrive("sr1");
  f.mountTable(kBaseTable);
}

struct Expected {
  std::string name;
  std::string identifier;
  std::uint32_t kind;
};

void expectVolumes(const std::vector<Expected>& expected) {
  const auto volumes = Access::volumes();
  // ASSERT stops the check on a size mismatch before the loop could index past the shorter vector.
  ASSERT_EQ(volumes.size(), expected.size());
  for (std::size_t i = 0; i < volumes.size(); ++i) {
    EXPECT_EQ(volumes[i].name, expected[i].name) << i;
    EXPECT_EQ(volumes[i].identifier, expected[i].identifier) << i;
    EXPECT_EQ(volumes[i].kind, expected[i].kind) << i;
  }
}

// Both services started for a test, stopped afterwards.
struct Services {
  Services() {
    EXPECT_TRUE(DeviceNotification::init());
    EXPECT_TRUE(VolumeManager::init());
  }
  ~Services() {
    // Stopped in reverse order of starting: VolumeManager::deInit only removes its helper while
    // DeviceNotification is still initialised.
    VolumeManager::deInit();
    DeviceNotification::deInit();
    // A turn of the main run loop: what the mount watch posted before it stopped runs, and does
    // nothing.
    platform::foundation::RunLoop::main().runMode(platform::foundation::kCFRunLoopDefaultMode,
                                                  platform::darwin::now(), false);
  }
};

// The workspace's notice of a mount or unmount, as the system posts it.
void postNotice(bool mounted, const std::string& path) {
  id workspace = send<id>(platform::objc::getClass("NSWorkspace"), selector("sharedWorkspace"));
  id center = send<id>(workspace, selector("notificationCenter"));
  // The user info carries only NSDevicePath, the one key relay reads.
  const platform::objc::UserInfo info{{"NSDevicePath", path}};
  // The shared workspace is the object, matching the observer's subscription. The log checks that
  // follow each call rely on delivery before this returns.
  send(center, selector("postNotificationName:object:userInfo:"),
       mounted ? "NSWorkspaceDidMountNotification" : "NSWorkspaceDidUnmountNotification", workspace, &info);
}

struct RecordingListener : VolumeChangeListener {
  std::string tag;
  std::vector<std::string>* log;
  RecordingListener(std::string t, std::vector<std::string>* l) : tag(std::move(t)), log(l) {}
  void onVolumeChange(eVolumeChange change, const VolumeInfo& info) override {
    // Each entry reads tag, "+" or "-", then name/identifier/kind, for example
    // "name+Untitled/22222222-aaaa-4bbb-8ccc-000000000001/1".
    log->push_back(tag + (change == eVolumeMounted ? "+" : "-") + info.name + "/" + info.identifier + "/" +
                   std::to_string(info.kind));
  }
};

TEST(VolumeManager, ScanListsHomeThenBrowsableVolumes) {
  FixtureRoot fixture;
  populate(fixture);
  // iso9660 on sr0 gives kind 2 directly. hfsplus on sr1 is a local type that becomes optical
  // through the drive's media entry.
  fixture.mountTable(std::string(kBaseTable) +
                     "29 21 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n"
                     "30 21 11:1 / /media/mac ro - hfsplus /dev/sr1 ro\n");
  Services services;
  // Home comes first with kind 64, then the volumes in mount-table order.
  expectVolumes({{"alice", VolumeManager::kHomeFolderIdentifier, 64},
                 {"System", "11111111-aaaa-4bbb-8ccc-000000000001", 1},
                 {"DATA_DISC", "2024-01-01-00-00-00-00", 2},
                 {"MAC_DISC", "33333333-aaaa-4bbb-8ccc-000000000001", 2}});
}

TEST(VolumeManager, NoHomeFolderNoEntry) {
  FixtureRoot fixture;
  populate(fixture);
  // Without the directory the exists test fails, so no home entry is added and only System
  // remains.
  fs::remove_all(fixture.root / "home/alice");
  Services services;
  expectVolumes({{"System", "11111111-aaaa-4bbb-8ccc-000000000001", 1}});
}

TEST(VolumeManager, MountAndUnmountNotices) {
  FixtureRoot fixture;
  populate(fixture);
  Services services;
  std::vector<std::string> log;
  RecordingListener all("all", &log), byName("name", &log), other("other", &log);
  // Entries are walked latest first: other, then byName, then all. other's identifier filter
  // matches no volume here.
  Access::addListener("", "", &all);
  Access::addListener("Untitled", "", &byName);
  Access::addListener("", "no-such-uuid", &other);

  // Two volumes of the same name (no labels: named after their mount points).
  fixture.mountTable(std::string(kBaseTable) + "31 21 8:49 / /media/a/Untitled rw - vfat /dev/sdd1 rw\n");
  // The mount notice triggers a rescan that lists the new volume; its kind 1 comes from vfat being
  // a local type.
  postNotice(true, "/media/a/Untitled");
  fixture.device("sdf1", "", "22222222-aaaa-4bbb-8ccc-000000000003");
  fixture.mountTable(std::string(kBaseTable) + "31 21 8:49 / /media/a/Untitled rw - vfat /dev/sdd1 rw\n" +
                     "32 21 8:81 / /media/b/Untitled rw - vfat /dev/sdf1 rw\n");
  postNotice(true, "/media/b/Untitled");
  // other is skipped by its filter; byName, added later than all, is told first on each notice.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "name+Untitled/22222222-aaaa-4bbb-8ccc-000000000001/1",
                     "all+Untitled/22222222-aaaa-4bbb-8ccc-000000000001/1",
                     "name+Untitled/22222222-aaaa-4bbb-8ccc-000000000003/1",
                     "all+Untitled/22222222-aaaa-4bbb-8ccc-000000000003/1"}))
      << "latest listener entry first, filters applied";
  // home, System and both Untitled volumes.
  ASSERT_EQ(Access::volumes().size(), 4u);

  // The second one goes: its entry, not the first of that name, leaves the list.
  log.clear();
  fixture.mountTable(std::string(kBaseTable) + "31 21 8:49 / /media/a/Untitled rw - vfat /dev/sdd1 rw\n");
  // The path no longer resolves, so the helper finds the listed entry by its path. The …003 entry
  // is erased, not the …001 one with the same name.
  postNotice(false, "/media/b/Untitled");
  EXPECT_EQ(log, (std::vector<std::string>{"name-Untitled/22222222-aaaa-4bbb-8ccc-000000000003/1",
                                           "all-Untitled/22222222-aaaa-4bbb-8ccc-000000000003/1"}));
  expectVolumes({{"alice", VolumeManager::kHomeFolderIdentifier, 64},
                 {"System", "11111111-aaaa-4bbb-8ccc-000000000001", 1},
                 {"Untitled", "22222222-aaaa-4bbb-8ccc-000000000001", 1}});

  // Dropped: a mount without a UUID, an unmount of a path still mounted, an unknown unmount.
  log.clear();
  fixture.mountTable(std::string(kBaseTable) + "31 21 8:49 / /media/a/Untitled rw - vfat /dev/sdd1 rw\n" +
                     "33 21 8:65 / /media/nouuid rw - vfat /dev/sdg1 rw\n");
  // sdg1 has no device file or UUID link, so lookupVolume fails and the notice is dropped before
  // any rescan.
  postNotice(true, "/media/nouuid");
  // Still in the mount table, so lookupVolume succeeds and the unmount is dropped.
  postNotice(false, "/media/a/Untitled");
  // Neither mounted nor listed, so both lookups fail.
  postNotice(false, "/media/never");
  EXPECT_TRUE(log.empty());
}

TEST(VolumeManager, NoticesWhileStoppedAreIgnored) {
  FixtureRoot fixture;
  populate(fixture);
  EXPECT_TRUE(DeviceNotification::init());
  // VolumeManager::init was never called, so s_bInit is false and this returns before touching the
  // list.
  VolumeManager::onVolumeChange(eVolumeMounted, VolumeInfo{"System", "x", 0});
  // The helper is not registered, so this device notice reaches no volume code and the list stays
  // empty.
  postNotice(true, "/");
  EXPECT_TRUE(Access::volumes().empty());
  DeviceNotification::deInit();
}

// Device listeners that change the listener list while they are told.
struct ChangingListener : DeviceNotificationListener {
  std::string tag;
  std::vector<std::string>* log;
  DeviceNotificationListener* toRemove = nullptr;
  DeviceNotificationListener* toAdd = nullptr;
  ChangingListener(std::string t, std::vector<std::string>* l) : tag(std::move(t)), log(l) {}
  void onVolumeChanged(eState state, const std::string& path) override {
    log->push_back(tag + (state == eMounted ? "+" : "-") + path);
    // std::exchange clears each pointer, so a listener changes the list only on the first notice
    // it receives.
    if (toRemove) DeviceNotification::removeListener(std::exchange(toRemove, nullptr));
    if (toAdd) DeviceNotification::addListener(std::exchange(toAdd, nullptr));
  }
};

TEST(DeviceNotification, ListenersMayChangeTheListWhileTold) {
  std::vector<std::string> log;
  ChangingListener a("a", &log), b("b", &log), c("c", &log);
  a.toRemove = &b;
  a.toAdd = &c;
  ASSERT_TRUE(DeviceNotification::init());
  DeviceNotification::addListener(&a);
  DeviceNotification::addListener(&b);
  // The snapshot is a, b. a removes b and adds c; b is then skipped as no longer listed, and c is
  // not in the snapshot.
  postNotice(true, "/media/x");
  EXPECT_EQ(log, (std::vector<std::string>{"a+/media/x"})) << "b removed, c only from the next notice";
  log.clear();
  // The list is now a, c, and both are told in that order.
  postNotice(false, "/media/x");
  EXPECT_EQ(log, (std::vector<std::string>{"a-/media/x", "c-/media/x"}));
  DeviceNotification::removeListener(&a);
  DeviceNotification::removeListener(&c);
  DeviceNotification::deInit();
}

TEST(DeviceNotification, NothingRegisteredBeforeInitAndOneObserver) {
  std::vector<std::string> log;
  ChangingListener early("early", &log);
  // Ignored: addListener returns at once while the service is not started.
  DeviceNotification::addListener(&early);
  ASSERT_TRUE(DeviceNotification::init());
  const id observer = ZVDeviceNotificationListener::s_pNSListener;
  ASSERT_NE(observer, nil);
  // The second init returns true early without creating another observer.
  EXPECT_TRUE(DeviceNotification::init());
  EXPECT_EQ(ZVDeviceNotificationListener::s_pNSListener, observer) << "no second observer";
  postNotice(true, "/media/x");
  EXPECT_TRUE(log.empty()) << "added before init: not registered";
  DeviceNotification::deInit();
  // deInit released the observer and cleared the pointer, so the next notice reaches nobody.
  EXPECT_EQ(ZVDeviceNotificationListener::s_pNSListener, nil);
  postNotice(true, "/media/x");
  EXPECT_TRUE(log.empty());
}

TEST(DeviceNotification, ObserverClassName) {
  ASSERT_NE(ZVDeviceNotificationListener::theClass, nullptr);
  EXPECT_STREQ(class_getName(ZVDeviceNotificationListener::theClass), "ComZavelCocoaDeviceNotificationListener");
}

}  // namespace
}  // namespace ZV::GP
