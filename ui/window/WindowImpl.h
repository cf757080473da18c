/*
 * Declares the back end that a WindowBase forwards its native operations to. A back end must
 * supply the pure operations (visibility, title, cursor, showing, invalidation, geometry, saved
 * state, focus and coordinate conversion); the others have defaults that do nothing or answer
 * false, 1.0 or the current rectangle. The implementation holds its WindowBase by reference and
 * reports native happenings to it through sendEvent. The delete-window-object flag lets a back end
 * that deletes itself, as the Cocoa one does, delete the WindowBase along with it.
 */
#pragma once
// The back-end interface of a window. The implementation reports what happens to the native
// window as events to its window (sendEvent); events the window leaves unhandled go on to the
// application only when asked (keys and text input). Main thread only.

#include "ui/window/WindowBase.h"

#include <functional>

namespace ZV::UIA {

class HMenuBar;

namespace DETAIL {

// One object per WindowBase; copying is deleted because the object is bound to its window by
// reference.
class WindowImpl {
public:
    explicit WindowImpl(WindowBase& window) : m_window(window) {}
    virtual ~WindowImpl() = default;
    WindowImpl(WindowImpl const&) = delete;
    WindowImpl& operator=(WindowImpl const&) = delete;

    virtual bool updateOffscreenPicture(Picture const& picture) = 0;
    virtual bool isVisible() const = 0;
    virtual void setTitle(char const* text) = 0;
    virtual void setMenu(HMenuBar const& menu) = 0;
    virtual void setWindowIcon(AppModule* module, int resourceId) = 0;
    virtual void setCursor(void* cursor) = 0;
    virtual void resetCursor() = 0;
    virtual void show(bool visible) = 0;
    virtual void activate() = 0;
    virtual void destroy() = 0;
    virtual void maximize() {}
    virtual void minimize() {}
    virtual void normalSize() {}
    virtual void idealSize();
    virtual bool isMaximized() const { return false; }
    virtual bool isMinimized() const { return false; }
    // Normal means neither minimised nor maximised, so a back end that overrides only those two
    // queries gets this answer with no further code.
    virtual bool isNormalSize() const { return !isMinimized() && !isMaximized(); }
    virtual bool isIdealSize() const;
    virtual void invalidate() = 0;
    virtual void invalidateRect(ZV::GP::Rect const& rect) = 0;
    virtual void invalidateRegion(ZV::GP::Region const& region);
    virtual void update() = 0;
    virtual void onSetParent(WindowBase* parent) {}
    virtual void getRect(ZV::GP::Rect& rect, bool client) const = 0;
    virtual void setRect(ZV::GP::Rect const& rect, bool client) = 0;
    virtual ZV::GP::Point getPosition(bool client) const;
    virtual void setPosition(ZV::GP::Point const& point, bool client);
    virtual ZV::GP::Point getSize(bool client) const;
    virtual void setSize(ZV::GP::Point const& size, bool client);
    virtual float getBackingScaleFactor() const { return 1.0f; }
    // Without a separate restored geometry, the normal-size rectangle is simply the current one,
    // both to read and to set.
    virtual void getNormalSizeRect(ZV::GP::Rect& rect, bool client) const { getRect(rect, client); }
    virtual void setNormalSizeRect(ZV::GP::Rect const& rect, bool client) { setRect(rect, client); }
    virtual void getState(WindowState& state) = 0;
    virtual void restoreState(WindowState const& state) = 0;
    virtual void setFullScreenMode(ZV::GP::Point const& size) {}
    virtual bool isFullScreenMode() const { return false; }
    virtual void resetFullScreenMode() {}
    virtual void toScreen(ZV::GP::Point& point) const = 0;
    virtual void toScreen(ZV::GP::Rect& rect) const = 0;
    virtual void fromScreen(ZV::GP::Point& point) const = 0;
    virtual void setKeyFocus() = 0;
    virtual bool releaseKeyFocus() = 0;
    virtual void setTrackMouseGlobal(bool on) {}
    virtual void startRelativeMouseMove() {}
    virtual void stopRelativeMouseMove() {}
    virtual void setViewMovedToWindowListener(std::function<void()> listener) {}
    virtual bool hasViewMovedToWindowListener() const { return false; }
    virtual void textInputResetMarkedRange() {}
    virtual void setModified(bool modified) = 0;
    // The window first; unhandled events go on to the application when toApp is set.
    virtual bool sendEvent(u32 id, EventData* data, bool toApp);
    virtual bool isCocoa() const { return true; }

    WindowBase& getWindow() const { return m_window; }
    // When set, the Cocoa back end deletes the WindowBase itself once the native window is gone;
    // it is set for windows marked auto-delete.
    void setDeleteWindowObject(bool on) { m_deleteWindowObject = on; }
    bool getDeleteWindowObject() const { return m_deleteWindowObject; }
    // The native window and view of a Cocoa implementation (null otherwise).
    virtual void* getNativeWindow() const { return nullptr; }
    virtual void* getNativeView() const { return nullptr; }

private:
    // The window this back end reports to; it has to stay alive for as long as the implementation
    // uses it.
    WindowBase& m_window;
    bool m_deleteWindowObject = false;
};

} // namespace DETAIL
} // namespace ZV::UIA
