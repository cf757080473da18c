#pragma once
// PNG files for the widget library's tests, written with libpng through the picture readers'
// test encoder. Test code only.
#include <cstdint>
#include <vector>

#include "ui/picture/readers/TestImages.h"

namespace ZV::ZWL::TestPictures {

// An RGBA PNG of the size whose every pixel is the colour 0xAARRGGBB.
inline std::vector<uint8_t> solidPng(int width, int height, uint32_t colour) {
  std::vector<uint8_t> rows;
  for (int i = 0; i < width * height; ++i)
    rows.insert(rows.end(), {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour), uint8_t(colour >> 24)});
  return UIA::TestImages::writePng(UIA::TestImages::PngParams(width, height, PNG_COLOR_TYPE_RGBA, 8, rows));
}

// An RGBA PNG from rows of 0xAARRGGBB pixels.
inline std::vector<uint8_t> png(std::vector<std::vector<uint32_t>> const& pixels) {
  std::vector<uint8_t> rows;
  for (auto const& row : pixels)
    for (uint32_t colour : row)
      rows.insert(rows.end(), {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour), uint8_t(colour >> 24)});
  return UIA::TestImages::writePng(
      UIA::TestImages::PngParams(int(pixels.front().size()), int(pixels.size()), PNG_COLOR_TYPE_RGBA, 8, rows));
}

} // namespace ZV::ZWL::TestPictures

#include <fstream>
#include <string>

#include "ui/picture/Picture.h"

namespace ZV::ZWL::TestPictures {

// The picture as an RGBA PNG file (straight alpha), for looking at what a test painted.
inline void savePng(UIA::Picture const& picture, std::string const& path) {
  std::vector<std::vector<uint32_t>> pixels;
  for (int y = 0; y < picture.getHeight(); ++y)
    pixels.emplace_back(picture.getRow(y), picture.getRow(y) + picture.getWidth());
  if (pixels.empty() || pixels.front().empty()) return;
  const std::vector<uint8_t> bytes = png(pixels);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace ZV::ZWL::TestPictures
