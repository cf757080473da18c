#include "platform/objc/Runtime.h"
#include "platform/objc/detail/BaseClasses.h"

#include <cstdint>

namespace platform::objc::detail {
namespace {

id rootAlloc(id cls, SEL) {
  // libobjc zeroes the instance: every instance variable starts as 0, nil or null.
  return class_createInstance(reinterpret_cast<Class>(cls), 0);
}

id rootInit(id self, SEL) { return self; }

// The root's count sits at the same offset in every object; retain and release run for every
// object the program makes (a timer a tick), so the offset is looked up once, not by name.
std::ptrdiff_t s_retainCountOffset = 0;

std::uint32_t& retainCount(id self) {
  return *reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(self) + s_retainCountOffset);
}

id rootRetain(id self, SEL) {
  ++retainCount(self);
  return self;
}

void rootRelease(id self, SEL) {
  static SEL const s_dealloc = selector("dealloc");
  auto& extra = retainCount(self);
  if (extra == 0)
    send(self, s_dealloc);
  else
    --extra;
}

void rootDealloc(id self, SEL) { object_dispose(self); }

Class makeRoot() {
  Class root = objc_allocateClassPair(Nil, "NSObject", 0);
  // A root class must declare the class pointer itself, or its first variable would overlay it.
  addIvar<Class>(root, "isa", "#");
  addIvar<std::uint32_t>(root, "_retainCount", "I");
  addMethod(object_getClass(reinterpret_cast<id>(root)), selector("alloc"), &rootAlloc);
  addMethod(root, selector("init"), &rootInit);
  addMethod(root, selector("retain"), &rootRetain);
  addMethod(root, selector("release"), &rootRelease);
  addMethod(root, selector("dealloc"), &rootDealloc);
  objc_registerClassPair(root);
  s_retainCountOffset = ivar_getOffset(class_getInstanceVariable(root, "_retainCount"));
  return root;
}

void makeWindowSystemClass(Class root, const char* name) {
  Class cls = objc_allocateClassPair(root, name, 0);
  addIvar<void*>(cls, "_impl", "^v");
  objc_registerClassPair(cls);
}

bool registerAll() {
  Class root = makeRoot();
  for (const char* name : {"NSView", "NSWindow", "NSMenu", "NSMenuItem", "NSApplication", "NSTimer"})
    makeWindowSystemClass(root, name);
  registerNotificationClasses(root);
  return true;
}

}  // namespace

void ensureBaseClasses() {
  static const bool registered = registerAll();
  (void)registered;
}

}  // namespace platform::objc::detail
