#pragma once
// Where source pixels go: a plain rectangle, a tiled rectangle, one animation frame, or a
// nine-slice placement whose corners stay fixed while edges and centre are repeated.
// All destination coordinates are local; every destination rectangle is clipped to the
// destination's drawable area and to the source picture.
#include <algorithm>
#include <cstdint>

#include "ui/picture/Picture.h"
#include "ui/picture/PictureCombinerFunctors.h"
#include "ui/picture/RectMath.h"

namespace ZV::UIA {

template <class Functor>
class PictureCombiner {
public:
  PictureCombiner(Picture& destination, Functor& functor) : m_dst(destination), m_functor(&functor) {}
  virtual ~PictureCombiner() = default;

  // The area (sx, sy, w, h) of src onto (x, y, w, h).
  void combine(int32_t x, int32_t y, int32_t w, int32_t h, const Picture& src, int32_t sx, int32_t sy) {
    using namespace PictureDetail;
    const ZV::GP::Rect whole = normalised(x, y, w, h);
    ZV::GP::Rect r = whole.intersection(m_dst.getDrawableArea());
    if (r.isEmpty()) return;
    // Each destination pixel keeps its source pixel; those whose source lies outside the source
    // picture are left alone.
    int64_t ssx = int64_t(sx) + (r.left - whole.left), ssy = int64_t(sy) + (r.top - whole.top);
    const int64_t cutLeft = std::max<int64_t>(0, -ssx), cutTop = std::max<int64_t>(0, -ssy);
    const int64_t width = std::min<int64_t>(int64_t(r.right) - r.left - cutLeft, src.getWidth() - (ssx + cutLeft));
    const int64_t height = std::min<int64_t>(int64_t(r.bottom) - r.top - cutTop, src.getHeight() - (ssy + cutTop));
    if (width <= 0 || height <= 0) return;
    r.left += int32_t(cutLeft);
    r.top += int32_t(cutTop);
    r.right = r.left + int32_t(width);
    r.bottom = r.top + int32_t(height);
    m_functor->combineArea(m_dst, r, src, {int32_t(ssx + cutLeft), int32_t(ssy + cutTop)});
  }

  // Tiles (x, y, w, h) with the area (sx, sy, sw, sh), the tiling phase anchored at the uncut
  // rectangle's top-left. An empty source area tiles nothing.
  void combineAndRepeatSource(int32_t x, int32_t y, int32_t w, int32_t h, const Picture& src, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    using namespace PictureDetail;
    if (sw <= 0 || sh <= 0) return;
    const ZV::GP::Rect whole = normalised(x, y, w, h);
    const ZV::GP::Rect r = whole.intersection(m_dst.getDrawableArea());
    if (r.isEmpty()) return;
    const int32_t phaseX = int32_t((int64_t(r.left) - whole.left) % sw);
    const int32_t phaseY = int32_t((int64_t(r.top) - whole.top) % sh);
    int32_t tileSy = sy + phaseY, tileH = sh - phaseY;
    for (int32_t ty = r.top; ty < r.bottom;) {
      const int32_t rowH = std::min<int64_t>(tileH, int64_t(r.bottom) - ty);
      int32_t tileSx = sx + phaseX, tileW = sw - phaseX;
      for (int32_t tx = r.left; tx < r.right;) {
        const int32_t colW = std::min<int64_t>(tileW, int64_t(r.right) - tx);
        combine(tx, ty, colW, rowH, src, tileSx, tileSy);
        tx += colW;
        tileSx = sx;
        tileW = sw;
      }
      ty += rowH;
      tileSy = sy;
      tileH = sh;
    }
  }

  // One animation frame (or srcRect of it) at (x, y).
  void combineApplySourceAnimations(int32_t x, int32_t y, const Picture& src, uint32_t frame, const ZV::GP::Rect* srcRect) {
    int64_t sx = 0, sy = 0, w = src.getWidth(), h = src.getHeight();
    if (srcRect) {
      sx = srcRect->left;
      sy = srcRect->top;
      w = int64_t(srcRect->right) - srcRect->left;
      h = int64_t(srcRect->bottom) - srcRect->top;
    }
    const uint32_t n = src.getNumAnimations();
    if (n > 1) {
      const int64_t index = std::min(frame, n - 1);
      if (src.getAnimationOrientation() != PictureProperties::eVertical) {
        sx += index * (src.getWidth() / int64_t(n));
        if (!srcRect) w = src.getWidth() / int64_t(n);
      } else {
        sy += index * (src.getHeight() / int64_t(n));
        if (!srcRect) h = src.getHeight() / int64_t(n);
      }
    }
    if (sx >= src.getWidth() || sy >= src.getHeight()) return;
    combine(x, y, clamp32(w), clamp32(h), src, clamp32(sx), clamp32(sy));
  }

