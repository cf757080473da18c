#pragma once
// The whole content of a stream's storage as raw elements.
#include <optional>
#include <vector>

#include "gp/stream/Stream.h"

namespace ZV::GP {

// Seeks the storage to its end to learn the size, back to the start, and reads everything.
// Nothing (no value) when there is no storage, its size is unknown, or not exactly size bytes
// (a whole number of elements) arrive. The bytes always come from the start of the storage.
template <class T>
std::optional<std::vector<T>> toStdVectorRaw(Stream& stream) {
  IStorage* storage = stream.getStorage();
  if (!storage) return std::nullopt;
  storage->seek64(0, IStorage::eSeekEnd);
  const long long size = storage->getPos64();
  if (size < 0 || size % (long long)sizeof(T) != 0) return std::nullopt;
  storage->seek64(0, IStorage::eSeekBegin);
  std::vector<T> out(size_t(size) / sizeof(T));
  if (size > 0 && storage->read(out.data(), (unsigned long)size) != (unsigned long)size) return std::nullopt;
  return out;
}

} // namespace ZV::GP
