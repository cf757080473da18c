#pragma once
// The drawing target handed to paint handlers: a CoreGraphics context of a view, attached only
// during a paint event, that draws pictures. Main thread only.

#include "platform/coregraphics/Context.h"

namespace ZV::UIA {

class Picture;

class DeviceContext {
public:
    virtual ~DeviceContext() = default;
    // Draws the picture (B, G, R, A, straight alpha) at the context's origin, scaled by the
    // backing scale; with useAlpha false the alpha bytes are ignored.
    virtual void updateFromPicture(Picture const& picture, bool useAlpha) = 0;
    virtual float getBackingScaleFactor() const = 0;
};

class DeviceContextImpl final : public DeviceContext {
public:
    DeviceContextImpl(int width, int height);
    ~DeviceContextImpl() override;
    DeviceContextImpl(DeviceContextImpl const&) = delete;
    DeviceContextImpl& operator=(DeviceContextImpl const&) = delete;

    // Saves the context's state and sets the drawing defaults (no antialiasing, no
    // interpolation, the shared colour space).
    void attachOSHandle(platform::coregraphics::CGContextRef ctx);
    // Restores the state and forgets the context.
    void detachOSHandle();
    platform::coregraphics::CGContextRef getOSHandle() const { return m_context; }

    void updateFromPicture(Picture const& picture, bool useAlpha) override;
    float getBackingScaleFactor() const override { return m_backingScaleFactor; }
    void setBackingScaleFactor(float scale) { m_backingScaleFactor = scale; }

private:
    platform::coregraphics::CGContextRef m_context = nullptr;
    int m_width;
    int m_height;
    float m_backingScaleFactor = 1.0f;
};

namespace DETAIL {

// The process-wide colour space of device contexts and images.
platform::coregraphics::CGColorSpaceRef quartzColorSpace();

// A CoreGraphics image over a picture's pixels (no copy): alpha ignored when the picture has no
// alpha channel, else premultiplied or straight as asked. The picture must outlive it.
class CGImageProvider {
public:
    CGImageProvider(Picture const& picture, bool premultiplied);
    ~CGImageProvider();
    CGImageProvider(CGImageProvider const&) = delete;
    CGImageProvider& operator=(CGImageProvider const&) = delete;
    platform::coregraphics::CGImageRef image() const { return m_image; }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    int m_width;
    int m_height;
    platform::coregraphics::CGDataProviderRef m_provider;
    platform::coregraphics::CGImageRef m_image;
};

// An image of the picture's pixel size showing the picture; the caller owns it
// (platform::appkit::NSImageRelease).
void* createNSImageFromPicture(Picture const& picture, bool premultiplied);

} // namespace DETAIL

} // namespace ZV::UIA
