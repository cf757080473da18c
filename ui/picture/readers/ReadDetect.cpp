#include "gp/stream/Stream.h"
#include "ui/picture/Picture.h"

namespace ZV::UIA {

bool Picture::DecodeLimits::admits(uint64_t width, uint64_t height) {
  pixels = width * height;
  if (pixels <= maxPixels) return true;
  exceeded = ePixels;
  return false;
}

void Picture::DecodeLimits::warn(const char* text) {
  if (warnings++ == 0) firstWarning = text;
}

// PNG and JPEG have signatures and fail at once on other data; TGA has none and comes last. A
// file refused for its size is not tried as another kind.
bool Picture::readDetect(ZV::GP::Stream& stream, eOrientation orientation, bool detectAlpha, DecodeLimits* limits) {
  ZV::GP::IStorage* storage = stream.getStorage();
  const int start = storage ? storage->getPos() : -1;
  auto rewind = [&] {
    if (storage) storage->seek(start, ZV::GP::IStorage::eSeekBegin);
  };
  auto refused = [&] { return limits && limits->exceeded != DecodeLimits::eNone; };
  if (readPNG(stream, orientation, detectAlpha, limits)) return true;
  if (refused()) return false;
  rewind();
  if (readJPG(stream, orientation, detectAlpha, limits)) return true;
  if (refused()) return false;
  rewind();
  return readTGA(stream, orientation, detectAlpha, limits);
}

} // namespace ZV::UIA
