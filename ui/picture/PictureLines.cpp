// Plain (Bresenham) and anti-aliased (Wu-style, integer) lines.
#include <cmath>
#include <cstdlib>

#include "ui/picture/Picture.h"
#include "ui/picture/RectMath.h"

namespace ZV::UIA {

using ZV::GP::Rect;
using namespace PictureDetail;

namespace PICTURE_DETAIL {

// Walks the Bresenham pixels from (x0, y0) towards (x1, y1), end point excluded, handing each to
// plot(x, y); plot returns false to stop the walk.
template <class Plot>
void walkBresenham(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Plot plot) {
  const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
  const int32_t sx = dx >= 0 ? 1 : -1, sy = dy >= 0 ? 1 : -1;
  const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
  int64_t x = x0, y = y0;
  if (2 * adx > 2 * ady) {
    int64_t e = 2 * ady - adx;
    if (!plot(int32_t(x), int32_t(y))) return;
    for (;;) {
      if (e >= 0) {
        y += sy;
        e -= 2 * adx;
      }
      x += sx;
      e += 2 * ady;
      if (x == x1 || !plot(int32_t(x), int32_t(y))) return;
    }
  }
  if (dy == 0) return;
  int64_t e = 2 * adx - ady;
  if (!plot(int32_t(x), int32_t(y))) return;
  for (;;) {
    if (e >= 0) {
      x += sx;
      e -= 2 * ady;
    }
    y += sy;
    e += 2 * adx;
    if (y == y1 || !plot(int32_t(x), int32_t(y))) return;
  }
}

// The clipped walk: plots the pixels of the unclipped line that lie inside clip, and stops once
// the walk has passed the clip along the major axis.
void drawLineBresenham(Picture& picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, const Rect& clip) {
  const bool xMajor = std::llabs(int64_t(x1) - x0) > std::llabs(int64_t(y1) - y0);
  const bool forward = xMajor ? x1 >= x0 : y1 >= y0;
  walkBresenham(x0, y0, x1, y1, [&](int32_t x, int32_t y) {
    const int32_t major = xMajor ? x : y;
    const int32_t lo = xMajor ? clip.left : clip.top, hi = xMajor ? clip.right : clip.bottom;
    if (forward ? major >= hi : major < lo) return false;
    if (contains(clip, x, y)) picture.setPixelUC(x, y, colour);
    return true;
  });
}

} // namespace PICTURE_DETAIL

void Picture::drawLineUC(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
  PICTURE_DETAIL::walkBresenham(x0, y0, x1, y1, [&](int32_t x, int32_t y) {
    setPixelUC(x, y, colour);
    return true;
  });
}

void Picture::drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
  const Rect clip = getDrawableArea();
  if (clip.isEmpty()) return;
  // Every pixel of the walk lies in the bounding box of its end points.
  if (contains(clip, x0, y0) && contains(clip, x1, y1))
    drawLineUC(x0, y0, x1, y1, colour);
  else
    PICTURE_DETAIL::drawLineBresenham(*this, x0, y0, x1, y1, colour, clip);
}

void Picture::drawLineAA(float x0, float y0, float x1, float y1, uint32_t colour) {
  // Coordinates are kept within 2^24 pixels (far beyond any picture), so that the scaled
  // fixed-point products below stay within 64 bits; others, and NaN, draw nothing.
  for (float v : {x0, y0, x1, y1})
    if (!(std::fabs(v) < 16777216.0f)) return;
  const Rect clip = getDrawableArea();
  if (m_clipSet) {
    const Rect box{int32_t(std::min(x0, x1)), int32_t(std::min(y0, y1)), int32_t(std::max(x0, x1)) + 1,
                   int32_t(std::max(y0, y1)) + 1};
    if (box.intersection(clip).isEmpty()) return;
  }
  const int64_t A = colour >> 24;
  const uint32_t rgb = colour & 0x00FFFFFFu;
  const int64_t DX = int64_t(double(A) * (double(x1) - x0));
  const int64_t DY = int64_t(double(A) * (double(y1) - y0));
  const bool yMajor = std::llabs(DX) < std::llabs(DY);
  double major0 = yMajor ? y0 : x0, minor0 = yMajor ? x0 : y0;
  double major1 = yMajor ? y1 : x1, minor1 = yMajor ? x1 : y1;
  int64_t T = yMajor ? DY : DX, U = yMajor ? DX : DY;
  if (T < 0) {
    std::swap(major0, major1);
    std::swap(minor0, minor1);
    T = -T;
    U = -U;
  }
  if (T == 0) return;

  auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  // Plots the two pixels across the minor axis at major position k, coverage scaled by
  // factor / T.
  auto plotPair = [&](int64_t k, int64_t W, int64_t factor) {
    const int64_t m = floorDiv(W, T);
    const int64_t r = W - m * T;
    const int64_t c0 = A * (T - r) / T * factor / T;
    const int64_t c1 = A * r / T * factor / T;
    const int64_t ks[2] = {m, m + 1};
    const int64_t cs[2] = {c0, c1};
    for (int n = 0; n < 2; ++n) {
      const int64_t px = yMajor ? ks[n] : k, py = yMajor ? k : ks[n];
      if (px < clip.left || px >= clip.right || py < clip.top || py >= clip.bottom) continue;
      setPixelUC(int32_t(px), int32_t(py), rgb | (uint32_t(cs[n]) << 24));
    }
  };
  const int64_t i = int64_t(std::floor(major0 + 0.5));
  int64_t W = int64_t((double(i) - major0) * double(U) + minor0 * double(T));
  const int64_t F0 = ((int64_t((major0 + 0.5) * double(T)) % T) + T) % T;
  const int64_t j = int64_t(std::floor(major1 + 0.5));
  const int64_t W1 = int64_t((double(j) - major1) * double(U) + minor1 * double(T));
  const int64_t F1 = ((int64_t((major1 + 0.5) * double(T)) % T) + T) % T;

  plotPair(i, W, T - F0);
  // Walk only the positions that can reach the clip.
  const int64_t lo = yMajor ? clip.top : clip.left, hi = yMajor ? clip.bottom : clip.right;
  int64_t k = std::max(i + 1, lo);
  W += (k - i) * U;
  const int64_t last = std::min(j - 1, hi - 1);
  for (; k <= last; ++k, W += U) plotPair(k, W, T);
  // The end is composited also when it falls on the start pixel (a dot, a line shorter than a
  // pixel): j >= i, since the major coordinate increases.
  plotPair(j, W1, F1);
}

} // namespace ZV::UIA
