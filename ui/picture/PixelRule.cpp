/*
 * Composites one translucent colour onto each pixel of a run in place, with the legacy or the
 * exact rule of PixelRule.h chosen once for the whole run. A main loop handles four pixels per
 * step and a tail loop finishes the rest.
 */
#include "ui/picture/PixelRule.h"

namespace ZV::UIA::PictureSCALAR {

void fillLineTransparentImpl(uint32_t* pixels, size_t count, uint32_t colour, bool legacy) {
  // Four pixels per step, so that the compiler can keep four lanes busy.
  size_t i = 0;
  if (legacy) {
    for (; i + 4 <= count; i += 4) {
      pixels[i] = compositeLegacy(pixels[i], colour);
      pixels[i + 1] = compositeLegacy(pixels[i + 1], colour);
      pixels[i + 2] = compositeLegacy(pixels[i + 2], colour);
      pixels[i + 3] = compositeLegacy(pixels[i + 3], colour);
    }
    // The 0 to 3 pixels left over: a run of 7 takes one step of four, then three here.
    for (; i < count; ++i) pixels[i] = compositeLegacy(pixels[i], colour);
    return;
  }
  for (; i + 4 <= count; i += 4) {
    pixels[i] = compositeExact(pixels[i], colour);
    pixels[i + 1] = compositeExact(pixels[i + 1], colour);
    pixels[i + 2] = compositeExact(pixels[i + 2], colour);
    pixels[i + 3] = compositeExact(pixels[i + 3], colour);
  }
  for (; i < count; ++i) pixels[i] = compositeExact(pixels[i], colour);
}

} // namespace ZV::UIA::PictureSCALAR
