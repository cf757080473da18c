#include <cstring>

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

void Picture::DecodeLimits::fail(const char* text) {
  if (failure.empty()) failure = text;
}

// One reader a file, so that a failure is the failure of its own kind: a PNG that fails is not
// then read as a JPEG and a TGA, which would only fail at once on it.
bool Picture::readDetect(ZV::GP::Stream& stream, eOrientation orientation, bool detectAlpha, DecodeLimits* limits) {
  ZV::GP::IStorage* storage = stream.getStorage();
  if (!storage) return false;
  static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  static constexpr uint8_t kJpegSignature[3] = {0xFF, 0xD8, 0xFF};
  uint8_t first[sizeof kPngSignature] = {};
  const int start = storage->getPos();
  const unsigned long got = storage->read(first, sizeof first);
  storage->seek(start, ZV::GP::IStorage::eSeekBegin);
  auto startsWith = [&](auto const& signature) {
    return got >= sizeof signature && std::memcmp(first, signature, sizeof signature) == 0;
  };
  if (startsWith(kPngSignature)) return readPNG(stream, orientation, detectAlpha, limits);
  if (startsWith(kJpegSignature)) return readJPG(stream, orientation, detectAlpha, limits);
  return readTGA(stream, orientation, detectAlpha, limits);
}

} // namespace ZV::UIA
