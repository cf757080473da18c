/*
 * Draws widget content into a picture in device pixels. Each logical coordinate is multiplied by
 * the backing scale factor; points are rounded half away from zero and rectangles rounded outward
 * before reaching the picture. At scale 1 lines use the picture's own line drawing, and at other
 * scales they are stroked through the AGG rasteriser. Lazy pictures are resolved at the current
 * scale first, and a handle that yields none draws nothing. Rotated text is rendered into a
 * scratch picture turned a quarter turn and then copied back. A change of logical size or scale
 * resizes and clears the picture.
 */
#include "zwl/draw/BackgroundDrawingCanvas.h"

#include <agg_basics.h>
#include <agg_clip_liang_barsky.h>
#include <agg_conv_stroke.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ui/font/Font.h"
#include "ui/picture/Picture.h"
#include "ui/picture/PictureCombiner.h"
#include "ui/picture/PictureCombinerFunctors.h"
#include "zwl/Core/Lib.h"
#include "zwl/resource/LazyPicture.h"

namespace ZV::ZWL {
namespace {

using ZV::GP::Point;
using ZV::GP::Rect;

// Device coordinates are computed in double and held within +-2^29, far beyond any picture, so
// that no logical value, however large, wraps around into the picture and the picture code's
// own sums of coordinates (edges less borders, widths) stay within 32 bits.
constexpr double kDeviceLimit = double(1 << 29);

// NaN becomes 0, and values beyond ±2^29, infinities included, are clamped, so the int32_t cast is
// defined.
int32_t saturate(double v) {
  if (std::isnan(v)) return 0;
  return int32_t(std::clamp(v, -kDeviceLimit, kDeviceLimit));
}

// std::round rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t roundHalfAway(double v) { return saturate(std::round(v)); }

// Limits drawing to a further rectangle (local coordinates) within the current clip, then puts
// the previous clip back.
class ScopedClip {
public:
  // With no rectangle nothing changes. Otherwise the new clip is the rectangle cut to any clip
  // already set, so nested scopes only narrow it.
  ScopedClip(UIA::Picture& picture, Rect const* clip) : m_picture(picture), m_active(clip != nullptr) {
    if (!m_active) return;
    m_hadClip = picture.isClipSet();
    m_saved = picture.getClipRect();
    picture.setClipRect(m_hadClip ? clip->intersection(m_saved) : *clip);
  }
  // Restores the exact previous state, including having no clip at all.
  ~ScopedClip() {
    if (!m_active) return;
    if (m_hadClip)
      m_picture.setClipRect(m_saved);
    else
      m_picture.resetClipRect();
  }
  ScopedClip(ScopedClip const&) = delete;
  ScopedClip& operator=(ScopedClip const&) = delete;

private:
  UIA::Picture& m_picture;
  bool m_active;
  bool m_hadClip = false;
  Rect m_saved;
};

// Horizontal left and right become top and bottom; vertical bottom and top become left and
// right: the alignment turned with the text.
uint32_t turnedAlignment(uint32_t alignment) {
  // Any other bits are dropped. For example, left|bottom becomes top|left.
  uint32_t turned = 0;
  if (alignment & eAlignLeft) turned |= eAlignTop;
  if (alignment & eAlignRight) turned |= eAlignBottom;
  if (alignment & eAlignBottom) turned |= eAlignLeft;
  if (alignment & eAlignTop) turned |= eAlignRight;
  return turned;
}

using PixelFormat = agg::pixfmt_custom_blend_rgba<agg::comp_op_adaptor_rgba_plain<agg::rgba8, agg::order_bgra>,
                                                  agg::rendering_buffer>;

} // namespace

BackgroundDrawingCanvas::BackgroundDrawingCanvas()
    : m_picture(std::make_unique<UIA::Picture>()), m_scratch(std::make_unique<UIA::Picture>()) {
  // The compositing setting is read once, here, for the life of this canvas.
  m_picture->setUseLegacyAlphaCompositing(Lib::isSetUseLegacyAlphaCompositing());
}

BackgroundDrawingCanvas::~BackgroundDrawingCanvas() = default;

Point BackgroundDrawingCanvas::toDevice(Point const& point) const {
  // At scale 1.5, (3, 5) becomes (4.5, 7.5) and rounds to (5, 8).
  return {roundHalfAway(double(point.x) * m_scale), roundHalfAway(double(point.y) * m_scale)};
}

Rect BackgroundDrawingCanvas::toDevice(Rect const& rect) const {
  // Left and top use floor and right and bottom use ceil, so every touched pixel is covered. At
  // 1.5, {1, 1, 2, 2} becomes {1, 1, 3, 3}.
  return {saturate(std::floor(double(rect.left) * m_scale)), saturate(std::floor(double(rect.top) * m_scale)),
          saturate(std::ceil(double(rect.right) * m_scale)), saturate(std::ceil(double(rect.bottom) * m_scale))};
}

void BackgroundDrawingCanvas::setAlphaChannel(bool alpha) { m_picture->setAlphaChannel(alpha); }

void BackgroundDrawingCanvas::resetClip() { m_picture->resetClipRect(); }

// The clip is stored in device pixels; a later scale change does not convert it again.
void BackgroundDrawingCanvas::setClip(Rect const& rect) { m_picture->setClipRect(toDevice(rect)); }

void BackgroundDrawingCanvas::resetOrigin() {
  m_deviceOrigin = {0, 0};
  // The device origin is kept so resizePicture and getOrigin can use it.
  m_picture->setOrigin(m_deviceOrigin);
}

void BackgroundDrawingCanvas::setOrigin(Point const& origin) {
  m_deviceOrigin = toDevice(origin);
  m_picture->setOrigin(m_deviceOrigin);
}

Point BackgroundDrawingCanvas::getOrigin() const {
  // Converts back by division. At 1.5 a stored 5 reads as 3.33, which rounds to 3; it is not
  // always the value that was set (1 is stored as 2 and reads back as 1).
  return {roundHalfAway(double(m_deviceOrigin.x) / m_scale), roundHalfAway(double(m_deviceOrigin.y) / m_scale)};
}

void BackgroundDrawingCanvas::resizePicture() {
  // A negative logical size gives a zero-sized picture.
  const int32_t width = std::max(0, roundHalfAway(double(m_logicalSize.x) * m_scale));
  const int32_t height = std::max(0, roundHalfAway(double(m_logicalSize.y) * m_scale));
  // A size the picture refuses (beyond its limit) leaves the old picture; drawing stays inside
  // whatever the picture is.
  m_picture->setSize(width, height, true);
  // The kept origin is applied again to the resized picture, and the clear leaves it all 0.
  m_picture->setOrigin(m_deviceOrigin);
  m_picture->clear(0);
}

void BackgroundDrawingCanvas::onSize(Point const& size) {
  // An unchanged size keeps the picture and its contents.
  if (size == m_logicalSize) return;
  m_logicalSize = size;
  resizePicture();
}

void BackgroundDrawingCanvas::setBackingScaleFactor(float scale) {
  // A factor that is not a positive number would make every conversion meaningless.
  if (scale == m_scale || !(scale > 0.0f) || !std::isfinite(scale)) return;
  m_scale = scale;
  resizePicture();
}

void BackgroundDrawingCanvas::clear(uint32_t colour) { m_picture->clear(colour); }

void BackgroundDrawingCanvas::setPixel(Point const& point, uint32_t colour) {
  const Point p = toDevice(point);
  const Rect area = m_picture->getDrawableArea();
  // setPixelUC is only reached for a point inside the drawable area, so the clip holds.
  if (p.x >= area.left && p.x < area.right && p.y >= area.top && p.y < area.bottom) m_picture->setPixelUC(p.x, p.y, colour);
}

void BackgroundDrawingCanvas::strokeLine(double x1, double y1, double x2, double y2, uint32_t colour) {
  UIA::Picture& picture = *m_picture;
  const int32_t width = picture.getWidth(), height = picture.getHeight();
  // An empty or unallocated picture has nothing to draw into.
  if (width <= 0 || height <= 0 || !picture.getPixels()) return;
  const double w = m_scale;
  const Point origin = picture.getOrigin();
  // The rasteriser writes the raw buffer at absolute positions, so the picture's origin is added
  // to each endpoint.
  x1 += origin.x;
  y1 += origin.y;
  x2 += origin.x;
  y2 += origin.y;
  // Non-finite endpoints are dropped before any fixed-point conversion.
  for (double v : {x1, y1, x2, y2})
    if (!std::isfinite(v)) return;
  // The rasteriser works in 24.8 fixed point: a segment is first cut to the picture plus the
  // stroke's reach, which leaves every covered pixel as it was and keeps coordinates small.
  const double reach = w + 2.0;
  const agg::rect_d box(-reach, -reach, width + reach, height + reach);
  // A result of 4 or more means the whole segment lies outside the box.
  if (agg::clip_line_segment(&x1, &y1, &x2, &y2, box) >= 4) return;

  agg::path_storage path;
  path.move_to(x1, y1);
  path.line_to(x2, y2);
  agg::conv_stroke<agg::path_storage> stroke(path);
  // The stroke width is the scale, so a one-pixel logical line is m_scale device pixels wide. Butt
  // caps end it exactly at its endpoints.
  stroke.width(w);
  stroke.line_cap(agg::butt_cap);
  stroke.line_join(agg::round_join);
  stroke.inner_join(agg::inner_round);
  stroke.inner_miter_limit(1.01);

  agg::rasterizer_scanline_aa<> rasterizer;
  // No gamma: coverage is applied to alpha as is.
  rasterizer.gamma(agg::gamma_none());
  rasterizer.add_path(stroke);

  // Rows are width * 4 bytes, so the pixels are taken as packed 32-bit values in BGRA byte order.
  agg::rendering_buffer buffer(reinterpret_cast<agg::int8u*>(picture.getPixels()), unsigned(width), unsigned(height),
                               width * 4);
  PixelFormat pixels(buffer, agg::comp_op_src_over);
  agg::renderer_base<PixelFormat> base(pixels);
  // The maximum is inclusive, hence width - 1 and height - 1.
  base.clip_box(0, 0, width - 1, height - 1);
  agg::scanline_u8 scanline;
  // The colour is read as ARGB: bits 24–31 alpha, 16–23 red, 8–15 green, 0–7 blue.
  const agg::rgba8 colourRgba(agg::int8u(colour >> 16), agg::int8u(colour >> 8), agg::int8u(colour), agg::int8u(colour >> 24));
  agg::render_scanlines_aa_solid(rasterizer, scanline, base, colourRgba);
}

void BackgroundDrawingCanvas::drawLine(Point const& from, Point const& to, uint32_t colour, bool) {
  const Point a = toDevice(from), b = toDevice(to);
  // Exact comparison: only scale 1 uses the picture's own line, and every other scale is stroked.
  if (m_scale == 1.0f)
    m_picture->drawLine(a.x, a.y, b.x, b.y, colour);
  else
    strokeLine(a.x, a.y, b.x, b.y, colour);
}

void BackgroundDrawingCanvas::drawLineV(Point const& from, int32_t length, uint32_t colour) {
  const Point a = toDevice(from);
  if (m_scale == 1.0f)
    m_picture->drawLineV(a.x, a.y, length, colour);
  else
    strokeLine(a.x, a.y, a.x, a.y + double(length) * std::trunc(m_scale), colour);
}

void BackgroundDrawingCanvas::drawLineH(Point const& from, int32_t length, uint32_t colour) {
  const Point a = toDevice(from);
  if (m_scale == 1.0f)
    m_picture->drawLineH(a.x, a.y, length, colour);
  else
    strokeLine(a.x, a.y, a.x + double(length) * std::trunc(m_scale), a.y, colour);
}

void BackgroundDrawingCanvas::drawLineAA(float x1, float y1, float x2, float y2, uint32_t colour) {
  if (m_scale == 1.0f) {
    m_picture->drawLineAA(x1, y1, x2, y2, colour);
    return;
  }
  const double s = m_scale;
  // The endpoints are scaled and cut toward zero here, not rounded by toDevice. At 1.5, 3.7
  // becomes 5.55 and then 5.
  strokeLine(std::trunc(x1 * s), std::trunc(y1 * s), std::trunc(x2 * s), std::trunc(y2 * s), colour);
}

void BackgroundDrawingCanvas::drawRect(Rect const& rect, uint32_t colour) {
  const Rect r = toDevice(rect);
  // The picture takes position and size, so the device edges become a width and height.
  m_picture->drawRectangle(r.left, r.top, r.right - r.left, r.bottom - r.top, colour);
}

void BackgroundDrawingCanvas::fillRect(Rect const& rect, uint32_t colour) {
  const Rect r = toDevice(rect);
  m_picture->fillArea(r.left, r.top, r.right - r.left, r.bottom - r.top, colour);
}

void BackgroundDrawingCanvas::setAreaColor(Rect const& rect, uint32_t colour) {
  // The picture stores without any test; a rectangle rounded outward at a fractional scale
  // can reach one pixel past the picture, so it is cut to the picture here.
  const Point origin = m_picture->getOrigin();
  // The whole picture in origin-relative coordinates, the frame device rectangles are given in.
  const Rect bounds{-origin.x, -origin.y, m_picture->getWidth() - origin.x, m_picture->getHeight() - origin.y};
  const Rect r = toDevice(rect).intersection(bounds);
  // An empty cut or a picture without pixels stores nothing.
  if (!r.isEmpty() && m_picture->getPixels()) m_picture->setAreaColor(r, colour);
}

void BackgroundDrawingCanvas::invertArea(Rect const& rect) {
  const Rect r = toDevice(rect);
  m_picture->invertArea(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void BackgroundDrawingCanvas::drawPicture(Point const& at, LazyPicture const& picture, uint32_t animationIndex,
                                          Rect const* clip, PictureCombineMode mode) {
  // A handle that yields no picture at this scale draws nothing.
  if (UIA::Picture const* resolved = picture.resolve(m_scale)) drawPicture(at, *resolved, animationIndex, clip, mode);
}

void BackgroundDrawingCanvas::drawPicture(Point const& at, UIA::Picture const& picture, uint32_t animationIndex,
                                          Rect const* clip, PictureCombineMode mode) {
  const Point p = toDevice(at);
  Rect deviceClip;
  if (clip) deviceClip = toDevice(*clip);
  // The clip is narrowed only for this call, and the scope restores the previous one when it ends.
  ScopedClip scope(*m_picture, clip ? &deviceClip : nullptr);
  // Copy mode replaces the target pixels; every other mode blends by the source's alpha.
  if (mode == eCombineCopySource)
    m_picture->putPicture<UIA::PictureCombinerFunctors::CopySource>(p.x, p.y, picture, animationIndex, nullptr);
  else
    m_picture->putPicture<UIA::PictureCombinerFunctors::BlendUsingAlpha>(p.x, p.y, picture, animationIndex, nullptr);
}

void BackgroundDrawingCanvas::drawPictureStretched(Rect const& rect, LazyPicture const& picture, uint32_t animationIndex,
                                                   Rect const* clip, PictureCombineMode mode) {
  if (UIA::Picture const* resolved = picture.resolve(m_scale))
    drawPictureStretched(rect, *resolved, animationIndex, clip, mode);
}

void BackgroundDrawingCanvas::drawPictureStretched(Rect const& rect, UIA::Picture const& picture, uint32_t animationIndex,
                                                   Rect const* clip, PictureCombineMode mode) {
  const Rect r = toDevice(rect);
  Rect deviceClip;
  if (clip) deviceClip = toDevice(*clip);
  // The clip goes to putStretched as an argument here, not through ScopedClip.
  Rect const* c = clip ? &deviceClip : nullptr;
  if (mode == eCombineCopySource)
    m_picture->putStretched<UIA::PictureCombinerFunctors::CopySource>(r, picture, animationIndex, c);
  else
    m_picture->putStretched<UIA::PictureCombinerFunctors::BlendUsingAlpha>(r, picture, animationIndex, c);
}

void BackgroundDrawingCanvas::dyeUsingStretchedAlphaMask(Rect const& rect, uint32_t colour, LazyPicture const& mask,
                                                         uint32_t animationIndex, Rect const* clip) {
  if (UIA::Picture const* resolved = mask.resolve(m_scale))
    dyeUsingStretchedAlphaMask(rect, colour, *resolved, animationIndex, clip);
}

void BackgroundDrawingCanvas::dyeUsingStretchedAlphaMask(Rect const& rect, uint32_t colour, UIA::Picture const& mask,
                                                         uint32_t animationIndex, Rect const* clip) {
  const Rect r = toDevice(rect);
  Rect deviceClip;
  if (clip) deviceClip = toDevice(*clip);
  UIA::PictureCombinerFunctors::DyeUsingAlphaMask dye{colour};
  UIA::PictureCombiner<UIA::PictureCombinerFunctors::DyeUsingAlphaMask> combiner(*m_picture, dye);
  // The mask is stretched over r and, with colour, combined into the canvas through the dye
  // functor.
  combiner.combineStretchedApplySourceAnimation(r, mask, animationIndex, clip ? &deviceClip : nullptr);
}

void BackgroundDrawingCanvas::drawText(std::string const& text, Rect const& rect, UIA::Font const& font, uint32_t colour,
                                       eTextAlignment alignment, eTextRotation rotation) {
  // The font gets this canvas's scale before it renders into device coordinates.
  font.setBackingScaleFactor(m_scale);
  const Rect r = toDevice(rect);
  if (rotation == eTextHorizontal)
    font.renderTextMultiline(*m_picture, r, text, colour, UIA::Font::eAlignment(alignment), 0);
  else
    drawTextRotated(text, r, font, colour, alignment);
}

void BackgroundDrawingCanvas::drawTextRotated(std::string const& text, Rect const& r, UIA::Font const& font, uint32_t colour,
                                              eTextAlignment alignment) {
  // Sizes are taken in 64 bits so an edge difference cannot overflow. Empty rectangles and sizes
  // beyond int32 draw nothing.
  const int64_t width = int64_t(r.right) - r.left, height = int64_t(r.bottom) - r.top;
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return;
  UIA::Picture& target = *m_picture;
  // Only the part of the rectangle inside the picture is ever read or written; the scratch
  // picture covers that part, turned.
  const Point origin = target.getOrigin();
  const Rect bounds{-origin.x, -origin.y, target.getWidth() - origin.x, target.getHeight() - origin.y};
  const Rect visible = r.intersection(bounds);
  if (visible.isEmpty()) return;
  // Scratch (x, y) is target (left + y, bottom - 1 - x): x runs up the rectangle, y across it.
  const int32_t scratchWidth = int32_t(height), scratchHeight = int32_t(width);
  // When the scratch picture cannot take this size, nothing is drawn.
  if (!m_scratch->setSize(scratchWidth, scratchHeight, false)) return;
  m_scratch->clear(0);
  // For r = {10, 0, 40, 20} cut to visible {10, 5, 40, 20}, the scratch is 20 wide and 30 high. x
  // then runs from 0 to 15 and y from 0 to 30.
  const int32_t xFrom = r.bottom - visible.bottom, xTo = r.bottom - visible.top;
  const int32_t yFrom = visible.left - r.left, yTo = visible.right - r.left;
  for (int32_t y = yFrom; y < yTo; ++y)
    for (int32_t x = xFrom; x < xTo; ++x) {
      // The target's pixels are copied in first so the text is drawn over what is already there.
      // Rows are read at absolute positions, which is why the origin is added.
      const int32_t tx = r.left + y + origin.x, ty = r.bottom - 1 - x + origin.y;
      m_scratch->getRow(y)[x] = target.getRow(ty)[tx];
    }
  // Text laid along scratch x runs upward in the target, so the alignment is turned to match.
  font.renderTextMultiline(*m_scratch, Rect{0, 0, scratchWidth, scratchHeight}, text, colour,
                           UIA::Font::eAlignment(turnedAlignment(alignment)), 0);
  // The copy back goes through setPixelUC in the origin-relative frame and only inside the
  // drawable area, so the target's clip holds.
  const Rect clip = target.getDrawableArea();
  for (int32_t y = yFrom; y < yTo; ++y)
    for (int32_t x = xFrom; x < xTo; ++x) {
      const int32_t tx = r.left + y, ty = r.bottom - 1 - x;
      if (tx >= clip.left && tx < clip.right && ty >= clip.top && ty < clip.bottom)
        target.setPixelUC(tx, ty, m_scratch->getRow(y)[x]);
    }
}

// The same buffer strokeLine writes into directly, in device pixels at the current scale.
uint32_t* BackgroundDrawingCanvas::getRawData() const { return m_picture->getPixels(); }

} // namespace ZV::ZWL
