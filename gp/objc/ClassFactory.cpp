/*
 * Builds Objective-C classes at run time through the runtime API, writing each new class into a
 * slot the caller owns so that it stays reachable after the factory is gone. generateUniqueClass
 * must come first: it records the superclass and fills the slot, and every other member works on
 * that slot until doRegister ends the building. The free functions read and write an object's
 * instance variables by name, finding their offsets through the object's class.
 */
#include "gp/objc/ClassFactory.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ZV::GP::OBJC {

ClassFactory::ClassFactory(objc_class*& slot) : m_slot(slot) {}

// Hands whatever class is still in the slot to objc_disposeClassPair and nulls the slot, so the
// slot never keeps a class the factory has let go.
ClassFactory::~ClassFactory() {
  if (m_slot != nullptr) {
    objc_disposeClassPair(m_slot);
    m_slot = nullptr;
  }
}

bool ClassFactory::generateUniqueClass(const char* name, const char* superclassName) {
  m_superclass = platform::objc::getClass(superclassName);
  std::string candidate = name;
  // Example: with "Foo" and "Foo0001" taken, counter 1 fails and counter 2 gives "Foo0002". The
  // width 4 is only a minimum, so after 9999 the suffix grows to five digits.
  if (platform::objc::lookUpClass(candidate.c_str()) != Nil) {
    long counter = 1;
    do {
      candidate = fmt::format("{}{:04d}", name, counter++);
    } while (platform::objc::lookUpClass(candidate.c_str()) != Nil);
  }
  // A Nil superclass, from a name the runtime does not know, makes a root class. No extra bytes
  // are reserved.
  m_slot = objc_allocateClassPair(m_superclass, candidate.c_str(), 0);
  return m_slot != nullptr;
}

bool ClassFactory::addProtocol(const char* name) {
  const platform::objc::ProtocolRecord* protocol = platform::objc::getProtocol(name);
  // The protocol's existence is checked first, so an unknown name fails without calling
  // addProtocol.
  return protocol != nullptr && platform::objc::addProtocol(m_slot, protocol);
}

bool ClassFactory::addMemberVar(const char* name, unsigned long size, unsigned char alignmentLog2,
                                const char* types) {
  return class_addIvar(m_slot, name, size, alignmentLog2, types);
}

bool ClassFactory::agreesWithInherited(SEL selector, const char* encoding) const {
  // The class's own methods first, then the superclass chain, which the run time can walk.
  Method method = nullptr;
  unsigned int count = 0;
  // class_copyMethodList lists only this class's own methods, not inherited ones, and returns an
  // array the caller must free, hence the free below.
  Method* own = class_copyMethodList(m_slot, &count);
  for (unsigned int i = 0; i < count && method == nullptr; ++i)
    if (sel_isEqual(method_getName(own[i]), selector)) method = own[i];
  std::free(own);
  if (method == nullptr && m_superclass != Nil) method = class_getInstanceMethod(m_superclass, selector);
  const char* inherited = method != nullptr ? method_getTypeEncoding(method) : nullptr;
  // The override is accepted when there is no method to agree with or when the two encodings
  // match.
  if (inherited == nullptr || std::strcmp(inherited, encoding) == 0) return true;
#if ZV_OBJC_CHECKED_SENDS
  std::fprintf(stderr, "objc: %s of %s overrides \"%s\" with \"%s\"\n", sel_getName(selector),
               class_getName(m_slot), inherited, encoding);
  std::abort();
#endif
  // This is reached only in unchecked builds, where addMethodByLookup then skips adding the
  // method.
  return false;
}

void ClassFactory::doRegister() { objc_registerClassPair(m_slot); }

const char* ClassFactory::getClassName() const {
  return m_slot != nullptr ? class_getName(m_slot) : nullptr;
}

namespace {

Ivar find(id object, const char* name) {
  return object != nil ? class_getInstanceVariable(object_getClass(object), name) : nullptr;
}

// The variable's address inside the object: the object's base plus the offset the runtime recorded
// for the variable.
template <class T>
T* at(id object, Ivar var) {
  return reinterpret_cast<T*>(reinterpret_cast<char*>(object) + ivar_getOffset(var));
}

}  // namespace

id getIvarPtr(id object, const char* name) {
  Ivar var = find(object, name);
  // object_getIvar reads object pointers; the scalar accessors below go through at() instead.
  return var != nullptr ? object_getIvar(object, var) : nil;
}

void setIvarPtr(id object, const char* name, id value) {
  if (Ivar var = find(object, name)) object_setIvar(object, var, value);
}

std::uint32_t getIvarUInt32(id object, const char* name) {
  Ivar var = find(object, name);
  // Answers 0 for a nil object or a missing variable, which cannot be told apart from a stored 0.
  return var != nullptr ? *at<std::uint32_t>(object, var) : 0;
}

void setIvarUInt32(id object, const char* name, std::uint32_t value) {
  if (Ivar var = find(object, name)) *at<std::uint32_t>(object, var) = value;
}

float getIvarFloat(id object, const char* name) {
  Ivar var = find(object, name);
  return var != nullptr ? *at<float>(object, var) : 0.0f;
}

void setIvarFloat(id object, const char* name, float value) {
  if (Ivar var = find(object, name)) *at<float>(object, var) = value;
}

}  // namespace ZV::GP::OBJC
