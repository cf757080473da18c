/*
 * Implements Canvas over a picture it owns. The picture's size is the logical size times the
 * backing scale, rounded, so {5, 3} at 1.25 is 6 x 4 pixels. The logical size and the scale are
 * kept so that either setter can rebuild the picture, and only a real change of either one clears
 * it. Logical points and rectangles go through toDevice before any pixel is touched. getPicture
 * and getRawData give out the owned storage without giving up ownership.
 */
#pragma once
// The canvas that draws into an offscreen picture held at the display's backing scale factor.
// Lines at scales other than 1 become anti-aliased strokes (Anti-Grain Geometry). Nothing is
// ever written outside the picture, whatever the scale and the coordinates.
#include <memory>

#include "zwl/draw/Canvas.h"

namespace ZV::ZWL {

class BackgroundDrawingCanvas : public Canvas {
public:
  BackgroundDrawingCanvas();
  ~BackgroundDrawingCanvas() override;
  BackgroundDrawingCanvas(BackgroundDrawingCanvas const&) = delete;
  BackgroundDrawingCanvas& operator=(BackgroundDrawingCanvas const&) = delete;

  void setAlphaChannel(bool alpha) override;
  void resetClip() override;
  void setClip(ZV::GP::Rect const& rect) override;
  void resetOrigin() override;
  void setOrigin(ZV::GP::Point const& origin) override;
  ZV::GP::Point getOrigin() const override;
  void onSize(ZV::GP::Point const& size) override;
  void clear(uint32_t colour) override;
  void setPixel(ZV::GP::Point const& point, uint32_t colour) override;
  void drawLine(ZV::GP::Point const& from, ZV::GP::Point const& to, uint32_t colour, bool flag) override;
  void drawLineV(ZV::GP::Point const& from, int32_t length, uint32_t colour) override;
  // At scale 1 the line is one pixel wide and cut to the clip. At scale 2 it becomes a stroke two
  // device pixels wide around the scaled line, drawn whatever the clip: logical (0, 4) with length
  // 10 fills device rows 7 and 8 from x 0 to 20.
  void drawLineH(ZV::GP::Point const& from, int32_t length, uint32_t colour) override;
  void drawLineAA(float x1, float y1, float x2, float y2, uint32_t colour) override;
  void drawRect(ZV::GP::Rect const& rect, uint32_t colour) override;
  void fillRect(ZV::GP::Rect const& rect, uint32_t colour) override;
  // The rounded-outward device rectangle is cut to the picture. At 1.25 on a 6 x 4 picture, {1, 0,
  // 5, 1} gives a right edge of 7, which is stored only up to 6.
  void setAreaColor(ZV::GP::Rect const& rect, uint32_t colour) override;
  void invertArea(ZV::GP::Rect const& rect) override;
  void drawPicture(ZV::GP::Point const& at, LazyPicture const& picture, uint32_t animationIndex, ZV::GP::Rect const* clip,
                   PictureCombineMode mode) override;
  void drawPicture(ZV::GP::Point const& at, UIA::Picture const& picture, uint32_t animationIndex, ZV::GP::Rect const* clip,
                   PictureCombineMode mode) override;
  void drawPictureStretched(ZV::GP::Rect const& rect, LazyPicture const& picture, uint32_t animationIndex,
                            ZV::GP::Rect const* clip, PictureCombineMode mode) override;
  void drawPictureStretched(ZV::GP::Rect const& rect, UIA::Picture const& picture, uint32_t animationIndex,
                            ZV::GP::Rect const* clip, PictureCombineMode mode) override;
  void dyeUsingStretchedAlphaMask(ZV::GP::Rect const& rect, uint32_t colour, LazyPicture const& mask, uint32_t animationIndex,
                                  ZV::GP::Rect const* clip) override;
  void dyeUsingStretchedAlphaMask(ZV::GP::Rect const& rect, uint32_t colour, UIA::Picture const& mask,
                                  uint32_t animationIndex, ZV::GP::Rect const* clip) override;
  void drawText(std::string const& text, ZV::GP::Rect const& rect, UIA::Font const& font, uint32_t colour,
                eTextAlignment alignment, eTextRotation rotation) override;
  // A factor that is not positive is ignored, so 0 leaves 2.0 in place. A new positive factor
  // rebuilds the picture and clears it, while the same factor keeps its pixels.
  void setBackingScaleFactor(float scale) override;
  float getBackingScaleFactor() const override { return m_scale; }
  UIA::Picture* getPicture() const override { return m_picture.get(); }
  uint32_t* getRawData() const override;

private:
  ZV::GP::Point toDevice(ZV::GP::Point const& point) const;
  // Left and top are rounded down and right and bottom up, so at 1.25 the rectangle {1, 1, 3, 2}
  // becomes {1, 1, 4, 3}.
  ZV::GP::Rect toDevice(ZV::GP::Rect const& rect) const;
  void resizePicture();
  void strokeLine(double x1, double y1, double x2, double y2, uint32_t colour);
  void drawTextRotated(std::string const& text, ZV::GP::Rect const& deviceRect, UIA::Font const& font, uint32_t colour,
                       eTextAlignment alignment);

  std::unique_ptr<UIA::Picture> m_picture;
  // Kept in device pixels; getOrigin divides it back into logical units.
  ZV::GP::Point m_deviceOrigin;
  ZV::GP::Point m_logicalSize;
  std::unique_ptr<UIA::Picture> m_scratch;
  float m_scale = 1.0f;
};

} // namespace ZV::ZWL
