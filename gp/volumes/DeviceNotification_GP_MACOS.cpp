// The run-time observer of the workspace's mount notices.
#include "gp/volumes/DeviceNotification.h"

#include "platform/dispatch/Dispatch.h"

#include <functional>
#include <utility>

namespace ZV::GP {

using platform::objc::selector;
using platform::objc::send;
using platform::objc::sendSuper;

objc_class* ZVDeviceNotificationListener::theClass = nullptr;
id ZVDeviceNotificationListener::s_pNSListener = nil;
// Constructing this object builds and registers the observer class during static initialisation,
// before any init can allocate an instance.
ZVDeviceNotificationListener::Factory ZVDeviceNotificationListener::s_theClassFactory;

namespace {

constexpr const char* kDidMount = "NSWorkspaceDidMountNotification";
constexpr const char* kDidUnmount = "NSWorkspaceDidUnmountNotification";

id workspace() { return send<id>(platform::objc::getClass("NSWorkspace"), selector("sharedWorkspace")); }

id workspaceCenter() { return send<id>(workspace(), selector("notificationCenter")); }

id listenerInit(id self, SEL cmd) {
  // Chains to the superclass init first; on nil the object subscribes to nothing.
  self = sendSuper<id>(ZVDeviceNotificationListener::theClass, self, cmd);
  if (self == nil) return nil;
  const SEL add = selector("addObserver:selector:name:object:");
  // The shared workspace is passed as the object, so only notices posted by it reach this
  // observer. Each notice name gets its own selector, and that selector fixes the state that is
  // relayed.
  send(workspaceCenter(), add, self, selector("onDeviceDidMount:"), kDidMount, workspace());
  send(workspaceCenter(), add, self, selector("onDeviceDidUnmount:"), kDidUnmount, workspace());
  return self;
}

void listenerDealloc(id self, SEL cmd) {
  // Removes every subscription before the superclass dealloc frees the object, so the centre keeps
  // no entry for a freed observer.
  send(workspaceCenter(), selector("removeObserver:"), self);
  sendSuper(ZVDeviceNotificationListener::theClass, self, cmd);
}

void relay(id notification, DeviceNotificationListener::eState state) {
  const platform::objc::UserInfo* info = platform::objc::notificationUserInfo(notification);
  // A notice without user info or without NSDevicePath is dropped, so listeners are only ever
  // called with a path.
  if (info == nullptr) return;
  const auto path = info->find("NSDevicePath");
  if (path == info->end()) return;
  DeviceNotification::onVolumeChanged(state, path->second);
}

void listenerDidMount(id, SEL, id notification) { relay(notification, DeviceNotificationListener::eMounted); }

void listenerDidUnmount(id, SEL, id notification) {
  relay(notification, DeviceNotificationListener::eUnmounted);
}

}  // namespace

ZVDeviceNotificationListener::Factory::Factory() {
  // When the class cannot be generated, no methods are added and nothing is registered.
  if (!factory.generateUniqueClass("ComZavelCocoaDeviceNotificationListener", "NSObject")) return;
  factory.addMethod(selector("init"), &listenerInit);
  factory.addMethod(selector("dealloc"), &listenerDealloc);
  factory.addMethod(selector("onDeviceDidMount:"), &listenerDidMount);
  factory.addMethod(selector("onDeviceDidUnmount:"), &listenerDidUnmount);
  factory.doRegister();
}

bool DeviceNotification::initOS() {
  // The workspace's watch of the mount table posts its notices through the main queue.
  platform::objc::setWorkspaceMainThreadPost([](std::function<void()> task) {
    platform::dispatch::dispatch_async(platform::dispatch::dispatch_get_main_queue(), std::move(task));
  });
  // alloc then init runs listenerInit, which subscribes to both notices. DeviceNotification::init
  // returns early while started, so only one observer exists at a time.
  ZVDeviceNotificationListener::s_pNSListener =
      send<id>(send<id>(ZVDeviceNotificationListener::theClass, selector("alloc")), selector("init"));
  // Without its class (not made at static initialisation) there is no observer and no notice.
  return ZVDeviceNotificationListener::s_pNSListener != nil;
}

void DeviceNotification::deInitOS() {
  // Once the observer is released, the pointer is reset to nil, which isInitialized-style checks
  // and the tests read afterwards.
  send(ZVDeviceNotificationListener::s_pNSListener, selector("release"));
  ZVDeviceNotificationListener::s_pNSListener = nil;
}

}  // namespace ZV::GP
