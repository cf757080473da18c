// libFuzzer target: the PNG reader on arbitrary bytes must fail cleanly or produce a picture,
// never read or write out of bounds, within the bounds a skin's picture is decoded in (the time
// and memory each input may take are scripts/fuzz's).
#include <cstdint>
#include <vector>

#include "gp/stream/MemoryStream.h"
#include "ui/picture/Picture.h"
#include "ui/picture/SkinPictureBounds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(ZV::UIA::SkinPictureBounds::kMaxFileBytes)) return 0;  // never decoded
  std::vector<uint8_t> bytes(data, data + size);
  ZV::GP::MemoryStream stream;
  stream.getMemoryStorage().init(ZV::GP::IStorage::eAccessRead, bytes.data(), bytes.size());
  ZV::UIA::Picture picture;
  ZV::UIA::Picture::DecodeLimits limits = ZV::UIA::SkinPictureBounds::decodeLimits();
  if (picture.readPNG(stream, ZV::UIA::PictureProperties::eVertical, true, &limits)) {
    // Touch every pixel, so that one left unwritten shows under the sanitizers' eyes.
    uint32_t sum = 0;
    for (int32_t y = 0; y < picture.getHeight(); ++y)
      for (int32_t x = 0; x < picture.getWidth(); ++x) sum += picture.getRow(y)[x];
    volatile uint32_t sink = sum;
    (void)sink;
  }
  return 0;
}
