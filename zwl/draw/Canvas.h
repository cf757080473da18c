#pragma once
// The drawing interface of widgets, in logical (point) coordinates. Implementations convert to
// device pixels with their backing scale factor s: a point is scaled and rounded to nearest; a
// rectangle's left and top are scaled and rounded down, its right and bottom scaled and
// rounded up, so the device rectangle covers every pixel the logical one touches.
// Colours are 0xAARRGGBB with straight alpha. Main thread only.
#include <cstdint>
#include <string>

#include "gp/geometry/Point.h"
#include "gp/geometry/Rect.h"

namespace ZV::UIA {
class Font;
class Picture;
} // namespace ZV::UIA

namespace ZV::ZWL {

class LazyPicture;

// How a picture is put: copied (bytes unchanged, or composited when the source has an alpha
// channel), or blended by its alpha.
enum PictureCombineMode : int32_t { eCombineCopySource = 0, eCombineBlendUsingAlpha = 1 };

// Horizontal text, or text turned 90 degrees counter-clockwise (read bottom to top).
enum eTextRotation : int32_t { eTextHorizontal = 0, eTextRotated90 = 1 };

// The alignment bits of UIA::Font::eAlignment: a horizontal and a vertical part ORed; a part
// with neither of its bits is centred.
enum eTextAlignment : uint32_t {
  eAlignCenter = 0,
  eAlignRight = 0x1,
  eAlignBottom = 0x10,
  eAlignTop = 0x100,
  eAlignLeft = 0x1000,
};

class Canvas {
public:
  virtual ~Canvas() = default;

  virtual void setAlphaChannel(bool alpha) = 0;
  virtual void resetClip() = 0;
  // The clip, relative to the current origin.
  virtual void setClip(ZV::GP::Rect const& rect) = 0;
  virtual void resetOrigin() = 0;
  virtual void setOrigin(ZV::GP::Point const& origin) = 0;
  // The origin in logical units.
  virtual ZV::GP::Point getOrigin() const = 0;
  // Resizes to the logical size (clearing to transparent black) when it differs.
  virtual void onSize(ZV::GP::Point const& size) = 0;
  virtual void clear(uint32_t colour) = 0;
  virtual void setPixel(ZV::GP::Point const& point, uint32_t colour) = 0;
  // The end point is excluded; the flag has no effect.
  virtual void drawLine(ZV::GP::Point const& from, ZV::GP::Point const& to, uint32_t colour, bool flag) = 0;
  virtual void drawLineV(ZV::GP::Point const& from, int32_t length, uint32_t colour) = 0;
  virtual void drawLineH(ZV::GP::Point const& from, int32_t length, uint32_t colour) = 0;
  virtual void drawLineAA(float x1, float y1, float x2, float y2, uint32_t colour) = 0;
  // A one-device-pixel outline.
  virtual void drawRect(ZV::GP::Rect const& rect, uint32_t colour) = 0;
  virtual void fillRect(ZV::GP::Rect const& rect, uint32_t colour) = 0;
  // Stores the colour without blending or clipping; pixels outside the picture are skipped.
  virtual void setAreaColor(ZV::GP::Rect const& rect, uint32_t colour) = 0;
  // Inverts the colour channels, keeping alpha.
  virtual void invertArea(ZV::GP::Rect const& rect) = 0;
  // The optional clip of the picture operations is logical, converted like the destination.
  virtual void drawPicture(ZV::GP::Point const& at, LazyPicture const& picture, uint32_t animationIndex,
                           ZV::GP::Rect const* clip, PictureCombineMode mode) = 0;
  virtual void drawPicture(ZV::GP::Point const& at, UIA::Picture const& picture, uint32_t animationIndex,
                           ZV::GP::Rect const* clip, PictureCombineMode mode) = 0;
  // Nine-slice stretch keeping the source's fixed borders.
  virtual void drawPictureStretched(ZV::GP::Rect const& rect, LazyPicture const& picture, uint32_t animationIndex,
                                    ZV::GP::Rect const* clip, PictureCombineMode mode) = 0;
  virtual void drawPictureStretched(ZV::GP::Rect const& rect, UIA::Picture const& picture, uint32_t animationIndex,
                                    ZV::GP::Rect const* clip, PictureCombineMode mode) = 0;
  // Paints the colour through the stretched alpha channel of the frame.
  virtual void dyeUsingStretchedAlphaMask(ZV::GP::Rect const& rect, uint32_t colour, LazyPicture const& mask,
                                          uint32_t animationIndex, ZV::GP::Rect const* clip) = 0;
  virtual void dyeUsingStretchedAlphaMask(ZV::GP::Rect const& rect, uint32_t colour, UIA::Picture const& mask,
                                          uint32_t animationIndex, ZV::GP::Rect const* clip) = 0;
  virtual void drawText(std::string const& text, ZV::GP::Rect const& rect, UIA::Font const& font, uint32_t colour,
                        eTextAlignment alignment, eTextRotation rotation) = 0;
  virtual void setBackingScaleFactor(float scale) = 0;
  virtual float getBackingScaleFactor() const = 0;
  virtual UIA::Picture* getPicture() const = 0;
  virtual uint32_t* getRawData() const = 0;
};

} // namespace ZV::ZWL
