#pragma once
// Test access to the volume manager's list and listener entries, which the program neither reads
// nor adds to.
#include "gp/volumes/VolumeManager.h"

namespace ZV::GP {

struct VolumeManagerTestAccess {
  static std::vector<VolumeInfo> volumes() {
    std::lock_guard lock(VolumeManager::volumeInfoMutex);
    return VolumeManager::s_collVolumeInfos;
  }
  static void addListener(std::string name, std::string identifier, VolumeChangeListener* listener) {
    std::lock_guard lock(VolumeManager::listenersMutex);
    VolumeManager::s_collListeners.push_back({std::move(name), std::move(identifier), listener});
  }
};

}  // namespace ZV::GP
