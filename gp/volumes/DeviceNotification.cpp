/*
 * Keeps a static list of device listeners and passes each volume notice on to them. init and
 * deInit bracket the platform observer through initOS and deInitOS. addListener only takes effect
 * between those two calls, while removeListener and onVolumeChanged work at any time; all three
 * share the recursive listener mutex.
 */
#include "gp/volumes/DeviceNotification.h"

#include <algorithm>

namespace ZV::GP {

bool DeviceNotification::m_bInit = false;
std::vector<DeviceNotificationListener*> DeviceNotification::m_collListeners;
std::recursive_mutex DeviceNotification::deviceNotificationListenerMutex;

bool DeviceNotification::init() {
  if (m_bInit) return true;
  const bool ok = initOS();
  // m_bInit is set only on success, so a failed init leaves the service stopped and a later init
  // tries initOS again.
  if (ok) m_bInit = true;
  return ok;
}

void DeviceNotification::deInit() {
  if (!m_bInit) return;
  deInitOS();
  m_bInit = false;
}

void DeviceNotification::addListener(DeviceNotificationListener* listener) {
  if (!m_bInit) return;
  std::lock_guard lock(deviceNotificationListenerMutex);
  m_collListeners.push_back(listener);
}

void DeviceNotification::removeListener(DeviceNotificationListener* listener) {
  std::lock_guard lock(deviceNotificationListenerMutex);
  std::erase(m_collListeners, listener);
}

void DeviceNotification::onVolumeChanged(DeviceNotificationListener::eState state,
                                         const std::string& devicePath) {
  // The mutex is recursive because a listener may call addListener or removeListener from inside
  // its callback, which re-locks on the same thread.
  std::lock_guard lock(deviceNotificationListenerMutex);
  // A listener may change the list while it is told: walk a copy, and skip whoever has left.
  const std::vector<DeviceNotificationListener*> snapshot = m_collListeners;
  for (DeviceNotificationListener* listener : snapshot) {
    if (std::find(m_collListeners.begin(), m_collListeners.end(), listener) == m_collListeners.end())
      continue;
    listener->onVolumeChanged(state, devicePath);
  }
}

}  // namespace ZV::GP
