#pragma once
// The test font, made by fontTools at build time (make_test_font.py beside this file): units per
// em 1000, glyph boxes from -200 to 800, so at 20 pixels the line is 20 high with the baseline
// 16 below its top; advances a 10, b 12, e 10, U+00E9 14, '?' 8, space 6 pixels. Test code only.
#include <algorithm>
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
// The same font with CFF outlines ("OTTO"), and as a WOFF file.
inline Bytes readOpenType() { return readFile(zv::test::binaryDir() + "/ui/TestFont.otf"); }
inline Bytes readWoff() { return readFile(zv::test::binaryDir() + "/ui/TestFont.woff"); }

// A collection ("ttcf") of the one font: a 16-byte header before the font, whose table offsets
// move by as much.
inline Bytes collectionOf(const Bytes& font) {
  static const uint8_t header[16] = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 16};
  Bytes ttc(sizeof header + font.size());
  std::copy(std::begin(header), std::end(header), ttc.begin());
  std::copy(font.begin(), font.end(), ttc.begin() + sizeof header);
  if (font.size() < 12) return ttc;
  const size_t tables = size_t(font[4]) << 8 | font[5];
  for (size_t t = 0; t < tables && 16 + 12 + 16 * t + 16 <= ttc.size(); ++t) {
    uint8_t* offset = ttc.data() + 16 + 12 + 16 * t + 8;
    const uint32_t moved = (uint32_t(offset[0]) << 24 | uint32_t(offset[1]) << 16 | uint32_t(offset[2]) << 8 | offset[3]) + 16;
    for (int i = 0; i < 4; ++i) offset[i] = uint8_t(moved >> (24 - 8 * i));
  }
  return ttc;
}

// A font over bytes under its own name (the engine keeps the first bytes stored per name).
inline std::unique_ptr<Font> load(Bytes& bytes, const std::string& name, int size, uint32_t style = 0) {
  ZV::GP::MemoryStream stream;
  stream.getMemoryStorage().init(ZV::GP::IStorage::eAccessRead, bytes.data(), bytes.size());
  return std::make_unique<Font>(stream, Font::CreateData{name, 0, size, style, getSystemFontEngine().handle()});
}

} // namespace ZV::UIA::TestFont
