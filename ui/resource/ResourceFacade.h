#pragma once
// Readable streams for resources named by a four-character type and a numeric id: from the
// in-process resource map when it holds the entry, else from the application bundle's
// resources (or the compiled resources) through the platform library. Main thread only.
#include <cstdint>
#include <map>
#include <memory>

#include "gp/stream/Endian.h"

namespace ZV::GP { class Stream; }

namespace ZV::UIA {

class ResourceMap {
public:
  struct ResEntry {
    const uint8_t* data = nullptr;  // not owned: the supplier keeps it alive
    uint64_t size = 0;
  };
  // Type (the four characters read big-endian, first in the top byte) to id to entry.
  using IdMap = std::map<uint32_t, ResEntry>;
  std::map<uint32_t, std::unique_ptr<IdMap>> types;
};

class ResourceFacade {
public:
  // A new stream (the caller deletes it) over the resource, with the given byte order; null
  // when the resource exists nowhere.
  static ZV::GP::Stream* getResource(uint32_t id, const char* type, ZV::GP::Endian::eByteOrder byteOrder);
  // Empties the map (at module shut-down).
  static void clearResourceMap();
  // The process-wide map, empty at start; the hook through which a host could supply
  // resources from memory.
  static ResourceMap& resourceMap();
  // The four characters of type as the map's key.
  static uint32_t typeKey(const char* type);
};

} // namespace ZV::UIA
