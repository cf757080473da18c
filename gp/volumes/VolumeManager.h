#pragma once
// The mounted volumes a user would browse (local and optical disks, network shares, audio CDs
// and the home folder), kept current through a device-notification listener of its own.
#include "gp/volumes/DeviceNotification.h"
#include "platform/darwin/mounts/Mounts.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace ZV::GP {

struct VolumeInfo {
  enum eKind : std::uint32_t {
    eLocalDisk = 1,
    eOpticalDisc = 2,
    eNetworkVolume = 16,
    eAudioCD = 32,
    eHomeFolder = 64,
  };
  std::string name;        // the volume's name; the home folder: its last path component
  std::string identifier;  // the volume's UUID text; the home folder: a fixed text
  std::uint32_t kind = 0;
};

enum eVolumeChange { eVolumeMounted = 0, eVolumeUnmounted = 1 };

class VolumeChangeListener {
 public:
  virtual ~VolumeChangeListener() = default;
  virtual void onVolumeChange(eVolumeChange change, const VolumeInfo& info) = 0;
};

// The volume manager's own device listener.
class DeviceNotificationHelper : public DeviceNotificationListener {
 public:
  // A mount whose path is a mounted volume, and an unmount of a volume the manager lists, go to
  // VolumeManager::onVolumeChange; other notices are dropped.
  void onVolumeChanged(eState state, const std::string& devicePath) override;
};

// All static. volumeInfoMutex guards the list, listenersMutex the listener entries; never both.
class VolumeManager {
 public:
  static constexpr const char* kHomeFolderIdentifier = "4e231f2a-ffb3-4b62-a859-69efdedd66c1";

  struct ListenerEntry {
    std::string nameFilter;        // empty: every volume
    std::string identifierFilter;  // empty: every volume
    VolumeChangeListener* listener;  // not owned
  };

  // Marks the service started, builds the list and registers the helper with DeviceNotification;
  // true.
  static bool init();
  // When started: unregisters the helper, empties the list and the listener entries, marks the
  // service stopped.
  static void deInit();
  static bool isInitialized() { return s_bInit; }

  // Updates the list and tells the matching listener entries, latest first. Nothing while not
  // started.
  static void onVolumeChange(eVolumeChange change, const VolumeInfo& info);

  static DeviceNotificationHelper s_aDeviceNotificationHelper;

 private:
  friend class DeviceNotificationHelper;
  friend struct VolumeManagerTestAccess;

  // Rebuilds the list; the caller holds volumeInfoMutex.
  static void rescanInternal();
  // The listed volume mounted at the path, remembered from the last scan.
  static bool findListedByPath(const std::string& path, VolumeInfo& info);

  static bool s_bInit;
  static std::vector<VolumeInfo> s_collVolumeInfos;
  // The mount point of each listed volume (same order), to match an unmount notice, which
  // names only the former mount point.
  static std::vector<std::string> s_collVolumePaths;
  static std::vector<ListenerEntry> s_collListeners;
  static std::recursive_mutex volumeInfoMutex;
  static std::recursive_mutex listenersMutex;
};

namespace DETAIL {
// The mounted volume at the path: its name and UUID text; false when no volume is mounted there
// or it lacks a name or UUID.
bool lookupVolume(const std::string& path, std::string& name, std::string& identifier);
// The same among volumes already read.
bool findVolume(const std::vector<platform::darwin::MountedVolume>& volumes, const std::string& path,
                std::string& name, std::string& identifier);
}  // namespace DETAIL

}  // namespace ZV::GP
