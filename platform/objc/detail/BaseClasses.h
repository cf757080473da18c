#pragma once
// Registration of the base class set (see platform/objc/Runtime.h); internal to the stand-in.
#include <objc/runtime.h>

#include <cstddef>

namespace platform::objc::detail {

// Registers the base class set on the first call; later calls return at once. Thread-safe.
void ensureBaseClasses();

// The variable of that name as a T at its offset in the object; the class must have it.
template <class T>
T& ivar(id object, const char* name) {
  Ivar var = class_getInstanceVariable(object_getClass(object), name);
  return *reinterpret_cast<T*>(reinterpret_cast<char*>(object) + ivar_getOffset(var));
}

// Adds an instance variable of type T with its natural size and alignment.
template <class T>
bool addIvar(Class cls, const char* name, const char* types) {
  unsigned char log2 = 0;
  while ((std::size_t{1} << log2) < alignof(T)) ++log2;
  return class_addIvar(cls, name, sizeof(T), log2, types);
}

// The notification-centre and workspace classes, registered from ensureBaseClasses.
void registerNotificationClasses(Class root);

}  // namespace platform::objc::detail
