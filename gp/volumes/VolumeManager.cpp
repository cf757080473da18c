/*
 * Keeps the list of browsable volumes and passes volume changes to filtered listener entries. init
 * builds the list and hooks the helper into DeviceNotification. The helper turns each device
 * notice into onVolumeChange, which updates the list under volumeInfoMutex, releases that lock,
 * and then tells the entries under listenersMutex. The info and path vectors always change
 * together, so index i describes the same volume in both.
 */
#include "gp/volumes/VolumeManager.h"

namespace ZV::GP {

bool VolumeManager::s_bInit = false;
std::vector<VolumeInfo> VolumeManager::s_collVolumeInfos;
std::vector<std::string> VolumeManager::s_collVolumePaths;
std::vector<VolumeManager::ListenerEntry> VolumeManager::s_collListeners;
std::recursive_mutex VolumeManager::volumeInfoMutex;
std::recursive_mutex VolumeManager::listenersMutex;
DeviceNotificationHelper VolumeManager::s_aDeviceNotificationHelper;

bool VolumeManager::init() {
  s_bInit = true;
  {
    std::lock_guard lock(volumeInfoMutex);
    rescanInternal();
  }
  // If DeviceNotification is not started, addListener ignores the helper and notices never update
  // the list, yet init still returns true.
  DeviceNotification::addListener(&s_aDeviceNotificationHelper);
  return true;
}

void VolumeManager::deInit() {
  if (!s_bInit) return;
  // removeListener is only called while the device service is started, so stop the volume manager
  // before DeviceNotification.
  if (DeviceNotification::isInitialized()) DeviceNotification::removeListener(&s_aDeviceNotificationHelper);
  {
    std::lock_guard lock(volumeInfoMutex);
    s_collVolumeInfos.clear();
    s_collVolumePaths.clear();
  }
  {
    std::lock_guard lock(listenersMutex);
    s_collListeners.clear();
  }
  s_bInit = false;
}

bool VolumeManager::findListedByPath(const std::string& path, VolumeInfo& info) {
  std::lock_guard lock(volumeInfoMutex);
  for (std::size_t i = 0; i < s_collVolumePaths.size(); ++i) {
    if (s_collVolumePaths[i] == path) {
      info = s_collVolumeInfos[i];
      return true;
    }
  }
  return false;
}

void VolumeManager::onVolumeChange(eVolumeChange change, const VolumeInfo& info) {
  if (!s_bInit) return;
  // Works on a copy so the kind from the list can be filled in; the caller's info is left as it
  // is.
  VolumeInfo copy = info;
  {
    std::lock_guard lock(volumeInfoMutex);
    // A mount rescans the whole table first, so the new volume is already listed and the loop
    // copies its kind. An unmount does no rescan and erases the match instead.
    if (change == eVolumeMounted) rescanInternal();
    // Name and identifier together: two volumes may share a name ("Untitled"), never a UUID.
    for (std::size_t i = 0; i < s_collVolumeInfos.size(); ++i) {
      const VolumeInfo& entry = s_collVolumeInfos[i];
      if (entry.name != copy.name || entry.identifier != copy.identifier) continue;
      copy.kind = entry.kind;
      if (change == eVolumeUnmounted) {
        // Both vectors lose the same index, which keeps them parallel. For example, with home,
        // System, Untitled (…001) and Untitled (…003), an unmount of …003 erases index 3 only.
        s_collVolumeInfos.erase(s_collVolumeInfos.begin() + static_cast<std::ptrdiff_t>(i));
        s_collVolumePaths.erase(s_collVolumePaths.begin() + static_cast<std::ptrdiff_t>(i));
      }
      break;
    }
  }
  std::lock_guard lock(listenersMutex);
  // A listener may change the entries while it is told: walk a copy, latest first.
  const std::vector<ListenerEntry> entries = s_collListeners;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    // An empty filter matches everything. An entry filtered on "Untitled" is skipped for a notice
    // about "System" but told about both Untitled volumes.
    if (!it->nameFilter.empty() && it->nameFilter != copy.name) continue;
    if (!it->identifierFilter.empty() && it->identifierFilter != copy.identifier) continue;
    it->listener->onVolumeChange(change, copy);
  }
}

void DeviceNotificationHelper::onVolumeChanged(eState state, const std::string& devicePath) {
  VolumeInfo info;
  if (state == eMounted) {
    if (DETAIL::lookupVolume(devicePath, info.name, info.identifier))
      VolumeManager::onVolumeChange(eVolumeMounted, info);
    return;
  }
  // The former mount point no longer names a volume; the list remembers which one it held.
  std::string name, identifier;
  // The unmount is accepted only when the path no longer resolves to a volume and was listed. A
  // path still mounted, or one never listed, produces nothing.
  if (!DETAIL::lookupVolume(devicePath, name, identifier) && VolumeManager::findListedByPath(devicePath, info))
    VolumeManager::onVolumeChange(eVolumeUnmounted, VolumeInfo{info.name, info.identifier, 0});
}

}  // namespace ZV::GP
