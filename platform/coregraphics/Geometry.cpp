/*
 * Intersection and union of rectangles, computed from their edges.
 */
#include "platform/coregraphics/Geometry.h"

#include <algorithm>

namespace platform::coregraphics {

CGRect CGRectIntersection(CGRect const& a, CGRect const& b)
{
    CGFloat const x0 = std::max(a.origin.x, b.origin.x);
    CGFloat const y0 = std::max(a.origin.y, b.origin.y);
    CGFloat const x1 = std::min(CGRectGetMaxX(a), CGRectGetMaxX(b));
    CGFloat const y1 = std::min(CGRectGetMaxY(a), CGRectGetMaxY(b));
    // Disjoint rectangles, and those that only touch, give the all-zero rectangle: (0,0,2,2) with
    // (2,0,2,2) has x0 = x1 = 2.
    if (x1 <= x0 || y1 <= y0)
        return {};
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

CGRect CGRectUnion(CGRect const& a, CGRect const& b)
{
    // An empty rectangle adds nothing, wherever its origin lies.
    if (CGRectIsEmpty(a))
        return b;
    if (CGRectIsEmpty(b))
        return a;
    CGFloat const x0 = std::min(a.origin.x, b.origin.x);
    CGFloat const y0 = std::min(a.origin.y, b.origin.y);
    return CGRectMake(x0, y0, std::max(CGRectGetMaxX(a), CGRectGetMaxX(b)) - x0,
        std::max(CGRectGetMaxY(a), CGRectGetMaxY(b)) - y0);
}

} // namespace platform::coregraphics
