/*
 * Tests the Objective-C runtime layer through its public calls. They check that the named base
 * classes exist directly under NSObject, that messages to nil answer zero or nil, and that methods
 * can be added to a registered base class. They also check that declaring a protocol twice yields
 * one record, and that a notification centre copes with observers being removed and added while a
 * post is being delivered. The notification test shares its log, centre and observers with the
 * observer functions through file-scope pointers that it sets before posting.
 */
#include "platform/objc/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::objc;

namespace {

// Returns an object from alloc then init that the caller owns, which is why each test sends
// release to what it made.
id make(Class cls) { return send<id>(send<id>(cls, selector("alloc")), selector("init")); }

TEST(ObjcRuntime, BaseClassSet) {
  Class root = getClass("NSObject");
  ASSERT_NE(root, Nil);
  for (const char* name : {"NSView", "NSWindow", "NSMenu", "NSMenuItem", "NSApplication", "NSTimer",
                           "NSNotificationCenter", "NSNotification", "NSWorkspace"}) {
    Class cls = getClass(name);
    ASSERT_NE(cls, Nil) << name;
    // Each listed class must sit directly under NSObject, not merely descend from it.
    EXPECT_EQ(class_getSuperclass(cls), root) << name;
  }
  EXPECT_NE(class_getInstanceVariable(getClass("NSView"), "_impl"), nullptr);
  EXPECT_EQ(getClass("NSNoSuchClass"), Nil);
}

TEST(ObjcRuntime, MessagesToNilAnswerZero) {
  EXPECT_EQ(send<double>(nil, selector("frameWidth")), 0.0);
  EXPECT_EQ(send<id>(nil, selector("init")), nil);
  EXPECT_FALSE(respondsTo(nil, selector("init")));
}

TEST(ObjcRuntime, MethodsCanBeAddedToRegisteredBaseClasses) {
  struct Size {
    double w, h;
  };
  Class menu = getClass("NSMenu");
  // The unary plus turns the captureless lambda into a plain function pointer, the R (*)(id, SEL,
  // A...) form that method registration derives its encoding from.
  auto fn = +[](id, SEL, Size s, float k) { return Size{s.w * k, s.h * k}; };
  EXPECT_TRUE(addMethod(menu, selector("scaledSize:by:"), fn));
  id obj = make(menu);
  EXPECT_TRUE(respondsTo(obj, selector("scaledSize:by:")));
  // Each side is scaled by 1.5, so {2, 3} becomes {3.0, 4.5}.
  Size s = send<Size>(obj, selector("scaledSize:by:"), Size{2, 3}, 1.5f);
  EXPECT_EQ(s.w, 3.0);
  EXPECT_EQ(s.h, 4.5);
  send(obj, selector("release"));
}

TEST(ObjcRuntime, DeclaredProtocols) {
  EXPECT_NE(getProtocol("NSTextInputClient"), nullptr);
  EXPECT_EQ(getProtocol("ZVTestProtocol"), nullptr);
  const ProtocolRecord* declared = declareProtocol("ZVTestProtocol");
  EXPECT_EQ(getProtocol("ZVTestProtocol"), declared);
  // A second declaration of the same name returns the existing record rather than a new one.
  EXPECT_EQ(declareProtocol("ZVTestProtocol"), declared);
}

// Observers that record what they were told, and may change the centre's observers meanwhile.
std::vector<std::string>* s_log;
// The test sets these before it posts, and recordAndChange reads them during delivery.
id s_center;
id s_late;
id s_victim;

void recordA(id, SEL, id note) {
  const UserInfo* info = notificationUserInfo(note);
  s_log->push_back(std::string("A:") + notificationName(note) + ":" +
                   (info ? info->at("NSDevicePath") : "-"));
}
void recordB(id, SEL, id note) { s_log->push_back(std::string("B:") + notificationName(note)); }
// Runs in the middle of a post. It removes itself and s_victim and adds s_late for every name, so
// the centre's observer list changes while it is being walked.
void recordAndChange(id self, SEL, id note) {
  s_log->push_back(std::string("C:") + notificationName(note));
  send(s_center, selector("removeObserver:"), self);
  send(s_center, selector("removeObserver:"), s_victim);
  send(s_center, selector("addObserver:selector:name:object:"), s_late, selector("recordB:"),
       static_cast<const char*>(nullptr), nil);
}

TEST(ObjcRuntime, NotificationCentreSurvivesChangesDuringPost) {
  // Methods are added between allocating and registering the class pair.
  Class cls = objc_allocateClassPair(getClass("NSObject"), "ZVTestObserver", 0);
  addMethod(cls, selector("recordA:"), &recordA);
  addMethod(cls, selector("recordB:"), &recordB);
  addMethod(cls, selector("recordAndChange:"), &recordAndChange);
  objc_registerClassPair(cls);

  std::vector<std::string> log;
  s_log = &log;
  s_center = make(getClass("NSNotificationCenter"));
  id first = make(cls), changer = make(cls);
  s_victim = make(cls);
  s_late = make(cls);
  const SEL add = selector("addObserver:selector:name:object:");
  const SEL post = selector("postNotificationName:object:userInfo:");
  send(s_center, add, first, selector("recordA:"), "Mount", nil);
  // A typed null name makes this observer receive every name; a bare nullptr has no encoding and
  // would not compile.
  send(s_center, add, changer, selector("recordAndChange:"), static_cast<const char*>(nullptr), nil);
  send(s_center, add, s_victim, selector("recordB:"), static_cast<const char*>(nullptr), nil);

  UserInfo info{{"NSDevicePath", "/media/disk"}};
  // Delivery runs first (name matches), then changer, which removes s_victim before its turn;
  // s_late, added meanwhile, is not called for this post.
  send(s_center, post, "Mount", nil, &info);
  EXPECT_EQ(log, (std::vector<std::string>{"A:Mount:/media/disk", "C:Mount"}))
      << "the removed observer is not called, the added one waits for the next post";
  log.clear();
  // Only s_late is left for this name: first observes only Mount, and changer and s_victim were
  // removed.
  send(s_center, post, "Unmount", nil, static_cast<const UserInfo*>(nullptr));
  EXPECT_EQ(log, (std::vector<std::string>{"B:Unmount"}));

  for (id o : {first, changer, s_victim, s_late}) send(o, selector("release"));
  send(s_center, selector("release"));
}

TEST(ObjcRuntime, WorkspaceHasItsOwnCentre) {
  id workspace = send<id>(getClass("NSWorkspace"), selector("sharedWorkspace"));
  // Two calls to sharedWorkspace must give the same object.
  EXPECT_EQ(workspace, send<id>(getClass("NSWorkspace"), selector("sharedWorkspace")));
  id center = send<id>(workspace, selector("notificationCenter"));
  EXPECT_NE(center, nil);
  EXPECT_NE(center, send<id>(getClass("NSNotificationCenter"), selector("defaultCenter")));
}

}  // namespace
