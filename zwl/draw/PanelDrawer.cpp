/*
 * Draws the standard widget look from the widget's drawing cache. Every public operation first
 * calls useCacheOf, which stores the widget's cache in a mutable member. The private helpers
 * (font, alignment, text length) read that member instead of taking the widget, so they are only
 * right after a useCacheOf call for the same widget. A panel is painted as fill and border, then
 * the background picture, then the dye mask. Text is coloured, given a font at the widget's scale,
 * cropped to the room left in its rectangle and moved by the text displacement. Sizes are logical
 * units and are scaled to device pixels only for cropping and alignment.
 */
#include "zwl/draw/PanelDrawer.h"

#include <algorithm>
#include <cmath>

#include "ui/font/Font.h"
#include "ui/picture/Picture.h"
#include "zwl/draw/PaintContext.h"
#include "zwl/resource/ManagerContainer.h"
#include "zwl/style/StyleSheetManager.h"
#include "zwl/widget/Widget.h"

namespace ZV::ZWL {

using ZV::GP::Point;
using ZV::GP::Rect;

namespace {

// Keeps every coordinate sum inside int32_t instead of letting it wrap.
int32_t saturate(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

Rect movedBy(Rect const& rect, Point const& by) {
  return {saturate(int64_t(rect.left) + by.x), saturate(int64_t(rect.top) + by.y), saturate(int64_t(rect.right) + by.x),
          saturate(int64_t(rect.bottom) + by.y)};
}

// Clamping before the cast matters, because converting an out-of-range double to int is undefined.
int roundToInt(double v) { return int(std::clamp(std::round(v), double(INT32_MIN), double(INT32_MAX))); }

Rect panelRect(Widget const& widget) { return {0, 0, widget.getSize().x, widget.getSize().y}; }

} // namespace

// A missing container leaves the current cache null, which makes the helpers that read it return
// their fallbacks.
DrawingCache const* PanelDrawer::useCacheOf(Widget const& widget) const {
  ManagerContainer* container = ManagerContainer::get();
  m_currentDrawingCache = container ? &container->getStyleSheetManager().getDrawingCache(widget) : nullptr;
  return m_currentDrawingCache;
}

// The left and top edges move inward by adding, the right and bottom by subtracting. For example,
// (0, 0, 20, 10) with margins of 2 gives (2, 2, 18, 8).
Rect PanelDrawer::lessMargins(Widget const& widget, Rect const& rect) const {
  Margin const& m = widget.getMargin();
  return {saturate(int64_t(rect.left) + m.left), saturate(int64_t(rect.top) + m.top), saturate(int64_t(rect.right) - m.right),
          saturate(int64_t(rect.bottom) - m.bottom)};
}

// The adjuster may rewrite the index through its reference; without an adjuster the index passes
// through unchanged.
int32_t PanelDrawer::adjustedIndex(int32_t index) const {
  if (m_animationIndexAdjuster) m_animationIndexAdjuster(index);
  return index;
}

UIA::Font const* PanelDrawer::currentFont(float scale) const {
  if (!m_currentDrawingCache) return nullptr;
  UIA::Font const* font = m_currentDrawingCache->lookup(m_currentDrawingCache->fonts(), m_currentDrawingCache->getDefaultFont());
  // A "no" font stands for no font of its own: the default font is used.
  if (!font) font = m_currentDrawingCache->getDefaultFont();
  // The scale is set on the font each time it is fetched, so the measuring and drawing that follow
  // use this widget's scale.
  if (font) font->setBackingScaleFactor(scale);
  return font;
}

// The two lookups give separate bits that are OR'd into one alignment value. When the style gives
// neither, the result is left with no vertical bits.
eTextAlignment PanelDrawer::alignmentFromStyle() const {
  if (!m_currentDrawingCache) return eAlignLeft;
  DrawingCache const& cache = *m_currentDrawingCache;
  const int32_t horizontal = cache.lookup(cache.horizontalAlignments(), int32_t(eAlignLeft));
  const int32_t vertical = cache.lookup(cache.verticalAlignments(), int32_t(0));
  return eTextAlignment(uint32_t(horizontal) | uint32_t(vertical));
}

// The dye mask is painted after, and so over, the background fill and picture.
void PanelDrawer::drawPanelItem(Widget const& widget, PaintContext& context) const {
  const Rect rect = panelRect(widget);
  drawPanelRect(widget, rect, eRoleBackground, context);
  drawDyeMask(widget, rect, context);
}

void PanelDrawer::drawPanelRect(Widget const& widget, Rect const& rect, eRole role, PaintContext& context) const {
  DrawingCache const* cache = useCacheOf(widget);
  if (!cache) return;
  const uint32_t fill = cache->getColor(role, false, m_paletteColorIndex);
  const uint32_t border = cache->getColor(role, true, m_paletteColorIndex);
  // This test only skips the call; drawFillRect still checks the alpha of each colour on its own.
  if (fill != 0 || border != 0) context.drawFillRect(rect, fill, border);
  if (role != eRoleBackground) return;

  // gEmptyPicture as the default resolves to null, so a widget without a picture stops here.
  LazyPicture const& picture = cache->lookup(cache->pictures(), LazyPicture::gEmptyPicture);
  UIA::Picture const* resolved = picture.resolve(context.getBackingScaleFactor());
  if (!resolved) return;
  // With margins included, the picture spans the whole rectangle; otherwise it is cut to the inner
  // one. The displacement is applied after this choice.
  Rect target = cache->lookup(cache->pictureIncludesMargins(), false) ? rect : lessMargins(widget, rect);
  const int32_t index = adjustedIndex(cache->lookup(cache->animationIndexes(), 0));
  target = movedBy(target, cache->lookup(cache->pictureDisplacements(), Point()));
  // Background pictures are copied, not blended.
  context.drawPictureImpl(target, resolved, uint32_t(index), eCombineCopySource);
}

void PanelDrawer::drawDyeMask(Widget const& widget, Rect const& rect, PaintContext& context) const {
  DrawingCache const* cache = useCacheOf(widget);
  if (!cache) return;
  LazyPicture const& mask = cache->lookup(cache->dyeMaskPictures(), LazyPicture::gEmptyPicture);
  // Checked before any clipping work; the mask is resolved only later, at the context's scale.
  if (mask.isEmpty()) return;
  Rect target = cache->lookup(cache->pictureIncludesMargins(), false) ? rect : lessMargins(widget, rect);
  const int32_t index = adjustedIndex(cache->lookup(cache->dyeMaskAnimationIndexes(), 0));
  const uint32_t colour = cache->getColor(eRoleDye, false, m_paletteColorIndex);
  // Uses the same displacement list as the background picture, so mask and picture move together.
  target = movedBy(target, cache->lookup(cache->pictureDisplacements(), Point()));
  context.dyeUsingStretchedAlphaMask(target, colour, mask, uint32_t(index));
}

void PanelDrawer::drawTextItem(Widget const& widget, std::string const& text, PaintContext& context,
                               eTextRotation rotation) const {
  // The text goes in the panel rectangle less the margins.
  drawTextItemInRect(widget, text, lessMargins(widget, panelRect(widget)), context, rotation);
}

void PanelDrawer::drawTextItemInRect(Widget const& widget, std::string const& text, Rect const& rect, PaintContext& context,
                                     eTextRotation rotation) const {
  // This call must come first because alignmentFromStyle reads the current cache that it sets.
  if (!useCacheOf(widget)) return;
  drawTextItemInRect(widget, text, rect, context, alignmentFromStyle(), rotation);
}

void PanelDrawer::drawTextItemInRect(Widget const& widget, std::string const& text, Rect const& rect, PaintContext& context,
                                     eTextAlignment alignment, eTextRotation rotation) const {
  DrawingCache const* cache = useCacheOf(widget);
  if (!cache) return;
  const uint32_t colour = cache->getColor(eRoleForeground, false, m_paletteColorIndex);
  // Only an exact 0 skips the text. A colour with zero alpha but other bits set still goes on to
  // be drawn.
  if (colour == 0) return;
  const float scale = widget.getBackingScaleFactor();
  UIA::Font const* font = currentFont(scale);
  if (!font) return;
  // The length is taken before the move. For example, a 100-wide rectangle with a displacement x
  // of 4 allows 96 units of text, and the text is then shifted right by 4.
  const std::string cropped = getCroppedString(scale, text, getMaxTextLength(rect, rotation));
  const Rect target = movedBy(rect, cache->lookup(cache->textDisplacements(), Point()));
  context.drawText(cropped, target, *font, colour, alignment, rotation);
}

// Horizontal text uses the width less displacement x, text rotated 90 uses the height less
// displacement y, and any other rotation gets 0.
int PanelDrawer::getMaxTextLength(Rect const& rect, eTextRotation rotation) const {
  const Point displacement =
      m_currentDrawingCache ? m_currentDrawingCache->lookup(m_currentDrawingCache->textDisplacements(), Point()) : Point();
  if (rotation == eTextHorizontal) return saturate(int64_t(rect.right) - rect.left - displacement.x);
  if (rotation == eTextRotated90) return saturate(int64_t(rect.bottom) - rect.top - displacement.y);
  return 0;
}

std::string PanelDrawer::getCroppedString(float scale, std::string const& text, int maxLength) const {
  UIA::Font const* font = currentFont(scale);
  if (!font) return text;
  // Turns logical units into device pixels: 96 at scale 2 gives 192.
  const int width = roundToInt(double(maxLength) * scale);
  // A crop function that was set replaces the built-in cropper entirely.
  if (m_cropFunction) return m_cropFunction(text, *font, width);
  return m_textCropper.cropString(text, *font, width);
}

UIA::Font const* PanelDrawer::getFont(Widget const& widget) const {
  if (!useCacheOf(widget)) return nullptr;
  return currentFont(widget.getBackingScaleFactor());
}

int PanelDrawer::getHorizontalAlignmentOffset(Widget const& widget, char const* text, int width) const {
  if (!useCacheOf(widget)) return 0;
  const float scale = widget.getBackingScaleFactor();
  UIA::Font const* font = currentFont(scale);
  if (!font) return 0;
  // The width goes to the font in device pixels and the offset comes back in logical units. For
  // example, width 50 at scale 1.5 gives 75, and an offset of 30 becomes 20.
  const int offset =
      font->getHorizontalAlignmentOffset(text, UIA::Font::eAlignment(alignmentFromStyle()), roundToInt(double(width) * scale));
  return roundToInt(double(offset) / scale);
}

} // namespace ZV::ZWL
