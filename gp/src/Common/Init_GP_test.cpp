/*
 * Runs Lib::init and deInit against the real services and checks the static state each one leaves
 * behind: flags, tables, the application's identity and the trace filter. Besides a plain stop and
 * restart, it covers a mount notice delivered under a temporary system root, a start without
 * device notifications, a service that fails to start, and the assertion on a second init.
 */
#include "gp/src/Common/Init_GP.h"

#include "gp/app/Application.h"
#include "gp/diagnostics/Assertion.h"
#include "gp/diagnostics/DebugTrace.h"
#include "gp/filetypes/FileTypeManager.h"
#include "gp/system/SystemInfo.h"
#include "gp/volumes/VolumeManager.h"
#include "gp/volumes/VolumeManagerTestAccess.h"
#include "platform/darwin/system/Sysctl.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace ZV::GP {

namespace {

void expectStarted() {
  EXPECT_TRUE(Lib::s_bInitialized);
  EXPECT_EQ(SystemInfo::s_eOSType, 4u);
  EXPECT_NE(FileTypeManager::s_stdTypes[0], nullptr);
  EXPECT_TRUE(DeviceNotification::isInitialized());
  EXPECT_TRUE(VolumeManager::isInitialized());
  EXPECT_FALSE(Assertion::s_bSilent);
}

void expectStopped() {
  EXPECT_FALSE(Lib::s_bInitialized);
  EXPECT_EQ(FileTypeManager::s_stdTypes[0], nullptr);
  EXPECT_FALSE(DeviceNotification::isInitialized());
  EXPECT_FALSE(VolumeManager::isInitialized());
  EXPECT_TRUE(Assertion::s_bSilent);
  EXPECT_TRUE(DebugTrace::s_setDebugTraceGroups.empty());
}

TEST(Lib, StartStopStart) {
  // Both are zeroed and seeded first, so the checks prove that this init set the type and that
  // deInit emptied the trace groups.
  SystemInfo::s_eOSType = 0;
  DebugTrace::s_setDebugTraceGroups.insert("+Volumes");
  ASSERT_TRUE(Lib::init(FileTypeMacMagic("VQ7P"), "VIREO PILOTA Q7 UPDATER"));
  expectStarted();
  EXPECT_EQ(Application::s_appSignature, FileTypeMacMagic("VQ7P"));
  EXPECT_STREQ(Application::s_pAppName, "VIREO PILOTA Q7 UPDATER");

  Lib::deInit();
  expectStopped();

  ASSERT_TRUE(Lib::init(FileTypeMacMagic("ABCD"), nullptr));
  expectStarted();
  EXPECT_EQ(Application::s_appSignature, FileTypeMacMagic("ABCD"));
  EXPECT_STREQ(Application::s_pAppName, "VIREO PILOTA Q7 UPDATER") << "a null name keeps the name";
  Lib::deInit();
  platform::foundation::RunLoop::main().runMode(platform::foundation::kCFRunLoopDefaultMode,
                                                platform::darwin::now(), false);
}

struct MountNoticeRecorder : VolumeChangeListener {
  std::vector<std::string> names;
  void onVolumeChange(eVolumeChange, const VolumeInfo& info) override { names.push_back(info.name); }
};

TEST(Lib, VolumeManagerHearsMountNoticesAfterStart) {
  // Device notifications start before the volume manager, whose listener they then carry.
  namespace fs = std::filesystem;
  // A separate root for each process, removed first in case an earlier run left it behind.
  const fs::path root = fs::temp_directory_path() / ("zv-lib-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "proc/self");
  fs::create_directories(root / "dev/disk/by-uuid");
  std::ofstream(root / "dev/sdx1") << "";
  // Resolved from dev/disk/by-uuid, ../../sdx1 points to dev/sdx1, the device named in the mount
  // line.
  fs::create_symlink("../../sdx1", root / "dev/disk/by-uuid/5555-AAAA");
  platform::darwin::setSystemRoot(root);

  ASSERT_TRUE(Lib::init(FileTypeMacMagic("VQ7P"), nullptr));
  MountNoticeRecorder recorder;
  VolumeManagerTestAccess::addListener("", "", &recorder);
  // The mount is written only after init, so the recorder can learn of it only through the notice
  // posted next.
  std::ofstream(root / "proc/self/mountinfo") << "40 1 8:1 / /media/stick rw - vfat /dev/sdx1 rw\n";
  id workspace = platform::objc::send<id>(platform::objc::getClass("NSWorkspace"),
                                          platform::objc::selector("sharedWorkspace"));
  const platform::objc::UserInfo info{{"NSDevicePath", "/media/stick"}};
  platform::objc::send(platform::objc::send<id>(workspace, platform::objc::selector("notificationCenter")),
                       platform::objc::selector("postNotificationName:object:userInfo:"),
                       "NSWorkspaceDidMountNotification", workspace, &info);
  // Stops the services and cleans up the root before the names are checked.
  Lib::deInit();
  platform::darwin::setSystemRoot("/");
  fs::remove_all(root);
  // Exactly one notice is expected, for the volume mounted at /media/stick.
  EXPECT_EQ(recorder.names, std::vector<std::string>{"stick"});
}

TEST(Lib, WithoutDeviceNotifications) {
  // The switch is static, so it is set back after deInit and later tests start notifications
  // again.
  Lib::s_bInitializeDeviceNotifications = false;
  ASSERT_TRUE(Lib::init(FileTypeMacMagic("VQ7P"), nullptr));
  EXPECT_FALSE(DeviceNotification::isInitialized());
  EXPECT_TRUE(VolumeManager::isInitialized());
  Lib::deInit();
  Lib::s_bInitializeDeviceNotifications = true;
  expectStopped();
}

TEST(Lib, FailingServiceStopsEveryService) {
  // Without its observer class the device notifications cannot start.
  objc_class* const observerClass = std::exchange(ZVDeviceNotificationListener::theClass, nullptr);
  const bool result = Lib::init(FileTypeMacMagic("VQ7P"), nullptr);
  ZVDeviceNotificationListener::theClass = observerClass;
  EXPECT_FALSE(result);
  // The services that started before the failure are stopped as well.
  expectStopped();

  ASSERT_TRUE(Lib::init(FileTypeMacMagic("VQ7P"), nullptr)) << "a later start works";
  expectStarted();
  Lib::deInit();
}

TEST(LibDeathTest, SecondInitFailsTheAssertion) {
  // The threadsafe style runs the test binary again in the child instead of forking this process,
  // which has threads running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the mount watch runs a thread
  EXPECT_EXIT(
      {
        Lib::init(FileTypeMacMagic("VQ7P"), nullptr);
        Lib::init(FileTypeMacMagic("VQ7P"), nullptr);
      },
      testing::ExitedWithCode(1), "Error gp/src/Common/Init_GP:55\n");
  // Both inits ran only in the child process.
  EXPECT_FALSE(Lib::s_bInitialized) << "the parent process is untouched";
}

}  // namespace
}  // namespace ZV::GP
