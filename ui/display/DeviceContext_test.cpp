/*
 * Tests drawing a picture through a device context into an 8 by 8 bitmap at two backing scales,
 * and making an NSImage from a picture that keeps its pixel positions and its alpha.
 */
#include "ui/display/DeviceContext.h"

#include "platform/appkit/core/AppKit.h"
#include "ui/picture/Picture.h"

#include <gtest/gtest.h>

namespace ZV::UIA {

namespace {

using platform::coregraphics::Bitmap;
using platform::coregraphics::CGBitmapContextCreateOver;
using platform::coregraphics::CGContextRef;
using platform::coregraphics::CGContextRelease;

// Counts the pixels exactly equal to colour.
int covered(Bitmap const& b, std::uint32_t colour)
{
    int n = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            n += b.pixel(x, y) == colour;
    return n;
}

TEST(DeviceContext, APictureCoversItsPixelSizeDividedByTheBackingScale)
{
    Picture picture;
    ASSERT_TRUE(picture.setSize(3, 3, true));
    picture.clear(0xFF00FF00);
    struct Case {
        float scale;
        int pixels;
    } const cases[] = {{1.0f, 9}, {2.0f, 4}};
    for (auto c : cases) {
        Bitmap target;
        // The white background ensures that only drawn pixels match the green.
        target.resize(8, 8, 0xFFFFFFFF);
        CGContextRef ctx = CGBitmapContextCreateOver(target);
        // updateFromPicture does not use the constructor's size, so 0 by 0 is enough here.
        DeviceContextImpl dc(0, 0);
        dc.attachOSHandle(ctx);
        dc.setBackingScaleFactor(c.scale);
        dc.updateFromPicture(picture, true);
        dc.detachOSHandle();
        CGContextRelease(ctx);
        EXPECT_EQ(covered(target, 0xFF00FF00), c.pixels) << c.scale;
    }
}

TEST(DeviceContext, AnImageMadeFromAPictureKeepsItsRowsAndAlpha)
{
    Picture picture;
    ASSERT_TRUE(picture.setSize(3, 2, true));
    picture.clear(0x80FF0000);
    // A single distinct pixel at (2, 0) shows that rows are neither flipped nor swapped in the
    // image.
    picture.setPixelUC(2, 0, 0xFF0000FF);
    picture.setAlphaChannel(true);
    auto* image = static_cast<platform::appkit::NSImage*>(DETAIL::createNSImageFromPicture(picture, false));
    ASSERT_EQ(image->bitmap.width, 3);
    ASSERT_EQ(image->bitmap.height, 2);
    EXPECT_EQ(image->bitmap.pixel(2, 0), 0xFF0000FFu);
    // The top byte is alpha; 0x80 stays 0x80 because the image is built with straight alpha.
    EXPECT_EQ(image->bitmap.pixel(0, 1) >> 24, 0x80u);
    platform::appkit::NSImageRelease(image);
    // No graphics context is left current after the image's focus is unlocked.
    EXPECT_EQ(platform::appkit::currentCGContext(), nullptr);
}

} // namespace
}  // namespace ZV::UIA
