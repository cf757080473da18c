#pragma once
// Rectangle helpers of the picture code beyond what ZV::GP::Rect offers.
#include <algorithm>
#include <cstdint>

#include "gp/geometry/Point.h"
#include "gp/geometry/Rect.h"

namespace ZV::UIA::PictureDetail {

inline bool contains(const ZV::GP::Rect& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// (x, y, w, h) with a negative w or h spanning x + w .. x, computed without overflow and
// saturated to the 32-bit range.
inline ZV::GP::Rect normalised(int32_t x, int32_t y, int32_t w, int32_t h) {
  auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  const int64_t x2 = int64_t(x) + w, y2 = int64_t(y) + h;
  return {clamp(std::min<int64_t>(x, x2)), clamp(std::min<int64_t>(y, y2)),
          clamp(std::max<int64_t>(x, x2)), clamp(std::max<int64_t>(y, y2))};
}

} // namespace ZV::UIA::PictureDetail
