#pragma once
// The arithmetic of stacking children in a bar: positions along one direction, the bar's inner
// breadth across it. All sums run in 64 bits and every result is clamped to the geometry limit,
// so that extreme sizes, margins or spacing from a style sheet never overflow.

#include "gp/geometry/Point.h"
#include "zwl/widget/WidgetAlignment.h"

#include <algorithm>
#include <cstdint>

namespace ZV::ZWL::Layout {

// Positions and sizes stay within +-2^24: far beyond any screen, far from the int32 limits
// when positions and sizes are added up further on.
inline constexpr std::int64_t kGeometryLimit = std::int64_t(1) << 24;

inline std::int32_t clampGeometry(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp(value, -kGeometryLimit, kGeometryLimit));
}

// The four sides of a margin, widened for the sums.
struct Sides {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
};

// Stacks the children in their order. Access is a type with static members
//   Point size(Child const&); Sides outerMargin(Child const&); void setPos(Child&, Point);
//   void setArrangedWidth(Child&, int); void setArrangedHeight(Child&, int);
// The size along the direction is read after the cross size was forced, so a child's own
// limits apply. Bottom-up and right-to-left start at (height - bottom margin) and (width -
// right margin) in the inner area's coordinates. Any other direction stacks nothing.
template <class Access, class Children>
void stack(eWidgetAlignment direction, std::int64_t spacing, ZV::GP::Point barSize, Sides const& barMargin, Children const& children)
{
    std::int64_t const innerWidth = std::int64_t(barSize.x) - barMargin.right - barMargin.left;
    std::int64_t const innerHeight = std::int64_t(barSize.y) - barMargin.bottom - barMargin.top;
    switch (direction) {
    case kWidgetAlignmentLeft: {
        std::int64_t s = 0;
        for (auto& child : children) {
            Sides const outer = Access::outerMargin(*child);
            Access::setPos(*child, {clampGeometry(s + outer.left), clampGeometry(outer.top)});
            Access::setArrangedHeight(*child, clampGeometry(innerHeight - outer.bottom - outer.top));
            s = clampGeometry(s + spacing + Access::size(*child).x + outer.right + outer.left);
        }
        break;
    }
    case kWidgetAlignmentTop: {
        std::int64_t s = 0;
        for (auto& child : children) {
            Sides const outer = Access::outerMargin(*child);
            Access::setPos(*child, {clampGeometry(outer.left), clampGeometry(s + outer.top)});
            Access::setArrangedWidth(*child, clampGeometry(innerWidth - outer.right - outer.left));
            s = clampGeometry(s + spacing + Access::size(*child).y + outer.bottom + outer.top);
        }
        break;
    }
    case kWidgetAlignmentBottom: {
        std::int64_t e = std::int64_t(barSize.y) - barMargin.bottom;
        for (auto& child : children) {
            Sides const outer = Access::outerMargin(*child);
            std::int64_t const y = clampGeometry(e - Access::size(*child).y - outer.bottom);
            Access::setPos(*child, {clampGeometry(outer.left), static_cast<std::int32_t>(y)});
            Access::setArrangedWidth(*child, clampGeometry(innerWidth - outer.right - outer.left));
            e = clampGeometry(y - outer.top - spacing);
        }
        break;
    }
    case kWidgetAlignmentRight: {
        std::int64_t e = std::int64_t(barSize.x) - barMargin.right;
        for (auto& child : children) {
            Sides const outer = Access::outerMargin(*child);
            std::int64_t const x = clampGeometry(e - Access::size(*child).x - outer.right);
            Access::setPos(*child, {static_cast<std::int32_t>(x), clampGeometry(outer.top)});
            Access::setArrangedHeight(*child, clampGeometry(innerHeight - outer.bottom - outer.top));
            e = clampGeometry(x - outer.left - spacing);
        }
        break;
    }
    default:
        break;
    }
}

// The length left for the flexible child: the bar's inner length along the direction less what
// the other children take (each with its outer margins and one spacing) and the flexible
// child's own outer margins. `others` is the sum of the other children's lengths with their
// margins and spacing.
inline std::int32_t flexibleLength(std::int64_t barLength, std::int64_t marginBefore, std::int64_t marginAfter, std::int64_t others,
                                   std::int64_t outerBefore, std::int64_t outerAfter)
{
    return clampGeometry(barLength - marginAfter - marginBefore - others - outerAfter - outerBefore);
}

} // namespace ZV::ZWL::Layout
