// Truevision TGA file format, version 2.0: uncompressed true colour (type 2) and run-length
// true colour (type 10), 16, 24 or 32 bits per pixel.
#include <algorithm>
#include <cstring>

#include "gp/stream/Stream.h"
#include "ui/picture/Picture.h"

namespace ZV::UIA {

namespace {

using ZV::GP::IStorage;

struct TGAHeader {
  uint8_t idLength, colourMapType, imageType;
  uint16_t colourMapFirst, colourMapLength;
  uint8_t colourMapEntrySize;
  uint16_t xOrigin, yOrigin, width, height;
  uint8_t depth, descriptor;
};

bool readExact(IStorage& storage, void* dst, size_t count) {
  return count == 0 || storage.read(dst, count) == count;
}

// Skips count bytes by reading them, so that a storage that cannot seek still works and a
// stream too short for them fails.
bool skip(IStorage& storage, size_t count) {
  uint8_t scratch[256];
  while (count > 0) {
    const size_t n = std::min(count, sizeof scratch);
    if (!readExact(storage, scratch, n)) return false;
    count -= n;
  }
  return true;
}

bool readRunLength32(IStorage& storage, uint32_t* pixels, size_t count) {
  for (size_t filled = 0; filled < count;) {
    uint8_t packet = 0;
    if (!readExact(storage, &packet, 1)) return false;
    const size_t n = std::min<size_t>((packet & 0x7F) + 1, count - filled);
    if (packet & 0x80) {
      uint32_t pixel = 0;
      if (!readExact(storage, &pixel, 4)) return false;
      std::fill_n(pixels + filled, n, pixel);
    } else if (!readExact(storage, pixels + filled, n * 4)) {
      return false;
    }
    filled += n;
  }
  return true;
}

} // namespace

bool Picture::readTGA(ZV::GP::Stream& stream, eOrientation, bool detectAlpha, DecodeLimits* limits) {
  IStorage* storage = stream.getStorage();
  if (!storage) return false;
  TGAHeader h{};
  h.idLength = stream.readU8();
  h.colourMapType = stream.readU8();
  h.imageType = stream.readU8();
  h.colourMapFirst = stream.readU16();
  h.colourMapLength = stream.readU16();
  h.colourMapEntrySize = stream.readU8();
  h.xOrigin = stream.readU16();
  h.yOrigin = stream.readU16();
  h.width = stream.readU16();
  h.height = stream.readU16();
  h.depth = stream.readU8();
  h.descriptor = stream.readU8();
  // The whole header is checked before anything is allocated.
  if (storage->getState() == IStorage::eStateError || storage->getState() == IStorage::eStateClosed) return false;
  if (h.imageType != 2 && h.imageType != 10) return false;
  if (h.depth != 16 && h.depth != 24 && h.depth != 32) return false;
  if (h.width == 0 || h.height == 0) return false;
  if (limits && !limits->admits(h.width, h.height)) return false;
  // The image ID and a colour map (allowed, though unused, before true-colour data) come
  // between the header and the pixels.
  const size_t mapBytes = h.colourMapType == 1 ? size_t(h.colourMapLength) * ((h.colourMapEntrySize + 7u) / 8u) : 0;
  if (!skip(*storage, h.idLength) || !skip(*storage, mapBytes)) return false;

  if (!setSize(h.width, h.height, true)) return false;
  if (detectAlpha) setAlphaChannel(false);
  const size_t count = size_t(h.width) * size_t(h.height);
  uint32_t* pixels = getPixels();
  auto* bytes = reinterpret_cast<uint8_t*>(pixels);
  const bool swap = stream.getByteOrder() != ZV::GP::Endian::eLittleEndian;
  bool transparent = false;

  // Data shorter than the header announces fails the read: no pixel is left unwritten.
  if (h.depth == 32) {
    if (!(h.imageType == 10 ? readRunLength32(*storage, pixels, count) : readExact(*storage, pixels, count * 4)))
      return false;
    for (size_t i = 0; i < count; ++i) {
      if (swap) pixels[i] = __builtin_bswap32(pixels[i]);
      transparent = transparent || (pixels[i] >> 24) < 255;
    }
  } else if (h.depth == 24) {
    // Read into the front of the block and widened from the back, in place.
    if (!readExact(*storage, bytes, count * 3)) return false;
    for (size_t i = count; i-- > 0;) {
      const uint8_t* p = bytes + i * 3;
      pixels[i] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
  } else {
    if (!readExact(*storage, bytes, count * 2)) return false;
    for (size_t i = count; i-- > 0;) {
      uint16_t v;
      std::memcpy(&v, bytes + i * 2, 2);
      if (swap) v = __builtin_bswap16(v);
      if (v == 0) {
        pixels[i] = 0;
        transparent = true;
        continue;
      }
      pixels[i] = 0xFF000000u | uint32_t((v >> 10) & 31) << 19 | uint32_t((v >> 5) & 31) << 11 | uint32_t(v & 31) << 3;
    }
  }
  if (detectAlpha) setAlphaChannel(transparent);

  if (!(h.descriptor & 0x20)) {
    for (int32_t y = 0; y < h.height / 2; ++y) std::swap_ranges(getRow(y), getRow(y) + h.width, getRow(h.height - 1 - y));
  }
  return true;
}

} // namespace ZV::UIA
