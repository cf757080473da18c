/*
 * Connects pictures to CoreGraphics. It holds one colour space for the process, builds images
 * straight over a picture's pixels, and draws such images into NSImages. A device context is
 * attached to a view's CGContext for one paint, draws pictures flipped and scaled by the backing
 * scale, and is then detached. attachOSHandle saves the graphics state and detachOSHandle restores
 * it, so the two calls must pair. updateFromPicture does nothing while no context is attached.
 */
#include "ui/display/DeviceContext.h"

#include "platform/appkit/core/AppKit.h"
#include "platform/coregraphics/Display.h"
#include "ui/picture/Picture.h"

#include <cmath>

namespace ZV::UIA {

namespace DETAIL {

namespace {
// Picks the colour space during static initialisation: the main display's space, else device RGB,
// else generic RGB. It is released when the static is destroyed at exit.
struct QuartzStatics {
    platform::coregraphics::CGColorSpaceRef space;
    QuartzStatics()
    {
        using namespace platform::coregraphics;
        space = CGDisplayCopyColorSpace(CGMainDisplayID());
        if (!space)
            space = CGColorSpaceCreateDeviceRGB();
        if (!space)
            space = CGColorSpaceCreateWithName(kCGColorSpaceGenericRGB);
    }
    ~QuartzStatics() { platform::coregraphics::CGColorSpaceRelease(space); }
};
QuartzStatics s_quartz;
} // namespace

platform::coregraphics::CGColorSpaceRef quartzColorSpace() { return s_quartz.space; }

CGImageProvider::CGImageProvider(Picture const& picture, bool premultiplied)
    : m_width(picture.getWidth())
    , m_height(picture.getHeight())
{
    using namespace platform::coregraphics;
    // 32 bits per pixel rounded up to whole bytes, so width 3 gives (96 + 7) / 8 = 12 bytes per
    // row.
    std::size_t const bytesPerRow = (static_cast<std::size_t>(m_width) * 32 + 7) / 8;
    // There is no release callback: the provider reads the picture's pixels in place, so the
    // picture must outlive the image.
    m_provider = CGDataProviderCreateWithData(nullptr, picture.getPixels(), bytesPerRow * static_cast<std::size_t>(m_height), nullptr);
    // A picture without an alpha channel skips its alpha byte; otherwise alpha is premultiplied or
    // straight as asked. With 32-bit little byte order and alpha first, the bytes in memory are B,
    // G, R, A.
    std::uint32_t const alpha = !picture.getAlphaChannel() ? kCGImageAlphaNoneSkipFirst : premultiplied ? kCGImageAlphaPremultipliedFirst : kCGImageAlphaFirst;
    m_image = CGImageCreate(static_cast<std::size_t>(m_width), static_cast<std::size_t>(m_height), 8, 32, bytesPerRow, quartzColorSpace(),
        kCGBitmapByteOrder32Little | alpha, m_provider, nullptr, false, kCGRenderingIntentDefault);
}

CGImageProvider::~CGImageProvider()
{
    platform::coregraphics::CGImageRelease(m_image);
    platform::coregraphics::CGDataProviderRelease(m_provider);
}

void* createNSImageFromPicture(Picture const& picture, bool premultiplied)
{
    using namespace platform::appkit;
    // The provider and its image live until the function returns, which covers the draw into the
    // NSImage below.
    CGImageProvider provider(picture, premultiplied);
    NSImage* image = NSImageInitWithSize({static_cast<double>(provider.width()), static_cast<double>(provider.height())});
    // Locking focus makes the image the current graphics context, so currentCGContext draws into
    // it; unlocking afterwards leaves no current context behind.
    NSImageLockFocus(image);
    platform::coregraphics::CGContextDrawImage(currentCGContext(),
        platform::coregraphics::CGRectMake(0, 0, provider.width(), provider.height()), provider.image());
    NSImageUnlockFocus(image);
    return image;
}

} // namespace DETAIL

using namespace platform::coregraphics;

DeviceContextImpl::DeviceContextImpl(int width, int height)
    : m_width(width)
    , m_height(height)
{
}

DeviceContextImpl::~DeviceContextImpl() = default;

void DeviceContextImpl::attachOSHandle(CGContextRef ctx)
{
    // The context is stored even when it is null, so a null attach leaves nothing to restore on
    // detach.
    m_context = ctx;
    if (!ctx)
        return;
    // The state is saved before the defaults change, so detachOSHandle gives the view its own
    // state back.
    CGContextSaveGState(ctx);
    CGContextSetShouldAntialias(ctx, false);
    CGContextSetInterpolationQuality(ctx, kCGInterpolationNone);
    CGContextSetFillColorSpace(ctx, DETAIL::quartzColorSpace());
    CGContextSetStrokeColorSpace(ctx, DETAIL::quartzColorSpace());
    CGContextSetLineWidth(ctx, 0.1f);
    CGContextSetBlendMode(ctx, kCGBlendModeNormal);
}

void DeviceContextImpl::detachOSHandle()
{
    if (m_context)
        CGContextRestoreGState(m_context);
    m_context = nullptr;
}

void DeviceContextImpl::updateFromPicture(Picture const& picture, bool useAlpha)
{
    // Nothing is drawn without an attached context or for a picture with no pixels.
    if (!m_context || picture.getWidth() <= 0 || picture.getHeight() <= 0)
        return;
    std::size_t const w = static_cast<std::size_t>(picture.getWidth());
    std::size_t const h = static_cast<std::size_t>(picture.getHeight());
    // Rows are taken as tightly packed: w * 4 bytes each, w * h * 4 in all.
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, picture.getPixels(), w * h * 4, nullptr);
    // With useAlpha false the first byte of each pixel is skipped, so the picture draws opaque.
    CGImageRef image = CGImageCreate(w, h, 8, 32, w * 4, DETAIL::quartzColorSpace(),
        kCGBitmapByteOrder32Little | (useAlpha ? kCGImageAlphaFirst : kCGImageAlphaNoneSkipFirst), provider, nullptr, false,
        kCGRenderingIntentDefault);
    float const scale = m_backingScaleFactor;
    // The destination size in points is the pixel size divided by the scale and rounded half away
    // from zero. For example, 3 pixels at scale 2 give 1.5, which rounds to 2.
    double const dw = std::lroundf(static_cast<float>(w) / scale);
    double const dh = std::lroundf(static_cast<float>(h) / scale);
    CGContextSaveGState(m_context);
    // Moving the origin down by dh and then flipping y draws the picture's first row at the top of
    // the destination rectangle.
    CGContextTranslateCTM(m_context, 0, dh);
    CGContextScaleCTM(m_context, 1, -1);
    CGContextDrawImage(m_context, CGRectMake(0, 0, dw, dh), image);
    // Restoring here undoes the flip and scale, so later drawing on the attached context is
    // unaffected.
    CGContextRestoreGState(m_context);
    CGImageRelease(image);
    CGDataProviderRelease(provider);
}

} // namespace ZV::UIA
