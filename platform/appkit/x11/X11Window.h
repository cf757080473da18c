/*
 * Wraps one X window made by X11WindowSystem: the INativeWindow requests become Xlib calls on it,
 * and the X events that the window system routes to handle become calls on INativeWindowEvents.
 * The destructor takes the window out of the system's routing table before destroying it. The
 * stored client rectangle and cursor choice outlive a single call, so ConfigureNotify reports only
 * real changes and applyCursor can re-send the cursor when the system hides or shows it.
 */
#pragma once
// One top-level X window of the X11 back end.

#include "platform/appkit/windowsystem/WindowSystem.h"

#include <X11/Xlib.h>

namespace platform::appkit::x11 {

class X11WindowSystem;

class X11Window final : public INativeWindow {
public:
    X11Window(X11WindowSystem& system, Window window, INativeWindowEvents& events, PixelRect client, bool popup);
    ~X11Window() override;

    void setTitle(std::string const& title) override;
    void setClientRect(PixelRect client, bool resizable) override;
    void setVisible(bool visible) override;
    void activate() override;
    void minimize() override;
    void present(coregraphics::Bitmap const& backing, PixelRect area) override;
    coregraphics::Bitmap capture() override;
    void setCursor(StandardCursor cursor, bool blank) override;

    // Called by the window system for the events of this window.
    void handle(XEvent& event);
    void applyCursor();

private:
    void setSizeHints(PixelRect client, bool resizable);

    X11WindowSystem& m_system;
    Window m_window;
    INativeWindowEvents& m_events;
    // Last known client rectangle in root coordinates; setVisible moves the window back to it
    // after mapping.
    PixelRect m_client;
    GC m_gc;
    StandardCursor m_cursor = StandardCursor::Arrow;
    bool m_blank = false;
    // When set, showing the window grabs pointer and keyboard.
    bool m_popup;
};

} // namespace platform::appkit::x11
