#include "platform/objc/Runtime.h"

#include "platform/objc/detail/BaseClasses.h"

#include <algorithm>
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
