#pragma once
// What a widget's onPaint draws through: every primitive is split into one call per rectangle
// of the region being repainted that meets both the widget and the drawing rectangle, with
// the canvas clipped to that rectangle. Rectangles are in the widget's own coordinates (the
// canvas origin is the widget's position in the window). Made on the stack for each widget;
// allocates nothing. Main thread only.
#include <cstdint>
#include <string>

#include "gp/geometry/Rect.h"
#include "gp/region/Region.h"
#include "zwl/draw/Canvas.h"

namespace ZV::ZWL {

class PaintContext {
public:
  // Painting before the children, or after them.
  enum ePass : int32_t { ePassBeforeChildren = 1, ePassAfterChildren = 2 };

  // The clip rectangles of one primitive, in widget coordinates:
  //   for (auto clips = context.intersectBegin(rect); !clips.done();) use(clips.next());
  class ClipRects {
  public:
    bool done() const { return m_walk.done(); }
    // An empty rectangle for a region part that does not meet the drawing rectangle.
    ZV::GP::Rect next() { return m_walk.next(); }

  private:
    friend class PaintContext;
    ClipRects(ZV::GP::Region const& region, ZV::GP::Rect const& rect, ZV::GP::Point const& origin)
        : m_walk(region, rect, origin) {}
    ZV::GP::Region::const_intersector m_walk;
  };

  // region and widgetRect in window coordinates (logical units).
  PaintContext(Canvas& canvas, ZV::GP::Region const& region, ZV::GP::Rect const& widgetRect);

  ClipRects intersectBegin(ZV::GP::Rect const& rect) const;

  // Fill (when its alpha is not 0) and one-pixel border (likewise).
  void drawFillRect(ZV::GP::Rect const& rect, uint32_t fillColour, uint32_t borderColour);
  void drawText(std::string const& text, ZV::GP::Rect const& rect, UIA::Font const& font, uint32_t colour,
                eTextAlignment alignment, eTextRotation rotation);
  // Stretched when the picture is resizable either way, else put at the rectangle's top-left.
  // The picture must not be null.
  void drawPictureImpl(ZV::GP::Rect const& rect, UIA::Picture const* picture, uint32_t animationIndex,
                       PictureCombineMode mode);
  void dyeUsingStretchedAlphaMask(ZV::GP::Rect const& rect, uint32_t colour, LazyPicture const& mask,
                                  uint32_t animationIndex);

  Canvas& getCanvas() const { return m_canvas; }
  ZV::GP::Region const& getRegion() const { return m_region; }
  ZV::GP::Rect const& getWidgetRect() const { return m_widgetRect; }
  float getBackingScaleFactor() const { return m_scale; }
  ePass getPass() const { return m_pass; }
  void setPass(ePass pass) { m_pass = pass; }

private:
  Canvas& m_canvas;
  ZV::GP::Region const& m_region;
  ZV::GP::Rect m_widgetRect;
  float m_scale;
  ePass m_pass = ePassBeforeChildren;
};

} // namespace ZV::ZWL
