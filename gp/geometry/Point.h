#pragma once
// An integer point; x grows rightward, y downward.

#include <cstdint>

namespace ZV::GP {

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;

    constexpr Point() = default;
    constexpr Point(std::int32_t x, std::int32_t y) : x(x), y(y) {}

    constexpr bool operator==(const Point&) const = default;
};

} // namespace ZV::GP
