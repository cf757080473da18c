// NSScreen and NSCursor over the window system.
#include "platform/appkit/core/Internal.h"

namespace platform::appkit {

namespace detail {

// Cocoa y runs up from the primary screen's bottom; pixel y runs down from its top. With `top`
// 900, origin (10, 100) and size 200×50, the result is y = 900 − 150 = 750 and {10, 750, 210,
// 800}. Casts truncate fractions toward zero.
PixelRect toPixels(NSRect const& r)
{
    CGFloat const top = primaryScreenTop();
    int const left = static_cast<int>(r.origin.x);
    int const y = static_cast<int>(top - (r.origin.y + r.size.height));
    return {left, y, left + static_cast<int>(r.size.width), y + static_cast<int>(r.size.height)};
}

// The inverse of `toPixels`: the pixel rectangle's bottom edge sets the Cocoa origin's y.
NSRect fromPixels(PixelRect const& r)
{
    return NSMakeRect(r.left, primaryScreenTop() - r.bottom, r.width(), r.height());
}

} // namespace detail

// Gives an empty list when the window system reports no screens. The front screen is treated as
// primary.
std::vector<NSScreen> NSScreenScreens()
{
    std::vector<ScreenInfo> const screens = windowSystem().screens();
    std::vector<NSScreen> out;
    if (screens.empty())
        return out;
    // Cocoa's y axis starts at the primary screen's bottom edge.
    CGFloat const top = screens.front().frame.bottom;
    auto convert = [top](PixelRect const& r) { return NSMakeRect(r.left, top - r.bottom, r.width(), r.height()); };
    for (ScreenInfo const& s : screens)
        out.push_back({convert(s.frame), convert(s.visibleFrame), s.backingScale});
    return out;
}

CGFloat primaryScreenTop()
{
    std::vector<ScreenInfo> const screens = windowSystem().screens();
    // Gives 0 with no screens, so conversions then just negate y.
    return screens.empty() ? 0 : screens.front().frame.bottom;
}

namespace {
// When null, the arrow stands as the current cursor.
NSCursor* s_current = nullptr;
// Counts nested hides; the system cursor shows again only when every hide is matched.
int s_hideCount = 0;
} // namespace

NSCursor* NSCursorStandard(StandardCursor shape)
{
    // Indexed by the enum's value, so the entries' order must follow `StandardCursor`'s order.
    static NSCursor s_shared[] = {
        {StandardCursor::Arrow, false}, {StandardCursor::Crosshair, false}, {StandardCursor::OpenHand, false},
        {StandardCursor::ClosedHand, false}, {StandardCursor::IBeam, false}, {StandardCursor::NotAllowed, false},
        {StandardCursor::PointingHand, false}, {StandardCursor::ResizeLeftRight, false},
        {StandardCursor::ResizeUpDown, false}, {StandardCursor::ResizeUp, false}, {StandardCursor::DragCopy, false},
        {StandardCursor::DragLink, false}};
    return &s_shared[static_cast<int>(shape)];
}

NSCursor* NSCursorInitWithImage(NSImage const* image, NSPoint)
{
    // Transparent only when every fourth byte from index 3 (the alpha of each pixel) is zero. A
    // null image or one without pixels counts as transparent.
    bool transparent = true;
    for (std::size_t i = 3; image && i < image->bitmap.pixels.size(); i += 4)
        transparent = transparent && image->bitmap.pixels[i] == 0;
    // Coloured cursor images are not needed by the system: they show as the arrow.
    return new NSCursor{StandardCursor::Arrow, transparent};
}

void NSCursorRelease(NSCursor* cursor)
{
    // Clears the current cursor so `NSCursorCurrent` falls back to the arrow rather than a deleted
    // object.
    if (cursor == s_current)
        s_current = nullptr;
    delete cursor;
}

void NSCursorSet(NSCursor* cursor)
{
    s_current = cursor;
    detail::applyCursorToWindows(NSCursorCurrent());
}

NSCursor* NSCursorCurrent() { return s_current ? s_current : NSCursorStandard(StandardCursor::Arrow); }

void NSCursorHide()
{
    if (s_hideCount++ == 0)
        windowSystem().setCursorHidden(true);
}

void NSCursorUnhide()
{
    // An unhide without a matching hide is ignored.
    if (s_hideCount > 0 && --s_hideCount == 0)
        windowSystem().setCursorHidden(false);
}

} // namespace platform::appkit
