/*
 * Storage and drawing primitives of Picture. Pixels live in one byte block that is kept when the
 * size shrinks unless force is given. Drawing calls take local coordinates, cut them to
 * getDrawableArea and pass them to the UC variants, which index through pixelAt with the origin
 * added. setSize resets the origin and the clip, and setOrigin re-cuts a clip that is set. Line
 * and fill calls draw nothing for colours with alpha 0, write opaque colours directly and blend
 * the others with PictureSCALAR using the legacy-compositing flag.
 */
#include "ui/picture/Picture.h"

#include <algorithm>
#include <cstring>

#include "ui/picture/PixelRule.h"
#include "ui/picture/RectMath.h"

namespace ZV::UIA {

using ZV::GP::Point;
using ZV::GP::Rect;
using namespace PictureDetail;

bool Picture::reallocData(int32_t width, int32_t height, bool force) {
  // Sizes come from files: computed in 64 bits and capped before anything is allocated.
  if (width < 0 || height < 0) return false;
  // The size is multiplied in 64 bits. For example, 8192 x 8192 x 4 = 268435456 equals kMaxBytes
  // and is accepted, while a width of 8193 fails.
  const uint64_t needed = uint64_t(width) * uint64_t(height) * 4;
  if (needed > kMaxBytes) return false;
  // The block is replaced only when the size changes and either grows or force is set. An equal
  // size never reallocates, even with force.
  if (needed != m_capacity && (needed > m_capacity || force)) {
    // A zero-pixel picture still gets a 16-byte block, so m_block is non-null and the call
    // succeeds.
    const uint64_t size = needed == 0 ? 16 : needed;
    // The old block is freed and the members emptied before allocating, so a throwing new leaves
    // an empty picture.
    m_block.reset();
    m_pixels = nullptr;
    m_capacity = 0;
    m_block.reset(new uint8_t[size]);
    m_pixels = reinterpret_cast<uint32_t*>(m_block.get());
    // The cast cannot overflow, because size is at most kMaxBytes (2^28).
    m_capacity = uint32_t(size);
  }
  return m_block != nullptr;
}

bool Picture::setSize(int32_t width, int32_t height, bool force) {
  if (width < 0 || height < 0) return false;
  if (!reallocData(width, height, force)) return false;
  m_width = width;
  m_height = height;
  // The origin is reset before resetClipRect, which builds the full-size clip.
  m_origin = {0, 0};
  resetClipRect();
  return true;
}

uint32_t Picture::getAnimationWidth() const {
  if (getAnimationOrientation() == eVertical) return uint32_t(m_width);
  // Frames lie side by side: width 90 with 3 frames gives 30; integer division drops any
  // remainder.
  return uint32_t(m_width) / std::max<uint32_t>(getNumAnimations(), 1);
}

uint32_t Picture::getAnimationHeight() const {
  if (getAnimationOrientation() == eVertical) return uint32_t(m_height) / std::max<uint32_t>(getNumAnimations(), 1);
  return uint32_t(m_height);
}

void Picture::setClipRect(const Rect& rect) {
  // The local rectangle that maps onto pixels, with left and top clamped to 0. For example, origin
  // (10,5) on 100x50 gives {0,0,90,45}.
  const Rect visible{std::max(0, -m_origin.x), std::max(0, -m_origin.y), m_width - m_origin.x,
                     m_height - m_origin.y};
  const Rect cut = rect.intersection(visible);
  // An empty cut still counts as a set clip, so all later clipped drawing does nothing.
  m_clipRect = (visible.isEmpty() || rect.isEmpty() || cut.isEmpty()) ? Rect{0, 0, 0, 0} : cut;
  m_clipSet = true;
}

void Picture::resetClipRect() {
  m_clipSet = false;
  m_clipRect = {0, 0, m_width, m_height};
}

void Picture::setOrigin(const Point& origin) {
  if (!m_clipSet) {
    m_origin = origin;
    return;
  }
  // Keep the clip on the same pixels, then cut it to what is visible from the new origin.
  const int32_t dx = m_origin.x - origin.x, dy = m_origin.y - origin.y;
  // The clip is moved by the origin change so it covers the same pixels. For example, moving the
  // origin from (0,0) to (5,0) turns a clip left of 20 into 15.
  const Rect shifted{m_clipRect.left + dx, m_clipRect.top + dy, m_clipRect.right + dx, m_clipRect.bottom + dy};
  m_origin = origin;
  setClipRect(shifted);
}

Rect Picture::getDrawableArea() const {
  if (m_clipSet) return m_clipRect;
  return {-m_origin.x, -m_origin.y, m_width - m_origin.x, m_height - m_origin.y};
}

void Picture::clear(uint32_t colour) {
  // Fills the whole buffer with the colour as is, ignoring origin, clip and alpha.
  if (m_pixels) PictureSCALAR::fillLineOpaque(m_pixels, size_t(m_width) * size_t(m_height), colour);
}

void Picture::setPixelUC(int32_t x, int32_t y, uint32_t colour) {
  uint32_t& p = pixelAt(x, y);
  // Always composites, even for opaque or fully transparent colours.
  p = PictureSCALAR::compositePixel(p, colour, m_legacyCompositing);
}

void Picture::plotClipped(int32_t x, int32_t y, uint32_t colour, const Rect& clip) {
  if (contains(clip, x, y)) setPixelUC(x, y, colour);
}

void Picture::drawLineHUC(int32_t x, int32_t y, int32_t length, uint32_t colour) {
  const uint32_t a = colour >> 24;
  if (a == 0 || length == 0) return;
  // A negative length runs leftwards and ends before x: x 10 with length -4 covers 6 to 9.
  const int32_t start = length >= 0 ? x : x + length;
  uint32_t* run = &pixelAt(start, y);
  // Negates in 64 bits, so INT32_MIN does not overflow.
  const size_t count = size_t(length >= 0 ? length : -int64_t(length));
  if (a == 255)
    PictureSCALAR::fillLineOpaque(run, count, colour);
  else
    PictureSCALAR::fillLineTransparentImpl(run, count, colour, m_legacyCompositing);
}

void Picture::drawLineH(int32_t x, int32_t y, int32_t length, uint32_t colour) {
  const Rect r = normalised(x, y, length, 1).intersection(getDrawableArea());
  if (!r.isEmpty()) drawLineHUC(r.left, r.top, r.right - r.left, colour);
}

void Picture::drawLineVUC(int32_t x, int32_t y, int32_t length, uint32_t colour) {
  const uint32_t a = colour >> 24;
  if (a == 0 || length == 0) return;
  const int32_t start = length >= 0 ? y : y + length;
  const int32_t count = length >= 0 ? length : -length;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t& p = pixelAt(x, start + i);
    p = a == 255 ? colour : PictureSCALAR::compositePixel(p, colour, m_legacyCompositing);
  }
}

