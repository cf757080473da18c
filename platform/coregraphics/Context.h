#pragma once
// CGContext, CGImage, CGDataProvider and CGColorSpace as far as the system draws: a context over
// a window's backing store (device space y up, origin at the bottom left), a state stack with
// an axis-aligned transform and a clip rectangle, and images drawn with nearest-neighbour
// sampling. Main thread only, like the views that draw.

#include "platform/coregraphics/Bitmap.h"
#include "platform/coregraphics/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::coregraphics {

// Colour spaces are named and reference-counted (the system only passes them along).
struct CGColorSpace {
    std::string name;
    int refs = 1;
};
using CGColorSpaceRef = CGColorSpace*;
extern char const* const kCGColorSpaceGenericRGB;
CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
CGColorSpaceRef CGColorSpaceCreateWithName(char const* name);
CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space);
void CGColorSpaceRelease(CGColorSpaceRef space);

// A data provider refers to the caller's memory; the caller keeps it alive while images use it.
struct CGDataProvider {
    void const* data = nullptr;
    std::size_t size = 0;
};
using CGDataProviderRef = CGDataProvider*;
CGDataProviderRef CGDataProviderCreateWithData(void* info, void const* data, std::size_t size, void (*release)(void*, void const*, std::size_t));
void CGDataProviderRelease(CGDataProviderRef provider);

// Bitmap info bits the system uses: 32-bit little-endian (0x2000) with alpha first straight
// (4), premultiplied (2) or ignored (6).
enum : std::uint32_t {
    kCGImageAlphaPremultipliedFirst = 2,
    kCGImageAlphaFirst = 4,
    kCGImageAlphaNoneSkipFirst = 6,
    kCGImageAlphaInfoMask = 0x1F,
    kCGBitmapByteOrder32Little = 0x2000,
};
enum CGColorRenderingIntent { kCGRenderingIntentDefault = 0 };
enum CGInterpolationQuality { kCGInterpolationDefault = 0, kCGInterpolationNone = 1 };
enum CGBlendMode { kCGBlendModeNormal = 0 };

struct CGImage {
    int width = 0;
    int height = 0;
    std::size_t bytesPerRow = 0;
    std::uint32_t bitmapInfo = 0;
    CGDataProviderRef provider = nullptr;
};
using CGImageRef = CGImage*;
// Null for sizes other than 8 bits per component and 32 per pixel, or too little data.
CGImageRef CGImageCreate(std::size_t width, std::size_t height, std::size_t bitsPerComponent, std::size_t bitsPerPixel,
    std::size_t bytesPerRow, CGColorSpaceRef space, std::uint32_t bitmapInfo, CGDataProviderRef provider,
    CGFloat const* decode, bool shouldInterpolate, CGColorRenderingIntent intent);
void CGImageRelease(CGImageRef image);

struct CGContext;
using CGContextRef = CGContext*;

// A context drawing into `target` (not owned; it must outlive the context).
CGContextRef CGBitmapContextCreateOver(Bitmap& target);
void CGContextRelease(CGContextRef ctx);

void CGContextSaveGState(CGContextRef ctx);
void CGContextRestoreGState(CGContextRef ctx);
void CGContextTranslateCTM(CGContextRef ctx, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef ctx, CGFloat sx, CGFloat sy);
void CGContextClipToRect(CGContextRef ctx, CGRect rect);
void CGContextSetShouldAntialias(CGContextRef ctx, bool on);
void CGContextSetInterpolationQuality(CGContextRef ctx, CGInterpolationQuality quality);
void CGContextSetFillColorSpace(CGContextRef ctx, CGColorSpaceRef space);
void CGContextSetStrokeColorSpace(CGContextRef ctx, CGColorSpaceRef space);
void CGContextSetLineWidth(CGContextRef ctx, CGFloat width);
void CGContextSetBlendMode(CGContextRef ctx, CGBlendMode mode);
// Draws the image scaled into the rectangle (user space), its first row at the rectangle's
// top (largest y); straight or premultiplied alpha is composited over what is there.
void CGContextDrawImage(CGContextRef ctx, CGRect rect, CGImageRef image);

} // namespace platform::coregraphics
