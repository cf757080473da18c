#pragma once
// Makes Objective-C classes at run time: a unique class name from a base name, a superclass,
// instance variables, protocols and methods whose implementations are plain functions.
// Users keep the class in a static slot and fill it from a static factory object during static
// initialisation; the base classes ("NSObject", "NSView"...) are always there to derive from.
// Message sending and superclass calls: platform/objc/Runtime.h.
#include "platform/objc/Runtime.h"

#include <cstdint>

namespace ZV::GP::OBJC {

class ClassFactory {
 public:
  // Binds the factory to the slot; nothing else happens.
  explicit ClassFactory(objc_class*& slot);
  // Disposes of the class pair in the slot if it was never registered (the run time keeps
  // registered classes for the process) and empties the slot.
  ~ClassFactory();
  ClassFactory(const ClassFactory&) = delete;
  ClassFactory& operator=(const ClassFactory&) = delete;

  // Allocates a class pair under the named superclass (none of that name: a root class), named
  // `name` when that is free, else `name` followed by the first free counter 0001, 0002, ...
  // Stores it in the slot; false when the pair could not be allocated (the slot stays null).
  bool generateUniqueClass(const char* name, const char* superclassName);

  // The following work on the class in the slot, after a successful generateUniqueClass.
  bool addProtocol(const char* name);  // false: unknown protocol or already adopted
  bool addMemberVar(const char* name, unsigned long size, unsigned char alignmentLog2,
                    const char* types);  // before doRegister only
  // The implementation is a plain function R f(id self, SEL _cmd, A...); the method's type
  // encoding is that of its function type (platform/objc/TypeEncoding.h).
  template <class R, class Self, class... A>
  bool addMethod(SEL selector, R (*implementation)(Self, SEL, A...)) {
    return platform::objc::addMethod(m_slot, selector, implementation);
  }
  // Overrides a method that the class or a superclass already answers for the selector. The
  // implementation must have that method's encoding: a different one is refused (false), and in
  // checked builds (ZV_OBJC_CHECKED_SENDS) ends the program with both encodings.
  template <class R, class Self, class... A>
  bool addMethodByLookup(SEL selector, R (*implementation)(Self, SEL, A...)) {
    return agreesWithInherited(selector, platform::objc::kMethodEncoding<decltype(implementation)>.c_str()) &&
           addMethod(selector, implementation);
  }
  void doRegister();

  // The created class's name, or null while the slot is empty.
  const char* getClassName() const;

 private:
  // Whether the method the class (or a superclass) answers for the selector has that encoding;
  // true when there is none.
  bool agreesWithInherited(SEL selector, const char* encoding) const;

  objc_class*& m_slot;
  // The run time cannot tell the superclass of a class before it is registered.
  Class m_superclass = Nil;
};

// Instance variables by name, found through the object's class. Missing variable: the getters
// give null or 0, the setters do nothing. No locking: the thread that owns the object.
id getIvarPtr(id object, const char* name);
void setIvarPtr(id object, const char* name, id value);  // stores without retaining
std::uint32_t getIvarUInt32(id object, const char* name);
void setIvarUInt32(id object, const char* name, std::uint32_t value);
float getIvarFloat(id object, const char* name);
void setIvarFloat(id object, const char* name, float value);

}  // namespace ZV::GP::OBJC
