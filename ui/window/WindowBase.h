#pragma once
// The platform-neutral face of a top-level window. Every native operation is forwarded to an
// implementation (DETAIL::WindowImpl) that a back end provides; without one (before create,
// after the native window is gone) the operations do nothing and answer the defaults listed.
// Main thread only.

#include "gp/geometry/Point.h"
#include "gp/geometry/Rect.h"
#include "ui/event/EventTarget.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ZV::GP {
class Region;
}

namespace ZV::UIA {

class AppModule;
class Picture;
class TextInputBase;

namespace DETAIL {
class WindowImpl;
}

// A saved window placement.
struct WindowState {
    std::int32_t showState = 0; // 0 hidden, 1 visible, 2 minimised
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t clientWidth = 0;
    std::int32_t clientHeight = 0;
    std::int32_t reserved1 = 0; // carried along, not read or written
    std::int32_t reserved2 = 0;
    std::int32_t windowKind = 3; // 3 ordinary, 4 floating, 5 panel
    std::int32_t reserved3 = 0;
};

class WindowBase : public EventTarget {
public:
    // Creation parameters.
    struct CreateData {
        enum : u32 {
            kFlagSize = 0x1,     // rect gives the client size (else 400 x 300)
            kFlagPosition = 0x2, // rect gives the frame's top-left corner (else 100, 100)
            kFlagMainWindow = 0x4,
            kFlagTitle = 0x10,
            kFlagParent = 0x40,
        };
        u32 flags = 0;
        u32 style = 0;
        ZV::GP::Rect rect;
        std::vector<char> title; // zero-terminated UTF-8
        WindowBase* parent = nullptr;
        void setTitle(char const* text);
    };

    WindowBase();
    ~WindowBase() override;
    WindowBase(WindowBase const&) = delete;
    WindowBase& operator=(WindowBase const&) = delete;

    virtual void setCursor(void* cursor);
    virtual void resetCursor();

    void setAutoDelete(bool autoDelete);
    bool isAutoDelete() const { return m_autoDelete; }
    void destroy();
    // The back end's implementation is about to disappear.
    void onImplDestroyed();
    bool hasImpl() const { return m_impl != nullptr; }
    DETAIL::WindowImpl* getImpl() const { return m_impl; }

    bool isVisible() const;
    void setWindowIcon(AppModule* module, int resourceId);
    void invalidate();
    void invalidateRegion(ZV::GP::Region const& region);
    void toScreen(ZV::GP::Point& point) const;
    void setKeyFocus();
    bool releaseKeyFocus();
    void startRelativeMouseMove();
    void stopRelativeMouseMove();
    // Sends kEventWindowWillShow first when showing a window that is not visible yet.
    void show(bool visible);
    ZV::GP::Point getSize(bool client) const;
    float getBackingScaleFactor() const;
    bool updateOffscreenPicture(Picture const& picture);
    bool useOffscreenPictureInsteadOfPaintEvent() const { return m_useOffscreenPicture; }
    bool hasAlphaBlending() const { return m_alphaBlending; }
    void setAlphaBlending(bool on) { m_alphaBlending = on; }
    void textInputResetMarkedRange();
    TextInputBase* getTextInputClient() const { return m_textInputClient; }
    void setTextInputClient(TextInputBase* client) { m_textInputClient = client; }
    // The native window, else the window holding the native view; null otherwise.
    void* getOSHandle() const;
    void* getNSView() const;

    // The state unchanged, except a client size that is negative or larger than the bounds of
    // all displays, which becomes 0 by 0.
    static WindowState fixupWindowState(WindowState state);

protected:
    void setImpl(DETAIL::WindowImpl* impl);

private:
    DETAIL::WindowImpl* m_impl = nullptr; // owned; it deletes itself when its native window goes
    bool m_autoDelete = false;
    bool m_useOffscreenPicture = false;
    bool m_alphaBlending = false;
    TextInputBase* m_textInputClient = nullptr;
};

class Window : public WindowBase {
public:
    Window() = default;
    static bool globalInit();
    static void globalDeinit();
    static bool isGlobalInitialized();
};

// Closing the main window quits the application, after asking it.
class MainWindow : public Window {
public:
    bool onEvent(u32 id, EventData* data) override;
};

class StandaloneWindow : public MainWindow {
public:
    StandaloneWindow() = default;
    ~StandaloneWindow() override;
    // Makes the native window, lists the window and makes it the application's main window.
    // False (and neither listed nor made the main window) when the native window could not be
    // made.
    bool create(Window::CreateData const& data);
};

} // namespace ZV::UIA
