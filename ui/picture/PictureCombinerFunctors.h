#pragma once
// What a source pixel does to a destination pixel: copy, blend by alpha, or dye through the
// source's alpha as a mask. Each combineArea works on a destination area (local coordinates)
// that is already clipped and whose source pixels all lie inside the source picture.
#include <cstdint>

#include "gp/geometry/Point.h"
#include "gp/geometry/Rect.h"

namespace ZV::UIA {

class Picture;

namespace PictureCombinerFunctors {

struct CopySource {
  void combineArea(Picture& dst, const ZV::GP::Rect& area, const Picture& src, ZV::GP::Point srcTopLeft) const;
};

// Weight div255(s x d); the destination keeps its alpha, so a transparent destination receives
// nothing. The source's alpha-channel flag is not consulted.
struct BlendUsingAlpha {
  void combineArea(Picture& dst, const ZV::GP::Rect& area, const Picture& src, ZV::GP::Point srcTopLeft) const;
};

// Only the source's alpha is used, as a mask for the colour (0xAARRGGBB).
struct DyeUsingAlphaMask {
  uint32_t colour = 0;
  void combineArea(Picture& dst, const ZV::GP::Rect& area, const Picture& src, ZV::GP::Point srcTopLeft) const;
};

} // namespace PictureCombinerFunctors
} // namespace ZV::UIA
