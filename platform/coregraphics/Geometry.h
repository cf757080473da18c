#pragma once
// CoreGraphics' geometry records: doubles, origin and size; y grows upwards in screen and
// bitmap device space (as on macOS), downwards only in flipped views.

namespace platform::coregraphics {

using CGFloat = double;

struct CGPoint {
    CGFloat x = 0, y = 0;
};
struct CGSize {
    CGFloat width = 0, height = 0;
};
struct CGRect {
    CGPoint origin;
    CGSize size;
};

inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat w, CGFloat h) { return {{x, y}, {w, h}}; }
inline CGFloat CGRectGetMaxX(CGRect const& r) { return r.origin.x + r.size.width; }
inline CGFloat CGRectGetMaxY(CGRect const& r) { return r.origin.y + r.size.height; }
inline bool CGRectIsEmpty(CGRect const& r) { return r.size.width <= 0 || r.size.height <= 0; }
CGRect CGRectIntersection(CGRect const& a, CGRect const& b);
CGRect CGRectUnion(CGRect const& a, CGRect const& b);

} // namespace platform::coregraphics
