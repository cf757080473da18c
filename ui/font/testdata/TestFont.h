#pragma once
// The test font, made by fontTools at build time (make_test_font.py beside this file): units per
// em 1000, glyph boxes from -200 to 800, so at 20 pixels the line is 20 high with the baseline
// 16 below its top; advances a 10, b 12, e 10, U+00E9 14, '?' 8, space 6 pixels. Test code only.
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cmake/TestPaths.h"
#include "gp/stream/MemoryStream.h"
#include "ui/font/Font.h"

namespace ZV::UIA::TestFont {

using Bytes = std::vector<uint8_t>;

inline Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The font's bytes; empty when the build did not make it.
inline Bytes read() { return readFile(zv::test::binaryDir() + "/ui/TestFont.ttf"); }

// A font over bytes under its own name (the engine keeps the first bytes stored per name).
inline std::unique_ptr<Font> load(Bytes& bytes, const std::string& name, int size, uint32_t style = 0) {
  ZV::GP::MemoryStream stream;
  stream.getMemoryStorage().init(ZV::GP::IStorage::eAccessRead, bytes.data(), bytes.size());
  return std::make_unique<Font>(stream, Font::CreateData{name, 0, size, style, getSystemFontEngine().handle()});
}

} // namespace ZV::UIA::TestFont
