#include "gp/stream/Stream.h"
#include "ui/picture/Picture.h"

namespace ZV::UIA {

// PNG and JPEG have signatures and fail at once on other data; TGA has none and comes last.
bool Picture::readDetect(ZV::GP::Stream& stream, eOrientation orientation, bool detectAlpha) {
  ZV::GP::IStorage* storage = stream.getStorage();
  const int start = storage ? storage->getPos() : -1;
  auto rewind = [&] {
    if (storage) storage->seek(start, ZV::GP::IStorage::eSeekBegin);
  };
  if (readPNG(stream, orientation, detectAlpha)) return true;
  rewind();
  if (readJPG(stream, orientation, detectAlpha)) return true;
  rewind();
  return readTGA(stream, orientation, detectAlpha);
}

} // namespace ZV::UIA
