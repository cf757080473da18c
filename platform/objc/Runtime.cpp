#include "platform/objc/Runtime.h"

#include "platform/objc/detail/BaseClasses.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace platform::objc {
namespace {

// libobjc has no run-time protocols: they live in this table, with the classes that adopted them.
struct ProtocolTable {
  std::mutex mutex;
  std::deque<ProtocolRecord> protocols;  // stable addresses
  std::vector<std::pair<Class, const ProtocolRecord*>> adoptions;

  ProtocolTable() {
    for (const char* name : {"NSTextInputClient", "NSDraggingSource", "NSPasteboardWriting"})
      protocols.push_back(ProtocolRecord{name});
  }

  const ProtocolRecord* find(const char* name) {
    for (const auto& p : protocols)
      if (p.name == name) return &p;
    return nullptr;
  }
};

ProtocolTable& protocolTable() {
  static ProtocolTable table;
  return table;
}

}  // namespace

Class getClass(const char* name) {
  detail::ensureBaseClasses();
  return name ? objc_getClass(name) : Nil;
}

Class lookUpClass(const char* name) {
  detail::ensureBaseClasses();
  return name ? objc_lookUpClass(name) : Nil;
}

SEL selector(const char* name) { return sel_registerName(name); }

const ProtocolRecord* declareProtocol(const char* name) {
  if (name == nullptr) return nullptr;
  auto& table = protocolTable();
  std::lock_guard lock(table.mutex);
  if (const ProtocolRecord* known = table.find(name)) return known;
  table.protocols.push_back(ProtocolRecord{name});
  return &table.protocols.back();
}

const ProtocolRecord* getProtocol(const char* name) {
  if (name == nullptr) return nullptr;
  auto& table = protocolTable();
  std::lock_guard lock(table.mutex);
  return table.find(name);
}

bool conformsTo(Class cls, const ProtocolRecord* protocol) {
  auto& table = protocolTable();
  std::lock_guard lock(table.mutex);
  for (; cls != Nil; cls = class_getSuperclass(cls))
    for (const auto& [adopter, adopted] : table.adoptions)
      if (adopter == cls && adopted == protocol) return true;
  return false;
}

bool addProtocol(Class cls, const ProtocolRecord* protocol) {
  if (cls == Nil || protocol == nullptr) return false;
  auto& table = protocolTable();
  std::lock_guard lock(table.mutex);
  for (const auto& [adopter, adopted] : table.adoptions)
    if (adopter == cls && adopted == protocol) return false;
  table.adoptions.emplace_back(cls, protocol);
  return true;
}

bool respondsTo(id object, SEL sel) {
  return object != nil && class_respondsToSelector(object_getClass(object), sel);
}

#if ZV_OBJC_CHECKED_SENDS
namespace {

// The end of the first type of an encoding.
const char* skipType(const char* e) {
  while (*e == '^') ++e;
  if (*e != '{' && *e != '(') return *e != '\0' ? e + 1 : e;
  int depth = 0;
  do {
    if (*e == '{' || *e == '(') ++depth;
    if (*e == '}' || *e == ')') --depth;
    ++e;
  } while (*e != '\0' && depth > 0);
  return e;
}

// A call agrees with the registered encoding when the two are equal, or when the call ignores
// the result of a method that returns it in registers (a structure or union may come back
// through a hidden pointer argument, which shifts the others).
bool agrees(const char* registered, const char* call) {
  if (std::strcmp(registered, call) == 0) return true;
  return call[0] == 'v' && registered[0] != '{' && registered[0] != '(' &&
         std::strcmp(skipType(registered), call + 1) == 0;
}

}  // namespace

void detail::checkReplacement(Class cls, SEL sel, const char* encoding) {
  Method method = class_getInstanceMethod(cls, sel);
  const char* registered = method != nullptr ? method_getTypeEncoding(method) : nullptr;
  if (registered == nullptr || std::strcmp(registered, encoding) == 0) return;
  std::fprintf(stderr, "objc: %s of %s is registered as \"%s\" but replaced by \"%s\"\n", sel_getName(sel),
               class_getName(cls), registered, encoding);
  std::abort();
}

void detail::checkSend(Class cls, SEL sel, const char* callEncoding) {
  Method method = class_getInstanceMethod(cls, sel);
  if (method == nullptr) return;
  const char* registered = method_getTypeEncoding(method);
  if (registered != nullptr && agrees(registered, callEncoding)) return;
  std::fprintf(stderr, "objc: %s of %s is registered as \"%s\" but sent as \"%s\"\n", sel_getName(sel),
               class_getName(cls), registered != nullptr ? registered : "", callEncoding);
  std::abort();
}
#endif

}  // namespace platform::objc

// libobjc keeps the method names and type strings of run-time classes in memory that it no
// longer points to once a class is registered; those blocks are its own and live until exit.
#if defined(__SANITIZE_ADDRESS__)
#define ZV_OBJC_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_OBJC_LSAN 1
#endif
#endif
#ifdef ZV_OBJC_LSAN
extern "C" const char* __lsan_default_suppressions() { return "leak:libobjc.so\n"; }
#endif
