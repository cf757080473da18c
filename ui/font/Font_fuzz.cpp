// libFuzzer target: loading a font file and measuring and drawing text with it must never
// crash or touch memory out of bounds, whatever the file holds. The font loads as the program's
// fonts do: bytes without a TrueType or OpenType signature never reach FreeType.
#include <cstdint>
#include <vector>

#include "gp/stream/MemoryStream.h"
#include "ui/font/Font.h"
#include "ui/picture/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  ZV::GP::MemoryStream stream;
  stream.getMemoryStorage().init(ZV::GP::IStorage::eAccessRead, bytes.data(), bytes.size());
  // A private engine per input: the system engine keeps every file for the whole run.
  ZV::UIA::DETAIL::FreeType engine;
  const uint32_t style = size > 0 && (data[0] & 1) ? ZV::UIA::Font::eHinting | ZV::UIA::Font::eUnderline : 0;
  ZV::UIA::Font font(stream, {"fuzz.ttf", 0, 16, style, &engine});
  const char* text = "Hello, W\xC3\xB6rld e\xCC\x81 \xE4\xB8\x80?\nsecond line";
  ZV::UIA::Picture picture;
  picture.setSize(64, 48, true);
  picture.clear(0);
  for (float scale : {1.0f, 2.0f}) {
    font.setBackingScaleFactor(scale);
    font.getStringWidth(text, -1);
    font.getStringWidthMultiline(text);
    font.getCharPos(text, 30, ZV::UIA::Font::eNearest);
    font.getHorizontalAlignmentOffset(text, ZV::UIA::Font::eRight, 64);
    font.renderTextMultiline(picture, {-5, -5, 70, 60}, text, 0xFF102030, ZV::UIA::Font::eAlignment(0), 1);
  }
  return 0;
}
