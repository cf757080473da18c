#pragma once
// The Objective-C run time for C++ code on Linux: the GNU Objective-C run time (libobjc) for
// classes, instance variables, selectors and dispatch, plus the few things it lacks here:
// protocols made at run time, a base class set standing in for the Foundation and AppKit roots,
// and typed message sending from C++.
//
// Classes
//   The raw libobjc calls (objc_allocateClassPair, class_addIvar, objc_registerClassPair,
//   class_getInstanceVariable, object_getIvar...) are used directly; methods are added with
//   addMethod below, which derives their type encodings.
//   Look classes up through getClass / lookUpClass below, never objc_getClass alone: they make
//   sure the base class set is registered first, whatever the order of static initialisation.
//   Two limits of libobjc: a registered class can never be disposed of (objc_disposeClassPair
//   only drops a pair still under construction), and a class under construction does not know
//   its superclass yet (class_getSuperclass gives Nil, class_getInstanceMethod crashes on it) -
//   look methods up in the superclass instead until the class is registered.
//   Instance variables can only be added before registration; methods can be added at any time.
//
// Base class set (registered once, on first use of getClass / lookUpClass, from any thread
// or during static initialisation):
//   NSObject      root. Instance variables "isa" (#), "_retainCount" (I, extra references).
//                 +alloc (zeroed instance, one reference), -init (returns self), -retain,
//                 -release (sends -dealloc when the last reference goes), -dealloc (frees the
//                 object: an override ends with sendSuper(cls, self, dealloc)), -retainCount.
//   NSView, NSWindow, NSMenu, NSMenuItem, NSApplication, NSTimer
//                 subclasses of NSObject, each with one instance variable "_impl" (^v), free for
//                 the window-system stand-in that gives these classes their behaviour (it adds
//                 methods to them with class_addMethod; dealloc does not touch "_impl").
//   NSNotificationCenter
//                 +defaultCenter (one instance for the process, never released),
//                 -addObserver:selector:name:object: (name nil: every name; object nil: every
//                 sender), -removeObserver: (every registration of the observer),
//                 -postNotificationName:object:userInfo: (userInfo is a const UserInfo*, may be
//                 null, only valid during the post). Observers are not retained. Posting calls,
//                 in registration order, each matching observer's selector with one argument,
//                 the notification; an observer added during a post is not called by that post,
//                 one removed during a post is not called any more. Main thread only.
//   NSNotification
//                 what a post hands to observers; read it with notificationName,
//                 notificationObject and notificationUserInfo below.
//   NSWorkspace   +sharedWorkspace, -notificationCenter (its own centre, not the default one).
//                 While an observer is registered there for "NSWorkspaceDidMountNotification"
//                 or "NSWorkspaceDidUnmountNotification" (or for every name), the mount table is
//                 watched (platform/darwin/mounts/MountWatcher.h) and every mount and unmount is
//                 posted there on the main thread, with the workspace as the object and the
//                 mount point under "NSDevicePath"; the watch ends with the last such observer.
//                 The notices reach the main thread through the function given to
//                 setWorkspaceMainThreadPost below; without one nothing is watched.
//
// Sending messages from C++ (what `[obj msg...]` compiles to):
//   SEL s = selector("setFrame:scale:");
//   double r = send<double>(obj, s, NSRectLike{0, 0, 10, 10}, 2.0);   // any argument types
//   id o = send<id>(send<id>(cls, selector("alloc")), selector("init"));  // class methods
//   Struct, double and float arguments and results pass exactly as in a C call: the method's
//   implementation is a plain function R f(id self, SEL _cmd, A...), and send casts the looked-up
//   implementation to that type, so the caller's argument types must be those of the
//   implementation. Methods are registered with the encoding of their function type (addMethod
//   below, TypeEncoding.h); in Debug and sanitizer builds (ZV_OBJC_CHECKED_SENDS) every send
//   compares the encoding of its own R and A... with the registered one and ends the program
//   with both when they differ, instead of calling through the wrong type. A message to nil
//   does nothing and gives a value-initialised R. A message the receiver does not answer ends
//   the program (libobjc's "does not recognize" abort); ask respondsTo first where that can
//   happen.
// Calling the superclass from a method implementation (`[super msg...]`):
//   static Class s_myClass;  // the class the implementation was added to
//   void myDealloc(id self, SEL cmd) { ...; sendSuper(s_myClass, self, cmd); }
//   sendSuper starts the lookup at the superclass of the class given (not of the object's class),
//   so a chain of overrides each reaches its own superclass; sendAs starts it at the class given.
#include "platform/objc/TypeEncoding.h"

#include <objc/message.h>
#include <objc/runtime.h>

#include <functional>
#include <map>
#include <string>
#include <type_traits>

