/*
 * Implements a small subset of CoreGraphics over a Bitmap. Colour spaces are reference-counted
 * names, while data providers and images only record the caller's memory and layout. A context
 * holds a transform, a clip and a few settings, and save/restore copies that whole state onto a
 * stack. Drawing an image maps its rectangle to device space and clips it. Each covered pixel
 * centre then takes the nearest source pixel, with device y flipped onto the bitmap's top-first
 * rows.
 */
#include "platform/coregraphics/Context.h"

#include <algorithm>
#include <cmath>

namespace platform::coregraphics {

char const* const kCGColorSpaceGenericRGB = "kCGColorSpaceGenericRGB";

CGColorSpaceRef CGColorSpaceCreateDeviceRGB() { return new CGColorSpace{"DeviceRGB"}; }
// A null name gives a null space; otherwise the new space starts with one reference.
CGColorSpaceRef CGColorSpaceCreateWithName(char const* name) { return name ? new CGColorSpace{name} : nullptr; }
CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space)
{
    if (space)
        ++space->refs;
    return space;
}
void CGColorSpaceRelease(CGColorSpaceRef space)
{
    // Releasing null does nothing; the space is deleted when the last reference goes.
    if (space && --space->refs == 0)
        delete space;
}

CGDataProviderRef CGDataProviderCreateWithData(void*, void const* data, std::size_t size, void (*)(void*, void const*, std::size_t))
{
    return new CGDataProvider{data, size};
}
void CGDataProviderRelease(CGDataProviderRef provider) { delete provider; }

CGImageRef CGImageCreate(std::size_t width, std::size_t height, std::size_t bitsPerComponent, std::size_t bitsPerPixel,
    std::size_t bytesPerRow, CGColorSpaceRef, std::uint32_t bitmapInfo, CGDataProviderRef provider, CGFloat const*, bool,
    CGColorRenderingIntent)
{
    // Only 8-bit components in 32-bit pixels are accepted, and each row must hold at least width x
    // 4 bytes.
    if (bitsPerComponent != 8 || bitsPerPixel != 32 || !provider || bytesPerRow < width * 4)
        return nullptr;
    // The last row needs no padding: width 10, height 3 and 48 bytes per row need 48 x 2 + 40 =
    // 136 bytes. A height of 0 skips the data check.
    if (height > 0 && (provider->data == nullptr || provider->size < bytesPerRow * (height - 1) + width * 4))
        return nullptr;
    return new CGImage{static_cast<int>(width), static_cast<int>(height), bytesPerRow, bitmapInfo, provider};
}
void CGImageRelease(CGImageRef image) { delete image; }

namespace {
// Axis-aligned transform: device = user * scale + offset.
struct State {
    double sx = 1, sy = 1, tx = 0, ty = 0;
    CGRect clip; // device space
    bool antialias = true;
    CGInterpolationQuality interpolation = kCGInterpolationDefault;
    double lineWidth = 1;
    CGBlendMode blend = kCGBlendModeNormal;
};
} // namespace

struct CGContext {
    Bitmap* target;
    State state;
    // Each save pushes a full copy of the state; restoring with an empty stack leaves the state as
    // it is.
    std::vector<State> saved;
};

CGContextRef CGBitmapContextCreateOver(Bitmap& target)
{
    auto* ctx = new CGContext{&target, {}, {}};
    // The clip is copied from the bitmap's size at creation, so a later resize of the bitmap does
    // not widen it.
    ctx->state.clip = CGRectMake(0, 0, target.width, target.height);
    return ctx;
}
void CGContextRelease(CGContextRef ctx) { delete ctx; }

void CGContextSaveGState(CGContextRef ctx) { ctx->saved.push_back(ctx->state); }
void CGContextRestoreGState(CGContextRef ctx)
{
    if (ctx->saved.empty())
        return;
    ctx->state = ctx->saved.back();
    ctx->saved.pop_back();
}
void CGContextTranslateCTM(CGContextRef ctx, CGFloat tx, CGFloat ty)
{
    // The offset moves in the current scaled units: after a scale of 2, a translation of 5 adds 10
    // to tx.
    ctx->state.tx += tx * ctx->state.sx;
    ctx->state.ty += ty * ctx->state.sy;
}
void CGContextScaleCTM(CGContextRef ctx, CGFloat sx, CGFloat sy)
{
    ctx->state.sx *= sx;
    ctx->state.sy *= sy;
}

namespace {
CGRect toDevice(State const& s, CGRect r)
{
    // With a negative scale the edges swap, so min and fabs keep a positive size. For example, sy
    // -1 and ty 100 map y 10 with height 20 to origin 70 with height 20.
    double x0 = r.origin.x * s.sx + s.tx, x1 = CGRectGetMaxX(r) * s.sx + s.tx;
    double y0 = r.origin.y * s.sy + s.ty, y1 = CGRectGetMaxY(r) * s.sy + s.ty;
    return CGRectMake(std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0));
}

// Straight-alpha mix, rounded to nearest: src 255, dst 0, a 128 gives (32640 + 127) / 255 = 128.
std::uint8_t blend(std::uint32_t src, std::uint32_t dst, std::uint32_t a) { return static_cast<std::uint8_t>((src * a + dst * (255 - a) + 127) / 255); }
} // namespace