  // One frame nine-sliced into dst: corners fixed, edges and centre repeated.
  void combineStretchedApplySourceAnimation(const ZV::GP::Rect& dst, const Picture& src, uint32_t frame, const ZV::GP::Rect* clip) {
    const uint32_t n = src.getNumAnimations();
    const uint32_t k = n > 0 ? std::min(frame, n - 1) : 0;
    const bool vertical = src.getAnimationOrientation() == PictureProperties::eVertical;
    const int32_t fx = n < 2 || vertical ? 0 : int32_t(k * uint32_t(src.getWidth() / int32_t(n)));
    const int32_t fy = n < 2 || !vertical ? 0 : int32_t(k * uint32_t(src.getHeight() / int32_t(n)));
    const int32_t fw = int32_t(src.getAnimationWidth()), fh = int32_t(src.getAnimationHeight());

    if (src.getResizeFlags() == 0) {
      if (fx >= src.getWidth() || fy >= src.getHeight()) return;
      if (!clip) {
        combine(dst.left, dst.top, fw, fh, src, fx, fy);
        return;
      }
      ClipScope scope(m_dst, *clip);
      combine(dst.left, dst.top, fw, fh, src, fx, fy);
      return;
    }

    const int32_t left = src.isHorzResizable() ? src.getFixedLeft() : 0;
    const int32_t right = src.isHorzResizable() ? src.getFixedRight() : 0;
    const int32_t top = src.isVertResizable() ? src.getFixedTop() : 0;
    const int32_t bottom = src.isVertResizable() ? src.getFixedBottom() : 0;
    const int32_t mw = fw - left - right, mh = fh - top - bottom;
    if (mw < 1 || mh < 1 || left < 0 || right < 0 || top < 0 || bottom < 0) return;
    const auto& flags = src.getEmptyAreaFlags();
    const uint32_t empty = k < flags.size() ? flags[k] : 0;

    ClipScope scope(m_dst, clip ? *clip : dst);
    const int32_t L = dst.left, T = dst.top, R = dst.right, B = dst.bottom;
    // Edges and centre span what the corners leave; a target smaller than its borders leaves
    // them no room, and they are then not drawn at all (never mirrored).
    const int32_t midW = R - right - (L + left), midH = B - bottom - (T + top);
    auto corner = [&](uint32_t bit, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy) {
      if (!(empty & bit) && w > 0 && h > 0) combine(x, y, w, h, src, sx, sy);
    };
    auto tile = [&](uint32_t bit, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
      if (!(empty & bit) && w > 0 && h > 0) combineAndRepeatSource(x, y, w, h, src, sx, sy, sw, sh);
    };
    if (top > 0) {
      corner(1, L, T, left, top, fx, fy);
      tile(2, L + left, T, midW, top, fx + left, fy, mw, top);
      corner(4, R - right, T, right, top, fx + left + mw, fy);
    }
    tile(8, L, T + top, left, midH, fx, fy + top, left, mh);
    tile(16, L + left, T + top, midW, midH, fx + left, fy + top, mw, mh);
    tile(32, R - right, T + top, right, midH, fx + left + mw, fy + top, right, mh);
    if (bottom > 0) {
      corner(64, L, B - bottom, left, bottom, fx, fy + top + mh);
      tile(128, L + left, B - bottom, midW, bottom, fx + left, fy + top + mh, mw, bottom);
      corner(256, R - right, B - bottom, right, bottom, fx + left + mw, fy + top + mh);
    }
  }

private:
  static int32_t clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

  // Limits drawing to a rectangle (within the current clip) for one placement, then puts the
  // previous clip and origin back, leaving no clip when none was set.
  class ClipScope {
  public:
    ClipScope(Picture& picture, const ZV::GP::Rect& clip)
        : m_picture(picture), m_hadClip(picture.isClipSet()), m_clip(picture.getClipRect()), m_origin(picture.getOrigin()) {
      picture.setClipRect(m_hadClip ? clip.intersection(m_clip) : clip);
    }
    ~ClipScope() {
      m_picture.resetClipRect();
      m_picture.setOrigin(m_origin);
      if (m_hadClip) m_picture.setClipRect(m_clip);
    }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

  private:
    Picture& m_picture;
    bool m_hadClip;
    ZV::GP::Rect m_clip;
    ZV::GP::Point m_origin;
  };

  Picture& m_dst;
  Functor* m_functor;
};

template <class Functor>
void Picture::putPicture(int32_t x, int32_t y, const Picture& src, uint32_t frame, const ZV::GP::Rect* srcRect) {
  Functor functor;
  PictureCombiner<Functor>(*this, functor).combineApplySourceAnimations(x, y, src, frame, srcRect);
}

template <class Functor>
void Picture::putStretched(const ZV::GP::Rect& dst, const Picture& src, uint32_t frame, const ZV::GP::Rect* clip) {
  Functor functor;
  PictureCombiner<Functor>(*this, functor).combineStretchedApplySourceAnimation(dst, src, frame, clip);
}

extern template void Picture::putPicture<PictureCombinerFunctors::CopySource>(int32_t, int32_t, const Picture&, uint32_t, const ZV::GP::Rect*);
extern template void Picture::putPicture<PictureCombinerFunctors::BlendUsingAlpha>(int32_t, int32_t, const Picture&, uint32_t, const ZV::GP::Rect*);
extern template void Picture::putStretched<PictureCombinerFunctors::CopySource>(const ZV::GP::Rect&, const Picture&, uint32_t, const ZV::GP::Rect*);
extern template void Picture::putStretched<PictureCombinerFunctors::BlendUsingAlpha>(const ZV::GP::Rect&, const Picture&, uint32_t, const ZV::GP::Rect*);

} // namespace ZV::UIA
