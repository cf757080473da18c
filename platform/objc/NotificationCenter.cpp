// NSNotificationCenter, NSNotification and NSWorkspace of the base class set.
#include "platform/objc/Runtime.h"
#include "platform/objc/detail/BaseClasses.h"
#include "platform/darwin/mounts/MountWatcher.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace platform::objc {
namespace detail {
namespace {

// One observer's entry. The removed flag lets a post that is already walking its own copy of the
// list skip entries that removeObserver takes out while the post is running.
struct Registration {
  id observer;
  SEL sel;
  std::string name;  // empty: every name
  id object;         // nil: every sender
  bool removed = false;
};

// Shared entries, so that a post can walk a snapshot while observers come and go.
struct CenterState {
  // Kept in registration order, which is the order a post calls observers in. Entries are shared
  // so a post's copy and the live list point to the same flags.
  std::vector<std::shared_ptr<Registration>> registrations;
  // The workspace's centre only: the workspace, and the watch of the mount table that runs
  // while anyone observes mount notices there.
  id workspace = nil;
  // Non-null only while some observer wants mount notices. Resetting it ends the watch.
  std::unique_ptr<platform::darwin::MountWatcher> mountWatcher;
};

constexpr const char* kDidMount = "NSWorkspaceDidMountNotification";
constexpr const char* kDidUnmount = "NSWorkspaceDidUnmountNotification";

// The workspace's way to the main thread (setWorkspaceMainThreadPost).
MainThreadPost s_workspacePost;

Class s_centerClass = Nil;
Class s_notificationClass = Nil;
Class s_workspaceClass = Nil;

// Requires a centre set up by centerInit. Before that, "_impl" is still the zero left by alloc.
CenterState& state(id center) { return *ivar<CenterState*>(center, "_impl"); }

id centerInit(id self, SEL cmd) {
  self = sendSuper<id>(s_centerClass, self, cmd);
  // The state is created only after the superclass init succeeds. centerDealloc frees it before
  // calling the superclass dealloc, because the root dealloc disposes of the object and its
  // "_impl" with it.
  if (self != nil) ivar<CenterState*>(self, "_impl") = new CenterState;
  return self;
}

void centerDealloc(id self, SEL cmd) {
  delete ivar<CenterState*>(self, "_impl");
  sendSuper(s_centerClass, self, cmd);
}

id centerDefault(id, SEL) {
  // The static is initialised once, and this process-wide centre is never released.
  static id center = send<id>(send<id>(s_centerClass, selector("alloc")), selector("init"));
  return center;
}

// Called after every add and remove. The default centre has no workspace, so it returns at once.
// For example, if the workspace centre holds only an observer for the name "X", nothing is wanted
// and a running watch is dropped.
void updateMountWatch(id center) {
  CenterState& s = state(center);
  if (s.workspace == nil) return;
  const bool wanted = std::any_of(s.registrations.begin(), s.registrations.end(), [](const auto& reg) {
    return reg->name.empty() || reg->name == kDidMount || reg->name == kDidUnmount;
  });
  if (!wanted) {
    s.mountWatcher.reset();
    return;
  }
  // A running watch is kept as it is. Without a main-thread function nothing starts, but the next
  // addObserver tries again.
  if (s.mountWatcher || !s_workspacePost) return;
  const id workspace = s.workspace;
  s.mountWatcher = std::make_unique<platform::darwin::MountWatcher>(
      s_workspacePost, [center, workspace](const platform::darwin::MountWatcher::Change& change) {
        const UserInfo info{{"NSDevicePath", change.mountPoint}};
        send(center, selector("postNotificationName:object:userInfo:"),
             change.mounted ? kDidMount : kDidUnmount, workspace, &info);
      });
  s.mountWatcher->start();
}

void centerAddObserver(id self, SEL, id observer, SEL sel, const char* name, id object) {
  // A nil observer or a null selector is ignored without any registration.
  if (observer == nil || sel == nullptr) return;
  auto reg = std::make_shared<Registration>();
  reg->observer = observer;
  reg->sel = sel;
  // A null name is stored as empty, which matches every name.
  reg->name = name ? name : "";
  reg->object = object;
  state(self).registrations.push_back(std::move(reg));
  updateMountWatch(self);
}

void centerRemoveObserver(id self, SEL, id observer) {
  auto& regs = state(self).registrations;
  // Flagging before erasing matters because a post in progress still holds these entries through
  // its copy and checks the flag.
  for (auto& reg : regs)
    if (reg->observer == observer) reg->removed = true;
  std::erase_if(regs, [](const auto& reg) { return reg->removed; });
  updateMountWatch(self);
}

void centerPost(id self, SEL, const char* name, id object, const UserInfo* userInfo) {
  // The notification's "_name" points into this string, so it stays valid only until this function
  // returns.
  const std::string postedName = name ? name : "";
  id notification = send<id>(send<id>(s_notificationClass, selector("alloc")), selector("init"));
  ivar<const char*>(notification, "_name") = postedName.c_str();
  ivar<id>(notification, "_object") = object;
  ivar<const UserInfo*>(notification, "_userInfo") = userInfo;
  // Copies the pointers, so an observer added during the post is not reached by this post.
  const auto snapshot = state(self).registrations;
  for (const auto& reg : snapshot) {
    if (reg->removed) continue;
    // For example, an entry with name "A" and a nil object matches any post of "A". An entry with
    // an empty name and object obj matches every post from obj only.
    if (!reg->name.empty() && reg->name != postedName) continue;
    if (reg->object != nil && reg->object != object) continue;
    send(reg->observer, reg->sel, notification);
  }
  // alloc left no extra references, so this release sends dealloc.
  send(notification, selector("release"));
}

id workspaceShared(id, SEL) {
  // Runs once. It links the workspace to its own centre both ways: the centre's workspace field is
  // what allows the mount watch.
  static id workspace = [] {
    id ws = send<id>(send<id>(s_workspaceClass, selector("alloc")), selector("init"));
    id center = send<id>(send<id>(s_centerClass, selector("alloc")), selector("init"));
    state(center).workspace = ws;
    ivar<id>(ws, "_center") = center;
    return ws;
  }();
  return workspace;
}

id workspaceCenter(id self, SEL) { return ivar<id>(self, "_center"); }

template <class F>
void addClassMethod(Class cls, const char* name, F* implementation) {
  // Class methods live on the metaclass.
  addMethod(object_getClass(reinterpret_cast<id>(cls)), selector(name), implementation);
}

}  // namespace

// Instance variables must be added before each objc_registerClassPair, since libobjc refuses them
// after registration.
void registerNotificationClasses(Class root) {
  s_centerClass = objc_allocateClassPair(root, "NSNotificationCenter", 0);
  addIvar<CenterState*>(s_centerClass, "_impl", "^v");
  addMethod(s_centerClass, selector("init"), &centerInit);
  addMethod(s_centerClass, selector("dealloc"), &centerDealloc);
  addMethod(s_centerClass, selector("addObserver:selector:name:object:"), &centerAddObserver);
  addMethod(s_centerClass, selector("removeObserver:"), &centerRemoveObserver);
  addMethod(s_centerClass, selector("postNotificationName:object:userInfo:"), &centerPost);
  addClassMethod(s_centerClass, "defaultCenter", &centerDefault);
  objc_registerClassPair(s_centerClass);

  s_notificationClass = objc_allocateClassPair(root, "NSNotification", 0);
  addIvar<const char*>(s_notificationClass, "_name", "r*");
  addIvar<id>(s_notificationClass, "_object", "@");
  addIvar<const UserInfo*>(s_notificationClass, "_userInfo", "^v");
  objc_registerClassPair(s_notificationClass);

  s_workspaceClass = objc_allocateClassPair(root, "NSWorkspace", 0);
  addIvar<id>(s_workspaceClass, "_center", "@");
  addMethod(s_workspaceClass, selector("notificationCenter"), &workspaceCenter);
  addClassMethod(s_workspaceClass, "sharedWorkspace", &workspaceShared);
  objc_registerClassPair(s_workspaceClass);
}

}  // namespace detail

void setWorkspaceMainThreadPost(MainThreadPost post) { detail::s_workspacePost = std::move(post); }

const char* notificationName(id notification) {
  // Each reader maps nil to an empty result instead of reading an instance variable.
  if (notification == nil) return "";
  return detail::ivar<const char*>(notification, "_name");
}

id notificationObject(id notification) {
  return notification == nil ? nil : detail::ivar<id>(notification, "_object");
}

const UserInfo* notificationUserInfo(id notification) {
  return notification == nil ? nullptr : detail::ivar<const UserInfo*>(notification, "_userInfo");
}

}  // namespace platform::objc