namespace platform::objc {

// The notification's user information: key to UTF-8 text.
using UserInfo = std::map<std::string, std::string>;

// A protocol declared at run time. Lives for the process; compared by identity.
struct ProtocolRecord {
  std::string name;
};

// The class of that name, registering the base class set first; Nil when there is none.
// Any thread; takes libobjc's lock.
Class getClass(const char* name);
Class lookUpClass(const char* name);

// The selector of that name (registered on first use). Any thread.
SEL selector(const char* name);

// Protocols: the table holds NSTextInputClient, NSDraggingSource and NSPasteboardWriting from
// the start; declareProtocol adds one (returns the existing record for a known name).
// getProtocol gives null for an unknown name. addProtocol is false when the class already
// conforms or either argument is null. conformsTo looks through the superclasses.
// All take the table's mutex; any thread.
const ProtocolRecord* declareProtocol(const char* name);
const ProtocolRecord* getProtocol(const char* name);
bool addProtocol(Class cls, const ProtocolRecord* protocol);
bool conformsTo(Class cls, const ProtocolRecord* protocol);

// Whether the object (nil: false) answers the selector.
bool respondsTo(id object, SEL sel);

// Notifications handed to observers (nil: empty name, nil object, null user information).
const char* notificationName(id notification);
id notificationObject(id notification);
const UserInfo* notificationUserInfo(id notification);

// How the workspace's mount watch reaches the main thread: post(task) runs the task there later,
// never inside the call, and may be called from any thread. The main queue lives in a library
// above this one, so its user hands it in before observing mount notices; a watch already
// running keeps the function it started with. Main thread.
using MainThreadPost = std::function<void(std::function<void()>)>;
void setWorkspaceMainThreadPost(MainThreadPost post);

// Adds (or, for replaceMethod, replaces) a method whose implementation is a plain function
// R f(id self, SEL _cmd, A...), registered with the encoding of that function type
// (TypeEncoding.h). addMethod is false when the class has the method already; replaceMethod
// gives the implementation it replaced (null when there was none), which has the replacement's
// type (checked in checked builds, like sends below). A class method is added to
// the metaclass: object_getClass(reinterpret_cast<id>(cls)).
template <class R, class Self, class... A>
bool addMethod(Class cls, SEL sel, R (*implementation)(Self, SEL, A...)) {
  return class_addMethod(cls, sel, reinterpret_cast<IMP>(reinterpret_cast<void (*)()>(implementation)),
                         kMethodEncoding<decltype(implementation)>.c_str());
}

namespace detail {

#if ZV_OBJC_CHECKED_SENDS
// Ends the program with a message when the class's method for sel (if it has one) was
// registered with another encoding: the replaced implementation is called with the new one's type.
void checkReplacement(Class cls, SEL sel, const char* encoding);
// Ends the program with a message naming the class, the selector and both encodings when the
// method that `cls` runs for `sel` was registered with an encoding other than the call's. Nothing
// when the class has no such method (the run time then reports the send itself).
void checkSend(Class cls, SEL sel, const char* callEncoding);
#endif

}  // namespace detail

template <class R, class Self, class... A>
IMP replaceMethod(Class cls, SEL sel, R (*implementation)(Self, SEL, A...)) {
#if ZV_OBJC_CHECKED_SENDS
  detail::checkReplacement(cls, sel, kMethodEncoding<decltype(implementation)>.c_str());
#endif
  return class_replaceMethod(cls, sel, reinterpret_cast<IMP>(reinterpret_cast<void (*)()>(implementation)),
                             kMethodEncoding<decltype(implementation)>.c_str());
}

template <class R = void, class... A>
R send(id receiver, SEL sel, A... args) {
  if (receiver == nil) {
    if constexpr (std::is_void_v<R>)
      return;
    else
      return R{};
  }
#if ZV_OBJC_CHECKED_SENDS
  detail::checkSend(object_getClass(receiver), sel, kCallEncoding<R, A...>.c_str());
#endif
  auto fn = reinterpret_cast<R (*)(id, SEL, A...)>(
      reinterpret_cast<void (*)()>(objc_msg_lookup(receiver, sel)));
  return fn(receiver, sel, args...);
}

template <class R = void, class... A>
R send(Class receiver, SEL sel, A... args) {
  return send<R, A...>(reinterpret_cast<id>(receiver), sel, args...);
}

// Runs the method that `cls` (or its superclasses) has for the selector on the receiver, an
// instance of cls or of a subclass: the implementation of a class above the receiver's own.
template <class R = void, class... A>
R sendAs(Class cls, id receiver, SEL sel, A... args) {
  objc_super super{receiver, cls};
#if ZV_OBJC_CHECKED_SENDS
  detail::checkSend(cls, sel, kCallEncoding<R, A...>.c_str());
#endif
  auto fn = reinterpret_cast<R (*)(id, SEL, A...)>(
      reinterpret_cast<void (*)()>(objc_msg_lookup_super(&super, sel)));
  return fn(receiver, sel, args...);
}

template <class R = void, class... A>
R sendSuper(Class cls, id receiver, SEL sel, A... args) {
  return sendAs<R, A...>(class_getSuperclass(cls), receiver, sel, args...);
}

}  // namespace platform::objc
