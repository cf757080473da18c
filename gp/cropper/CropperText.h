#pragma once
// The cropper's view of its text and measures (private to the cropper).

#include "gp/cropper/StringCropper.h"

#include <string>

namespace ZV::GP {

// Width W, insert text A and its width a, and the caller's measures with their results kept
// inside the text.
struct StringCropper::Measures {
    int width;
    const std::string& insert;
    int insertWidth;
    const WidthMeasure& measure;
    const FitMeasure& fit;

    int widthOf(const std::string& s) const { return measure(s.c_str()); }
    bool fits(const std::string& s) const { return widthOf(s) <= width; }
    // fit(s, x) clamped to the text, so that no measure can send the cropper outside it.
    std::size_t fitOffset(const std::string& s, int x) const;
};

namespace DETAIL {

// The offset one code point before p (p > 0). Throws std::out_of_range when the lead byte found
// does not announce exactly the bytes stepped over.
std::size_t stepBack(const std::string& s, std::size_t p);
// The offset one code point after p (p < size), by the length its lead byte announces, kept
// inside the text.
std::size_t stepForward(const std::string& s, std::size_t p);
// The number of code points (bytes that are not continuation bytes).
std::size_t countCodePoints(const std::string& s, std::size_t begin, std::size_t end);

} // namespace DETAIL

} // namespace ZV::GP
