#include "ui/picture/PictureCombinerFunctors.h"

#include <cstring>

#include "ui/picture/Picture.h"
#include "ui/picture/PixelRule.h"

namespace ZV::UIA {

using ZV::GP::Point;
using ZV::GP::Rect;

namespace {

inline uint32_t div255(uint32_t v) { return (v + (v >> 8) + 1) >> 8; }

// Visits the pixel pairs of an area in an order that is safe when source and destination are
// the same picture and the areas overlap (rows bottom-up and pixels right to left where the
// destination lies after the source). Rows that do not overlap are handed over as whole runs.
template <class RowOp>
void forEachRow(Picture& dst, int32_t x, int32_t y, int32_t w, int32_t h, const Picture& src, int32_t sx, int32_t sy, RowOp rowOp) {
  if (w <= 0 || h <= 0) return;
  const Point o = dst.getOrigin();
  const bool same = &dst == &src;
  const bool upwards = same && y + o.y > sy;
  for (int32_t i = 0; i < h; ++i) {
    const int32_t row = upwards ? h - 1 - i : i;
    uint32_t* d = dst.getRow(y + o.y + row) + (x + o.x);
    const uint32_t* s = src.getRow(sy + row) + sx;
    const bool backwards = same && d > s && d < s + w;
    rowOp(d, s, size_t(w), backwards);
  }
}

// Applies a per-pixel operation over one row, in the safe direction for overlapping rows.
template <class PixelOp>
void eachPixel(uint32_t* d, const uint32_t* s, size_t n, bool backwards, PixelOp op) {
  if (backwards) {
    for (size_t i = n; i-- > 0;) d[i] = op(d[i], s[i]);
    return;
  }
  // Four pixels per step where the rows do not overlap; same arithmetic as single pixels.
  size_t i = 0;
  if (d + n <= s || s + n <= d) {
    for (; i + 4 <= n; i += 4) {
      d[i] = op(d[i], s[i]);
      d[i + 1] = op(d[i + 1], s[i + 1]);
      d[i + 2] = op(d[i + 2], s[i + 2]);
      d[i + 3] = op(d[i + 3], s[i + 3]);
    }
  }
  for (; i < n; ++i) d[i] = op(d[i], s[i]);
}

inline uint32_t copyLegacy(uint32_t d, uint32_t s) {
  const uint32_t a = s >> 24;
  if (a == 255) return s;
  if (a == 0) return d;
  uint32_t result = a << 24;
  for (int shift = 0; shift < 24; shift += 8)
    result |= ((((d >> shift) & 0xFF) * (255 - a) + ((s >> shift) & 0xFF) * a) >> 8) << shift;
  return result;
}

inline uint32_t mix(uint32_t d, uint32_t colour, uint32_t w) {
  uint32_t result = d & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8)
    result |= div255(((d >> shift) & 0xFF) * (255 - w) + ((colour >> shift) & 0xFF) * w) << shift;
  return result;
}

} // namespace

void Picture::copyAreaUC(int32_t x, int32_t y, int32_t w, int32_t h, const Picture& src, int32_t sx, int32_t sy) {
  if (!src.getAlphaChannel()) {
    forEachRow(*this, x, y, w, h, src, sx, sy, [](uint32_t* d, const uint32_t* s, size_t n, bool) {
      std::memmove(d, s, n * 4);
    });
    return;
  }
  if (!m_legacyCompositing && !src.getUseLegacyAlphaCompositing()) {
    forEachRow(*this, x, y, w, h, src, sx, sy, [](uint32_t* d, const uint32_t* s, size_t n, bool back) {
      eachPixel(d, s, n, back, [](uint32_t dp, uint32_t sp) { return PictureSCALAR::compositeExact(dp, sp); });
    });
    return;
  }
  forEachRow(*this, x, y, w, h, src, sx, sy, [](uint32_t* d, const uint32_t* s, size_t n, bool back) {
    eachPixel(d, s, n, back, copyLegacy);
  });
}

namespace PictureCombinerFunctors {

void CopySource::combineArea(Picture& dst, const Rect& area, const Picture& src, Point s) const {
  if (area.top >= area.bottom || area.right - area.left <= 0) return;
  dst.copyAreaUC(area.left, area.top, area.right - area.left, area.bottom - area.top, src, s.x, s.y);
}

void BlendUsingAlpha::combineArea(Picture& dst, const Rect& area, const Picture& src, Point s) const {
  if (area.top >= area.bottom || area.right - area.left <= 0) return;
  forEachRow(dst, area.left, area.top, area.right - area.left, area.bottom - area.top, src, s.x, s.y,
             [](uint32_t* d, const uint32_t* sp, size_t n, bool back) {
               eachPixel(d, sp, n, back, [](uint32_t dp, uint32_t spx) {
                 return mix(dp, spx, div255((spx >> 24) * (dp >> 24)));
               });
             });
}

void DyeUsingAlphaMask::combineArea(Picture& dst, const Rect& area, const Picture& src, Point s) const {
  if (area.top >= area.bottom || area.right - area.left <= 0) return;
  const uint32_t c = colour;
  forEachRow(dst, area.left, area.top, area.right - area.left, area.bottom - area.top, src, s.x, s.y,
             [c](uint32_t* d, const uint32_t* sp, size_t n, bool back) {
               eachPixel(d, sp, n, back, [c](uint32_t dp, uint32_t spx) {
                 return mix(dp, c, div255((spx >> 24) * (c >> 24)));
               });
             });
}

} // namespace PictureCombinerFunctors
} // namespace ZV::UIA
