#pragma once
// The one rule for compositing a straight-alpha colour 0xAARRGGBB onto a stored pixel.
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace ZV::UIA::PictureSCALAR {

// Exact straight-alpha source-over, rounding at every division: an opaque colour gives back the
// colour, a transparent colour gives back an opaque pixel unchanged.
inline uint32_t compositeExact(uint32_t dst, uint32_t colour) {
  const uint32_t a = colour >> 24;
  if (a == 255) return colour;
  const uint32_t d = dst >> 24;
  const uint32_t f = (255 - a) * d;
  const uint32_t g = (f + 127) / 255;
  const uint32_t h = a + g;
  if (h == 0) return 0;
  uint32_t result = std::min<uint32_t>(h, 255) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t c = (colour >> shift) & 0xFF;
    const uint32_t dc = (dst >> shift) & 0xFF;
    const uint32_t v = (c * a + (dc * f + 127) / 255 + h / 2) / h;
    result |= std::min<uint32_t>(v, 255) << shift;
  }
  return result;
}

// The older approximation: colour mixed by 256ths, alpha byte cleared.
inline uint32_t compositeLegacy(uint32_t dst, uint32_t colour) {
  const uint32_t a = colour >> 24;
  if (a == 255) return colour;
  if (a == 0) return dst;
  uint32_t result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t c = (colour >> shift) & 0xFF;
    const uint32_t dc = (dst >> shift) & 0xFF;
    result |= ((c * a + dc * (256 - a)) >> 8) << shift;
  }
  return result;
}

inline uint32_t compositePixel(uint32_t dst, uint32_t colour, bool legacy) {
  return legacy ? compositeLegacy(dst, colour) : compositeExact(dst, colour);
}

// A run of pixels composited with one translucent colour (alpha neither 0 nor 255).
void fillLineTransparentImpl(uint32_t* pixels, size_t count, uint32_t colour, bool legacy);

// A run of pixels set to one colour.
inline void fillLineOpaque(uint32_t* pixels, size_t count, uint32_t colour) {
  std::fill_n(pixels, count, colour);
}

} // namespace ZV::UIA::PictureSCALAR
