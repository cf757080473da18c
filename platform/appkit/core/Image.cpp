// NSImage: an offscreen bitmap with a drawing context while its focus is locked.
#include "platform/appkit/core/Internal.h"

#include <cmath>
#include <map>

namespace platform::appkit {

namespace {
// Focus state of one image: its bitmap context and the context that was current before the lock,
// which unlock restores.
struct Focus {
    coregraphics::CGContextRef context;
    coregraphics::CGContextRef previous;
};
std::map<NSImage*, Focus>& focused()
{
    static std::map<NSImage*, Focus> s_focused;
    return s_focused;
}
} // namespace

// Rounds the size to whole pixels, so 10.5 by 3.4 gives 11 by 3, with every pixel zero.
NSImage* NSImageInitWithSize(NSSize size)
{
    auto* image = new NSImage;
    image->bitmap.resize(static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)), 0x00000000);
    return image;
}

void NSImageRelease(NSImage* image)
{
    if (!image)
        return;
    // Unlocks first, so a focused image never leaves its context current after deletion.
    NSImageUnlockFocus(image);
    delete image;
}

void NSImageLockFocus(NSImage* image)
{
    // Locking twice is a no-op; a second entry would overwrite the saved previous context.
    if (!image || focused().count(image))
        return;
    coregraphics::CGContextRef ctx = coregraphics::CGBitmapContextCreateOver(image->bitmap);
    focused()[image] = {ctx, detail::exchangeCurrentContext(ctx)};
}

void NSImageUnlockFocus(NSImage* image)
{
    auto it = focused().find(image);
    if (it == focused().end())
        return;
    detail::exchangeCurrentContext(it->second.previous);
    coregraphics::CGContextRelease(it->second.context);
    focused().erase(it);
}

} // namespace platform::appkit
