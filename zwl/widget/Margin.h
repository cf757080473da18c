#pragma once
// The four widths of a widget's inner or outer margin, in logical units.

#include <cstdint>

namespace ZV::ZWL {

struct Margin {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    constexpr bool operator==(Margin const&) const = default;
};

} // namespace ZV::ZWL