// The clip is kept in device space, so later transform changes do not move it; each call can only
// narrow it.
void CGContextClipToRect(CGContextRef ctx, CGRect rect) { ctx->state.clip = CGRectIntersection(ctx->state.clip, toDevice(ctx->state, rect)); }
void CGContextSetShouldAntialias(CGContextRef ctx, bool on) { ctx->state.antialias = on; }
void CGContextSetInterpolationQuality(CGContextRef ctx, CGInterpolationQuality quality) { ctx->state.interpolation = quality; }
void CGContextSetFillColorSpace(CGContextRef, CGColorSpaceRef) {}
void CGContextSetStrokeColorSpace(CGContextRef, CGColorSpaceRef) {}
void CGContextSetLineWidth(CGContextRef ctx, CGFloat width) { ctx->state.lineWidth = width; }
void CGContextSetBlendMode(CGContextRef ctx, CGBlendMode mode) { ctx->state.blend = mode; }

void CGContextDrawImage(CGContextRef ctx, CGRect rect, CGImageRef image)
{
    if (!ctx || !image || image->width <= 0 || image->height <= 0 || CGRectIsEmpty(rect))
        return;
    State const& s = ctx->state;
    Bitmap& bmp = *ctx->target;
    CGRect const area = CGRectIntersection(toDevice(s, rect), s.clip);
    if (CGRectIsEmpty(area))
        return;
    // Pixel centres inside the area; device y counts up from the bitmap's bottom row.
    int const px0 = std::max(0, static_cast<int>(std::ceil(area.origin.x - 0.5)));
    // ceil(edge - 0.5) is the first pixel whose centre lies on or past the edge. An area from 2.3
    // to 5.7 covers pixels 2 to 5 (centres 2.5 to 5.5), with px1 = 6 exclusive.
    int const px1 = std::min(bmp.width, static_cast<int>(std::ceil(CGRectGetMaxX(area) - 0.5)));
    int const py0 = std::max(0, static_cast<int>(std::ceil(area.origin.y - 0.5)));
    int const py1 = std::min(bmp.height, static_cast<int>(std::ceil(CGRectGetMaxY(area) - 0.5)));
    // Premultiplied and skipped alpha have their own branches; every other alpha value is
    // composited as straight alpha.
    std::uint32_t const alpha = image->bitmapInfo & kCGImageAlphaInfoMask;
    auto const* src = static_cast<std::uint8_t const*>(image->provider->data);
    for (int dy = py0; dy < py1; ++dy) {
        // The device pixel centre is mapped back to user space. With rect y 0, height 10 and image
        // height 5, uy 9.5 gives row floor(0.5 / 10 x 5) = 0, the top row.
        double const uy = (dy + 0.5 - s.ty) / s.sy;
        // The image's first row lies at the rectangle's top.
        int const sr = static_cast<int>(std::floor((CGRectGetMaxY(rect) - uy) / rect.size.height * image->height));
        // Rounding at the rectangle's edges can land outside the image; those rows are skipped.
        if (sr < 0 || sr >= image->height)
            continue;
        // Device row 0 is the bottom, but bitmap rows run top first, so dy 0 writes the bitmap's
        // last row.
        std::uint8_t* out = bmp.row(bmp.height - 1 - dy);
        for (int dx = px0; dx < px1; ++dx) {
            double const ux = (dx + 0.5 - s.tx) / s.sx;
            // Same mapping across: rect x 0, width 10 and image width 5 give columns 0 to 4 at two
            // device pixels each.
            int const sc = static_cast<int>(std::floor((ux - rect.origin.x) / rect.size.width * image->width));
            if (sc < 0 || sc >= image->width)
                continue;
            // Rows step by bytesPerRow, not width x 4, so padded source rows are read correctly.
            std::uint8_t const* p = src + sr * image->bytesPerRow + sc * 4;
            std::uint8_t* d = out + dx * 4;
            // Alpha is ignored: the colour is copied and the destination becomes opaque.
            if (alpha == kCGImageAlphaNoneSkipFirst) {
                d[0] = p[0], d[1] = p[1], d[2] = p[2], d[3] = 255;
            } else if (alpha == kCGImageAlphaPremultipliedFirst) {
                // The source colour is already scaled by its alpha, so only the destination is
                // attenuated; min caps sums where the colour exceeds the alpha.
                std::uint32_t const a = p[3];
                for (int c = 0; c < 3; ++c)
                    d[c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, p[c] + (d[c] * (255 - a) + 127) / 255));
                // Coverage combines as a + dst x (1 - a), giving 255 whenever either side is
                // opaque.
                d[3] = static_cast<std::uint8_t>(a + (d[3] * (255 - a) + 127) / 255);
            } else {
                std::uint32_t const a = p[3];
                for (int c = 0; c < 3; ++c)
                    d[c] = blend(p[c], d[c], a);
                d[3] = static_cast<std::uint8_t>(a + (d[3] * (255 - a) + 127) / 255);
            }
        }
    }
}

} // namespace platform::coregraphics
