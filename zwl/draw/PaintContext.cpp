/*
 * Carries out the per-rectangle splitting of paint primitives. intersectBegin turns a drawing
 * rectangle in widget coordinates into window coordinates, cuts it to the widget and hands the
 * repaint region and the canvas origin to a region walk that gives back parts in widget
 * coordinates. Each primitive then loops over those parts, setting and resetting the canvas clip
 * around one canvas call. Fills use the part directly, while borders, text and pictures are laid
 * out in the whole rectangle and only clipped, so the result does not depend on how the region is
 * split.
 */
#include "zwl/draw/PaintContext.h"

#include <algorithm>
#include <climits>

#include "ui/picture/Picture.h"
#include "zwl/resource/LazyPicture.h"

namespace ZV::ZWL {

using ZV::GP::Point;
using ZV::GP::Rect;

// The backing scale is read from the canvas once, here, and used later to resolve lazy pictures.
PaintContext::PaintContext(Canvas& canvas, ZV::GP::Region const& region, Rect const& widgetRect)
    : m_canvas(canvas), m_region(region), m_widgetRect(widgetRect), m_scale(canvas.getBackingScaleFactor()) {}

namespace {

// Moved without wrapping: a rectangle near the ends of the 32-bit range stays at the end.
Rect movedSaturated(Rect const& rect, Point const& by) {
  // The sum is done in 64 bits and clamped. For example, v = INT32_MAX - 5 and d = 10 gives
  // INT32_MAX instead of wrapping to a negative value.
  auto move = [](int32_t v, int32_t d) { return int32_t(std::clamp<int64_t>(int64_t(v) + d, INT32_MIN, INT32_MAX)); };
  return {move(rect.left, by.x), move(rect.top, by.y), move(rect.right, by.x), move(rect.bottom, by.y)};
}

} // namespace

PaintContext::ClipRects PaintContext::intersectBegin(Rect const& rect) const {
  // The drawing rectangle in window coordinates, limited to the widget; each region part is
  // then moved back into the widget's coordinates.
  const Point origin = m_canvas.getOrigin();
  const Rect moved = movedSaturated(rect, origin);
  Rect area = moved.intersection(m_widgetRect);
  // Any empty input leaves an empty area, so the walk meets nothing of the drawing rectangle.
  if (rect.isEmpty() || m_widgetRect.isEmpty() || area.isEmpty()) area = Rect();
  return ClipRects(m_region, area, origin);
}

void PaintContext::drawFillRect(Rect const& rect, uint32_t fillColour, uint32_t borderColour) {
  const bool fill = (fillColour >> 24) != 0, border = (borderColour >> 24) != 0;
  if (!fill && !border) return;
  for (auto clips = intersectBegin(rect); !clips.done();) {
    const Rect clip = clips.next();
    // The fill covers just this part, so parts of the region never paint the same pixels twice.
    if (fill) m_canvas.fillRect(clip, fillColour);
    if (border) {
      m_canvas.setClip(clip);
      // The whole outline is drawn under the part's clip, so the edges of neighbouring parts join
      // into one border.
      m_canvas.drawRect(rect, borderColour);
      m_canvas.resetClip();
    }
  }
}

void PaintContext::drawText(std::string const& text, Rect const& rect, UIA::Font const& font, uint32_t colour,
                            eTextAlignment alignment, eTextRotation rotation) {
  for (auto clips = intersectBegin(rect); !clips.done();) {
    m_canvas.setClip(clips.next());
    // The text is laid out in the full rectangle each time, so the clip cuts it but the line
    // breaks and alignment stay the same for every part.
    m_canvas.drawText(text, rect, font, colour, alignment, rotation);
    m_canvas.resetClip();
  }
}

void PaintContext::drawPictureImpl(Rect const& rect, UIA::Picture const* picture, uint32_t animationIndex,
                                   PictureCombineMode mode) {
  // Decided once for all parts; a picture resizable on only one axis is still drawn stretched.
  const bool stretched = picture->isVertResizable() || picture->isHorzResizable();
  for (auto clips = intersectBegin(rect); !clips.done();) {
    m_canvas.setClip(clips.next());
    if (stretched)
      m_canvas.drawPictureStretched(rect, *picture, animationIndex, nullptr, mode);
    else
      m_canvas.drawPicture(Point(rect.left, rect.top), *picture, animationIndex, nullptr, mode);
    m_canvas.resetClip();
  }
}

void PaintContext::dyeUsingStretchedAlphaMask(Rect const& rect, uint32_t colour, LazyPicture const& mask,
                                              uint32_t animationIndex) {
  // An empty or unloadable mask resolves to null and nothing is dyed.
  UIA::Picture const* resolved = mask.resolve(m_scale);
  if (!resolved) return;
  for (auto clips = intersectBegin(rect); !clips.done();) {
    m_canvas.setClip(clips.next());
    m_canvas.dyeUsingStretchedAlphaMask(rect, colour, *resolved, animationIndex, nullptr);
    m_canvas.resetClip();
  }
}

} // namespace ZV::ZWL