void Picture::drawLineV(int32_t x, int32_t y, int32_t length, uint32_t colour) {
  const Rect r = normalised(x, y, 1, length).intersection(getDrawableArea());
  if (!r.isEmpty()) drawLineVUC(r.left, r.top, r.bottom - r.top, colour);
}

void Picture::drawRectangle(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  const Rect r = normalised(x, y, w, h);
  const Rect c = r.intersection(getDrawableArea());
  if (c.isEmpty()) return;
  // Only the sides that survive the clip uncut are drawn; an uncut rectangle gives the top row,
  // the bottom row when at least two rows high and the columns between them.
  const bool top = c.top == r.top;
  // The bottom row is drawn only for rectangles at least two rows high, so a one-row rectangle is
  // not drawn twice.
  const bool bottom = c.bottom == r.bottom && r.bottom - r.top >= 2;
  if (top) drawLineHUC(c.left, r.top, c.right - c.left, colour);
  if (bottom) drawLineHUC(c.left, r.bottom - 1, c.right - c.left, colour);
  // The side columns skip the rows already drawn. An uncut {0,0,10,5} draws rows 0 and 4, then x 0
  // and 9 over rows 1 to 3.
  const int32_t colTop = c.top + (top ? 1 : 0);
  const int32_t colBottom = c.bottom - (bottom ? 1 : 0);
  if (colBottom <= colTop) return;
  // A side is drawn only when the clip leaves that edge in place.
  if (c.left == r.left) drawLineVUC(r.left, colTop, colBottom - colTop, colour);
  if (c.right == r.right) drawLineVUC(r.right - 1, colTop, colBottom - colTop, colour);
}

void Picture::fillAreaUC(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  const uint32_t a = colour >> 24;
  if (a == 0) return;
  const Rect r = normalised(x, y, w, h);
  const int32_t width = r.right - r.left, rows = r.bottom - r.top;
  if (width <= 0 || rows <= 0) return;
  // Whole rows (or a single row) are one run.
  const bool oneRun = width == m_width || rows == 1;
  const size_t runLength = oneRun ? size_t(width) * size_t(rows) : size_t(width);
  const int32_t runs = oneRun ? 1 : rows;
  for (int32_t i = 0; i < runs; ++i) {
    uint32_t* run = &pixelAt(r.left, r.top + i);
    if (a == 255)
      PictureSCALAR::fillLineOpaque(run, runLength, colour);
    else
      PictureSCALAR::fillLineTransparentImpl(run, runLength, colour, m_legacyCompositing);
  }
}

void Picture::fillArea(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  const Rect r = normalised(x, y, w, h).intersection(getDrawableArea());
  if (!r.isEmpty()) fillAreaUC(r.left, r.top, r.right - r.left, r.bottom - r.top, colour);
}

void Picture::setAreaColor(const Rect& rect, uint32_t colour) {
  // Unclipped, and it writes the colour opaquely whatever its alpha.
  for (int32_t y = rect.top; y < rect.bottom; ++y)
    if (rect.right > rect.left) PictureSCALAR::fillLineOpaque(&pixelAt(rect.left, y), size_t(rect.right - rect.left), colour);
}

void Picture::invertArea(int32_t x, int32_t y, int32_t w, int32_t h) {
  const Rect r = normalised(x, y, w, h).intersection(getDrawableArea());
  if (r.isEmpty()) return;
  for (int32_t row = r.top; row < r.bottom; ++row) {
    uint32_t* p = &pixelAt(r.left, row);
    // Flips the red, green and blue bytes; alpha stays unchanged.
    for (int32_t i = 0; i < r.right - r.left; ++i) p[i] ^= 0x00FFFFFFu;
  }
}

} // namespace ZV::UIA
