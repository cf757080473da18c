#pragma once
// The X11 back end (Xlib): top-level windows on a 24- or 32-bit TrueColor visual whose pixel
// layout is B, G, R, A in memory, so that backing stores go to the screen with XPutImage as they
// are; screens from XRandR monitors or the root window; the run loop waits in poll() on the
// display connection and an eventfd that other threads write to wake it.

#include "platform/appkit/windowsystem/WindowSystem.h"
#include "platform/appkit/x11/KeyboardInput.h"

#include <X11/Xlib.h>

#include <map>
#include <memory>

namespace platform::appkit::x11 {

class X11Window;

class X11WindowSystem final : public IWindowSystem {
public:
    // Null when no display can be opened or it offers no suitable visual.
    static std::unique_ptr<X11WindowSystem> open();
    ~X11WindowSystem() override;

    char const* name() const override { return "x11"; }
    std::vector<ScreenInfo> screens() override;
    std::unique_ptr<INativeWindow> createWindow(NativeWindowParams const& params, INativeWindowEvents& events) override;
    void setCursorHidden(bool hidden) override;
    bool warpPointer(int x, int y) override;

    bool dispatchPending() override;
    void wait(std::optional<foundation::TimePoint> deadline) override;
    void wake() override;

    Display* display() const { return m_display; }
    Visual* visual() const { return m_visual; }
    int depth() const { return m_depth; }
    Colormap colormap() const { return m_colormap; }
    Atom atom(char const* name);
    Cursor cursor(StandardCursor cursor, bool blank);
    void forget(Window window) { m_windows.erase(window); }
    KeyboardInput& keyboard() { return m_keyboard; }

private:
    X11WindowSystem(Display* display, Visual* visual, int depth);
    void handle(XEvent& event);

    Display* m_display;
    Visual* m_visual;
    int m_depth;
    Colormap m_colormap;
    int m_wakeFd = -1;
    int m_randrEvent = -1;
    bool m_cursorHidden = false;
    Cursor m_blank = 0;
    std::map<Window, X11Window*> m_windows;
    std::map<int, Cursor> m_cursors;
    KeyboardInput m_keyboard;
};

} // namespace platform::appkit::x11
