/*
 * Serves resources first from the process-wide map and otherwise from the platform library's
 * resource stream for the current module. The map is a function-local static built on first use,
 * which a host fills and clearResourceMap empties.
 */
#include "ui/resource/ResourceFacade.h"

#include "gp/app/DSOHandle.h"
#include "gp/stream/MemoryStream.h"
#include "gp/stream/ResourceStream.h"

namespace ZV::UIA {

ResourceMap& ResourceFacade::resourceMap() {
  static ResourceMap map;
  return map;
}

uint32_t ResourceFacade::typeKey(const char* type) {
  // The characters are taken as signed bytes; every type in use is plain ASCII.
  uint32_t key = 0;
  // A null type gives key 0. After the first NUL every remaining byte is 0, so "ab" becomes
  // 0x61620000, and only the first four characters of a longer type count.
  bool ended = type == nullptr;
  for (int i = 0; i < 4; ++i) {
    const signed char c = ended ? 0 : static_cast<signed char>(type[i]);
    ended = ended || c == 0;
    key = (key << 8) | uint32_t(uint8_t(c));
  }
  return key;
}

ZV::GP::Stream* ResourceFacade::getResource(uint32_t id, const char* type, ZV::GP::Endian::eByteOrder byteOrder) {
  ResourceMap& map = resourceMap();
  if (!map.types.empty()) {
    const auto t = map.types.lower_bound(typeKey(type));
    // lower_bound plus the equality test finds the exact key. A type whose id map is null falls
    // through to the bundle, just like a missing one.
    if (t != map.types.end() && t->first == typeKey(type) && t->second) {
      const auto e = t->second->lower_bound(id);
      if (e != t->second->end() && e->first == id) {
        auto stream = std::make_unique<ZV::GP::MemoryStream>();
        // Read-only: the storage is opened for reading, and nothing writes to a resource.
        stream->getMemoryStorage().init(ZV::GP::IStorage::eAccessRead, const_cast<uint8_t*>(e->second.data),
                                        (unsigned long)e->second.size);
        stream->setByteOrder(byteOrder);
        // Ownership passes to the caller.
        return stream.release();
      }
    }
  }
  auto stream = std::make_unique<ZV::GP::ResourceStream>();
  // Null when the module's resources hold no such id and type.
  if (!stream->init(ZV::GP::getCurrentDSOHandle(), id, type)) return nullptr;
  stream->setByteOrder(byteOrder);
  return stream.release();
}

void ResourceFacade::clearResourceMap() { resourceMap().types.clear(); }

} // namespace ZV::UIA
