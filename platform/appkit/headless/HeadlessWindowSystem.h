#pragma once
// The headless back end, for tests: the same interface as X11 without any display. Windows keep
// what was put on their "screen" so tests read their pixels back and save frames as PNG; user
// actions are injected and reach the program through the run loop, like native events. Time is
// the process clock, so tests run it on platform/darwin's virtual clock.

#include "platform/appkit/windowsystem/WindowSystem.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform::appkit::headless {

class HeadlessWindowSystem;

class HeadlessWindow final : public INativeWindow {
public:
    HeadlessWindow(HeadlessWindowSystem& system, NativeWindowParams const& params, INativeWindowEvents& events);
    ~HeadlessWindow() override;

    void setTitle(std::string const& title) override { m_title = title; }
    void setClientRect(PixelRect client, bool resizable) override;
    void setVisible(bool visible) override;
    void activate() override;
    void minimize() override { m_minimized = true; }
    void present(coregraphics::Bitmap const& backing, PixelRect area) override;
    coregraphics::Bitmap capture() override { return m_screen; }
    void setCursor(StandardCursor cursor, bool blank) override;

    std::string const& title() const { return m_title; }
    PixelRect client() const { return m_client; }
    bool visible() const { return m_visible; }
    bool resizable() const { return m_resizable; }
    bool decorated() const { return m_decorated; }
    bool minimized() const { return m_minimized; }
    StandardCursor cursor() const { return m_cursor; }
    bool cursorBlank() const { return m_blank; }
    // How often the window put pixels on its screen.
    int presentCount() const { return m_presents; }
    coregraphics::Bitmap const& screen() const { return m_screen; }
    INativeWindowEvents& events() { return m_events; }
    std::uint64_t id() const { return m_id; }

private:
    HeadlessWindowSystem& m_system;
    std::uint64_t m_id;
    INativeWindowEvents& m_events;
    std::string m_title;
    PixelRect m_client;
    bool m_resizable;
    bool m_decorated;
    bool m_visible = false;
    bool m_minimized = false;
    StandardCursor m_cursor = StandardCursor::Arrow;
    bool m_blank = false;
    int m_presents = 0;
    coregraphics::Bitmap m_screen;
};

class HeadlessWindowSystem final : public IWindowSystem {
public:
    HeadlessWindowSystem();

    char const* name() const override { return "headless"; }
    std::vector<ScreenInfo> screens() override { return m_screens; }
    std::unique_ptr<INativeWindow> createWindow(NativeWindowParams const& params, INativeWindowEvents& events) override;
    void setCursorHidden(bool hidden) override { m_cursorHidden = hidden; }
    // Moves the pointer at once; the visible window under the new position (the newest one
    // where windows overlap) gets the Motion input at the run loop's next turn, as under X11.
    bool warpPointer(int x, int y) override;

    bool dispatchPending() override;
    void wait(std::optional<foundation::TimePoint> deadline) override;
    void wake() override;

    // The headless back end when it is the process's window system, else null.
    static HeadlessWindowSystem* current();

    // Test actions, main thread. They are delivered at the run loop's next turn, as native
    // events would be; actions for a window that is gone by then are dropped.
    std::vector<HeadlessWindow*> const& windows() const { return m_windows; }
    HeadlessWindow* window(std::string const& title) const;
    void injectCloseRequest(HeadlessWindow& window);
    // User input as the X11 back end reports it (NativeInput.h), through the one input call.
    // Input with a position moves the pointer there when it is delivered.
    void injectInput(HeadlessWindow& window, NativeInputEvent const& event);
    // Shorthands of injectInput: a key press (an Apple virtual key code and the characters it
    // types, NativeInput.h) and a button press (NSEvent's numbering: 0 left, 1 right, 2 middle).
    void injectKeyDown(HeadlessWindow& window, std::uint16_t keyCode, std::u16string const& characters = {});
    void injectButtonDown(HeadlessWindow& window, int button, int x, int y);
    // The user (or window manager) moves or resizes the window.
    void injectGeometry(HeadlessWindow& window, PixelRect client);
    void injectFocus(HeadlessWindow& window, bool focused);
    // New screens, followed by a display reconfiguration notice (mode set).
    void injectScreens(std::vector<ScreenInfo> screens);
    bool cursorHidden() const { return m_cursorHidden; }
    // The pointer's screen position (x, y); (0, 0) until input or a warp moves it.
    std::pair<int, int> pointer() const { return {m_pointerX, m_pointerY}; }
    // From now on createWindow refuses (returns null) while `refuse` is true.
    void refuseWindows(bool refuse) { m_refuse = refuse; }

    // Writes the window's screen as an 8-bit RGBA PNG; false on any failure.
    static bool savePng(HeadlessWindow const& window, std::string const& path);

private:
    friend class HeadlessWindow;
    void queue(HeadlessWindow* window, std::function<void()> action);
    void forget(HeadlessWindow* window);
    void focus(HeadlessWindow* window);

    std::vector<ScreenInfo> m_screens;
    std::vector<HeadlessWindow*> m_windows;
    HeadlessWindow* m_focused = nullptr;
    bool m_cursorHidden = false;
    int m_pointerX = 0, m_pointerY = 0;
    bool m_refuse = false;
    struct Action {
        std::uint64_t window; // 0: not tied to a window
        std::function<void()> run;
    };
    std::uint64_t m_nextId = 1;
    std::deque<Action> m_actions;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_woken = false;
};

} // namespace platform::appkit::headless
