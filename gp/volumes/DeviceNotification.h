#pragma once
// Relays the system's mount and unmount notices to registered listeners. The notices arrive on
// the main thread through an observer object of a class made at run time.
#include "gp/objc/ClassFactory.h"

#include <mutex>
#include <string>
#include <vector>

namespace ZV::GP {

class DeviceNotificationListener {
 public:
  enum eState { eMounted = 0, eUnmounted = 1 };

  virtual ~DeviceNotificationListener() = default;
  virtual void onDeviceChanged(eState state) {}
  virtual void onDeviceChangedDetail(eState state, const void* detail) {}
  virtual void onVolumeChanged(eState state, const std::string& devicePath) = 0;
};

// All static; main thread, except that the listener list is guarded by its recursive mutex.
class DeviceNotification {
 public:
  // True when already started; otherwise creates the observer (initOS) and marks the service
  // started on success. False when the observer could not be made.
  static bool init();
  // When started: releases the observer and marks the service stopped. Listeners stay listed.
  static void deInit();
  static bool isInitialized() { return m_bInit; }

  // Appends the listener (not owned; it must stay alive while listed), only while started; no
  // duplicate test.
  static void addListener(DeviceNotificationListener* listener);
  // Removes every entry of the listener.
  static void removeListener(DeviceNotificationListener* listener);

  // Tells every listener, in registration order, under the mutex. A listener may add or remove
  // listeners meanwhile: one removed is not told any more, one added hears the next notice.
  static void onVolumeChanged(DeviceNotificationListener::eState state, const std::string& devicePath);

 private:
  static bool initOS();
  static void deInitOS();

  static bool m_bInit;
  static std::vector<DeviceNotificationListener*> m_collListeners;
  static std::recursive_mutex deviceNotificationListenerMutex;
};

// The run-time observer class "ComZavelCocoaDeviceNotificationListener" (superclass NSObject)
// and its one instance. Its init registers it with the workspace's notification centre for the
// mount and unmount notices, its dealloc removes it; each notice is passed to
// DeviceNotification::onVolumeChanged with the notice's "NSDevicePath".
class ZVDeviceNotificationListener {
 public:
  static objc_class* theClass;
  static id s_pNSListener;

 private:
  struct Factory {
    OBJC::ClassFactory factory{theClass};
    Factory();
  };
  static Factory s_theClassFactory;
};

}  // namespace ZV::GP
