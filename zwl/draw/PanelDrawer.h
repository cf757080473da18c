#pragma once
// How the standard widgets (bars, labels, buttons, multiline labels) draw their look from the
// style: a panel with fill and border colours, a background picture, a dye mask painted in a
// colour, and a text with colour, font, alignment and cropping. Every value comes from the
// widget's drawing cache, never from the style sheet. One drawer per widget. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "gp/geometry/Rect.h"
#include "gp/string/CharSequence.h"
#include "ui/resource/StringCropper.h"
#include "zwl/draw/Canvas.h"
#include "zwl/draw/DrawingCache.h"

namespace ZV::UIA { class Font; }

namespace ZV::ZWL {

class PaintContext;
class Widget;

class PanelDrawer {
public:
  // Crops a text to a width in device pixels of the font.
  using CropFunction = std::function<std::string(ZV::GP::CharSequence<char> const& text, UIA::Font const& font, int width)>;
  // Adjusts the animation index of a picture or dye mask before it is drawn.
  using AnimationIndexAdjuster = std::function<void(int32_t& index)>;

  // Panel rectangle (0, 0, width, height) with the background role, then the dye mask on it.
  void drawPanelItem(Widget const& widget, PaintContext& context) const;
  // Fill and border of the role; for the background role the background picture follows.
  void drawPanelRect(Widget const& widget, ZV::GP::Rect const& rect, eRole role, PaintContext& context) const;
  void drawDyeMask(Widget const& widget, ZV::GP::Rect const& rect, PaintContext& context) const;
  // The text in the inner rectangle (panel less the margins), alignment from the style.
  void drawTextItem(Widget const& widget, std::string const& text, PaintContext& context, eTextRotation rotation) const;
  void drawTextItemInRect(Widget const& widget, std::string const& text, ZV::GP::Rect const& rect, PaintContext& context,
                          eTextRotation rotation) const;
  void drawTextItemInRect(Widget const& widget, std::string const& text, ZV::GP::Rect const& rect, PaintContext& context,
                          eTextAlignment alignment, eTextRotation rotation) const;

  // The room for text in the rectangle, less the text displacement, in logical units.
  int getMaxTextLength(ZV::GP::Rect const& rect, eTextRotation rotation) const;
  // The text cropped to maxLength logical units at the scale.
  std::string getCroppedString(float scale, std::string const& text, int maxLength) const;
  // The widget's font from the style (the default font without one), set to the widget's
  // backing scale factor.
  UIA::Font const* getFont(Widget const& widget) const;
  // The horizontal offset of the text aligned by the style in width, in logical units.
  int getHorizontalAlignmentOffset(Widget const& widget, char const* text, int width) const;

  void setCropFunction(CropFunction function) { m_cropFunction = std::move(function); }
  void setAnimationIndexAdjuster(AnimationIndexAdjuster adjuster) { m_animationIndexAdjuster = std::move(adjuster); }

private:
  // The widget's drawing cache (made on first use), also kept as the current one; null while
  // the library is stopped.
  DrawingCache const* useCacheOf(Widget const& widget) const;
  UIA::Font const* currentFont(float scale) const;
  eTextAlignment alignmentFromStyle() const;
  int32_t adjustedIndex(int32_t index) const;
  ZV::GP::Rect lessMargins(Widget const& widget, ZV::GP::Rect const& rect) const;

  // The cache of the widget being drawn, set at the start of every operation.
  mutable DrawingCache const* m_currentDrawingCache = nullptr;
  CropFunction m_cropFunction;
  AnimationIndexAdjuster m_animationIndexAdjuster;
  UIA::StringCropper m_textCropper;
  uint64_t m_paletteColorIndex = 0;
};

} // namespace ZV::ZWL
