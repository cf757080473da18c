#pragma once
// The style property names of a widget's inner and outer margins, by kind and side.
#include <cstdint>

#include "commons/symbol/Symbol.h"

namespace ZV::ZWL::Algorithm {

enum MarginType : int32_t { eInnerMargin = 0, eOuterMargin = 1 };
enum MarginBorder : int32_t { eMarginAll = 0, eMarginLeft = 1, eMarginRight = 2, eMarginTop = 3, eMarginBottom = 4 };

// "margin", "margin-left", "margin-right", "margin-top", "margin-bottom", and the same with
// "outer-" in front.
extern zv::symbol const s_marginPropertyNames[2][5];

inline zv::symbol const& getMarginPropertyName(MarginType type, MarginBorder border) {
  return s_marginPropertyNames[type][border];
}

} // namespace ZV::ZWL::Algorithm
