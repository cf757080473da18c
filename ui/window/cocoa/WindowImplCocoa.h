#pragma once
// The Cocoa window back end: WindowImplBase holds the native window (class ZVCocoaWindow) and
// the run-time view (ZVCocoaView, also the window's delegate) and implements geometry,
// visibility, focus, invalidation, cursor and state; WindowImpl creates the native window;
// StandaloneWindowImpl adds full screen. Coordinates: integer, top-down from the primary
// display's top-left corner. Main thread only.

#include "platform/appkit/core/AppKit.h"
#include "ui/display/DeviceContext.h"
#include "ui/window/WindowImpl.h"
#include "ui/window/cocoa/ZVCocoaViewInput_UIA_COCOA.h"

#include <functional>
#include <memory>

namespace ZV::UIA::COCOA {

enum class eWindowClass { eStandard = 0 };

class WindowImplBase : public DETAIL::WindowImpl, public IViewInputSink {
public:
    explicit WindowImplBase(WindowBase& window);
    ~WindowImplBase() override;

    bool updateOffscreenPicture(Picture const&) override { return false; }
    bool isVisible() const override;
    void setTitle(char const* text) override;
    void setMenu(HMenuBar const&) override {}
    void setWindowIcon(AppModule*, int) override {}
    void setCursor(void* cursor) override;
    void resetCursor() override;
    void show(bool visible) override;
    void activate() override;
    void destroy() override;
    void maximize() override {}
    void minimize() override;
    void normalSize() override;
    void idealSize() override;
    bool isMaximized() const override { return false; }
    bool isMinimized() const override;
    bool isNormalSize() const override;
    bool isIdealSize() const override;
    void invalidate() override;
    void invalidateRect(ZV::GP::Rect const& rect) override;
    void update() override;
    void onSetParent(WindowBase* parent) override;
    void getRect(ZV::GP::Rect& rect, bool client) const override;
    void setRect(ZV::GP::Rect const& rect, bool client) override;
    ZV::GP::Point getPosition(bool client) const override;
    void setPosition(ZV::GP::Point const& point, bool client) override;
    ZV::GP::Point getSize(bool client) const override;
    void setSize(ZV::GP::Point const& size, bool client) override;
    float getBackingScaleFactor() const override { return 1.0f; }
    void getState(WindowState& state) override;
    void restoreState(WindowState const& state) override;
    void toScreen(ZV::GP::Point& point) const override;
    void toScreen(ZV::GP::Rect& rect) const override;
    void fromScreen(ZV::GP::Point& point) const override;
    void setKeyFocus() override;
    bool releaseKeyFocus() override;
    void setTrackMouseGlobal(bool on) override;
    void startRelativeMouseMove() override;
    void stopRelativeMouseMove() override;
    void textInputResetMarkedRange() override;
    void setViewMovedToWindowListener(std::function<void()> listener) override { m_listener = std::move(listener); }
    bool hasViewMovedToWindowListener() const override { return static_cast<bool>(m_listener); }
    void setModified(bool modified) override;
    void* getNativeWindow() const override { return m_window; }
    void* getNativeView() const override { return m_view; }

    // The view's native window is gone: tells the window object, deletes it when asked to, and
    // deletes this implementation.
    virtual void onViewDestroyed();

    id getViewWindowParentRef() const;
    DeviceContextImpl* attachDCTo(platform::coregraphics::CGContextRef ctx);
    void detachDC();
    // Called once by the view when it is placed into a window.
    void viewMovedToWindow();
    // The view's input (ZVCocoaViewInput_UIA_COCOA.h).
    bool sendEvent(u32 id, EventData* data, bool toApp) override { return DETAIL::WindowImpl::sendEvent(id, data, toApp); }
    int getLastMouseButtonDown() const override { return m_lastMouseButtonDown; }
    void setLastMouseButtonDown(int button) override { m_lastMouseButtonDown = button; }
    bool isRelativeMouseMode() const override { return m_relativeMouseMode; }
    bool updateCursor() override;
    bool hasAlphaBlending() const override { return getWindow().hasAlphaBlending(); }

protected:
    // Who created the native window and view stores them here.
    id m_view = nullptr;   // the window's content view holds it
    id m_window = nullptr; // releases itself when closed

private:
    platform::appkit::NSRect frameOrContent(bool client) const;
    ZV::GP::Point viewScreenOffset() const;

    void* m_cursor = nullptr;
    int m_lastMouseButtonDown = 0; // eMouseButton, 0: none
    bool m_relativeMouseMode = false;
    std::unique_ptr<DeviceContextImpl> m_dc;
    std::function<void()> m_listener;
};

class WindowImpl : public WindowImplBase {
public:
    using WindowImplBase::WindowImplBase;
    void destroy() override;
    // Makes the native window and, when asked, the view; sends kEventWindowCreated once both
    // exist. Fails silently: the implementation then has no native window.
    void createWindow(WindowBase::CreateData const& data, eWindowClass cls, bool withView);
    virtual void createWindowAndAttach(WindowBase::CreateData const& data, eWindowClass cls) { createWindow(data, cls, true); }
};

class StandaloneWindowImpl final : public WindowImpl {
public:
    using WindowImpl::WindowImpl;
    void setFullScreenMode(ZV::GP::Point const& size) override;
    bool isFullScreenMode() const override;
    void resetFullScreenMode() override;
    void createWindowAndAttach(WindowBase::CreateData const& data, eWindowClass cls) override;
};

// The style mask of a window created with the style bits.
platform::appkit::NSUInteger styleMaskForStyle(u32 style);
// Top of the primary display in Cocoa's coordinates, as single precision (0 without displays).
float primaryDisplayTop();
// The coordinate rule between Cocoa rectangles and top-down integer rectangles.
ZV::GP::Rect fromCocoa(platform::appkit::NSRect const& r);
platform::appkit::NSRect toCocoa(ZV::GP::Rect const& r);

} // namespace ZV::UIA::COCOA
