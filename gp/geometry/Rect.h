#pragma once
// An integer rectangle with right and bottom exclusive; x grows rightward, y downward.

#include <algorithm>
#include <cstdint>

namespace ZV::GP {

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    constexpr Rect() = default;
    constexpr Rect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
        : left(left), top(top), right(right), bottom(bottom) {}

    constexpr bool operator==(const Rect&) const = default;

    constexpr std::int32_t width() const { return right - left; }
    constexpr std::int32_t height() const { return bottom - top; }

    // No pixel: left >= right or top >= bottom.
    constexpr bool isEmpty() const { return left >= right || top >= bottom; }

    // Both share at least one pixel; rectangles that only touch do not meet.
    constexpr bool meets(const Rect& other) const
    {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }

    // Every pixel of other lies inside this one (other must not be empty).
    constexpr bool contains(const Rect& other) const
    {
        return left <= other.left && top <= other.top && right >= other.right && bottom >= other.bottom;
    }

    // The pixels both share; may be empty (with no meaning to its coordinates then).
    constexpr Rect intersection(const Rect& other) const
    {
        return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
    }

    // The bounding box of both (neither may be empty).
    constexpr Rect boundingBox(const Rect& other) const
    {
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }

    constexpr Rect movedBy(std::int32_t dx, std::int32_t dy) const
    {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
};

} // namespace ZV::GP
