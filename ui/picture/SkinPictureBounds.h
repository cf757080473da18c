#pragma once
// What one picture of a skin may cost: the widget library's resource container reads and decodes
// a skin's pictures within these bounds, and the picture readers' fuzz targets decode within
// them too, so that what the fuzzer meets is what a skin can do. Far above what a skin for a
// window of 627 by 335 pixels needs.
#include <cstdint>

#include "ui/picture/Picture.h"

namespace ZV::UIA::SkinPictureBounds {

// Bytes of one picture file, checked before it is decoded: a 2048 x 2048 PNG of four channels
// stored without compression has 16.8 MB.
inline constexpr long long kMaxFileBytes = 32ll << 20;
// Pixels of one decoded picture (2048 x 2048, say).
inline constexpr uint64_t kMaxPixels = uint64_t(4) << 20;
// Scans of a progressive JPEG (encoders write about ten): each may cost a pass over the whole
// picture.
inline constexpr int32_t kMaxJpegScans = 64;

// The limits of one decode when `pixelsLeft` pixels remain of all the skin's pictures.
inline Picture::DecodeLimits decodeLimits(uint64_t pixelsLeft = kMaxPixels) {
  Picture::DecodeLimits limits;
  limits.maxPixels = pixelsLeft < kMaxPixels ? pixelsLeft : kMaxPixels;
  limits.maxScans = kMaxJpegScans;
  return limits;
}

} // namespace ZV::UIA::SkinPictureBounds
