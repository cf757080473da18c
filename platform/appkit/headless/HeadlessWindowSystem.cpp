/*
 * Emulates a window system in memory: each HeadlessWindow keeps a screen bitmap that present()
 * copies pixels into, and HeadlessWindowSystem keeps the window list, focus, pointer and screens.
 * Injected user actions and the events a window change causes (expose, focus) wait in a
 * mutex-guarded queue. dispatchPending() runs them one by one and drops any whose window id is no
 * longer listed. wait() sleeps on a condition variable until an action is queued, wake() is called
 * or the deadline passes. The pointer moves when positioned input is delivered, but a warp moves
 * it at once.
 */
#include "platform/appkit/headless/HeadlessWindowSystem.h"

#include "platform/coregraphics/Display.h"

#include <png.h>

#include <algorithm>
#include <cstdio>

namespace platform::appkit::headless {

namespace {
// Without a display there is one screen of the size the tests' X server has.
constexpr PixelRect kDefaultScreen{0, 0, 1280, 1024};
} // namespace

// Ids come from the system's counter, which starts at 1 and only grows, so 0 stays free for untied
// actions and a new window never inherits a dead window's queued actions. createWindow, not this
// constructor, adds the window to the system's list.
HeadlessWindow::HeadlessWindow(HeadlessWindowSystem& system, NativeWindowParams const& params, INativeWindowEvents& events)
    : m_system(system)
    , m_id(system.m_nextId++)
    , m_events(events)
    , m_title(params.title)
    , m_client(params.client)
    , m_resizable(params.resizable)
    , m_decorated(params.decorated)
{
    m_screen.resize(m_client.width(), m_client.height());
}

// Taking the window out of the list is what makes dispatchPending drop its pending actions. Losing
// focus this way queues no unfocus event.
HeadlessWindow::~HeadlessWindow() { m_system.forget(this); }

void HeadlessWindow::setClientRect(PixelRect client, bool resizable)
{
    m_client = client;
    m_resizable = resizable;
    m_screen.resize(client.width(), client.height());
}

void HeadlessWindow::setVisible(bool visible)
{
    // Unchanged visibility queues nothing, so a second setVisible(true) sends no second expose.
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (visible) {
        m_minimized = false;
        // Like X11 after mapping: the whole client area is exposed.
        m_system.queue(this, [this] { m_events.nativeExposed({0, 0, m_client.width(), m_client.height()}); });
    } else if (m_system.m_focused == this) {
        m_system.focus(nullptr);
    }
}

void HeadlessWindow::activate()
{
    // A hidden window cannot take focus; the call does nothing.
    if (m_visible)
        m_system.focus(this);
}

void HeadlessWindow::present(coregraphics::Bitmap const& backing, PixelRect area)
{
    // Hidden windows ignore presents and do not count them.
    if (!m_visible)
        return;
    // The area is clamped to both bitmaps. For example, {-5, 0, 120, 50} with a 100x50 backing and
    // screen becomes {0, 0, 100, 50}.
    area.left = std::max(area.left, 0);
    area.top = std::max(area.top, 0);
    area.right = std::min({area.right, backing.width, m_screen.width});
    area.bottom = std::min({area.bottom, backing.height, m_screen.height});
    if (area.empty())
        return;
    // Rows hold 4 bytes per pixel, so the column offset and the length are in bytes.
    for (int y = area.top; y < area.bottom; ++y)
        std::copy_n(backing.row(y) + area.left * 4, area.width() * 4, m_screen.row(y) + area.left * 4);
    // Only presents that copied pixels are counted.
    ++m_presents;
}

void HeadlessWindow::setCursor(StandardCursor cursor, bool blank)
{
    m_cursor = cursor;
    m_blank = blank;
}

HeadlessWindowSystem::HeadlessWindowSystem()
    : m_screens{{kDefaultScreen, kDefaultScreen, 1.0}}
{
}

// While refusing, no window is created. Otherwise the caller owns the window and the list keeps
// creation order, which warpPointer reads newest first.
std::unique_ptr<INativeWindow> HeadlessWindowSystem::createWindow(NativeWindowParams const& params, INativeWindowEvents& events)
{
    if (m_refuse)
        return nullptr;
    auto window = std::make_unique<HeadlessWindow>(*this, params, events);
    m_windows.push_back(window.get());
    return window;
}

void HeadlessWindowSystem::forget(HeadlessWindow* window)
{
    std::erase(m_windows, window);
    if (m_focused == window)
        m_focused = nullptr;
}

// Setting the window that already has focus queues nothing. Otherwise the old window's unfocus is
// queued before the new window's focus, so they are delivered in that order.
void HeadlessWindowSystem::focus(HeadlessWindow* window)
{
    if (m_focused == window)
        return;
    if (HeadlessWindow* old = m_focused)
        queue(old, [old] { old->events().nativeFocusChanged(false); });
    m_focused = window;
    if (window)
        queue(window, [window] { window->events().nativeFocusChanged(true); });
}

// The oldest window with that title wins; null when there is none.
HeadlessWindow* HeadlessWindowSystem::window(std::string const& title) const
{
    for (HeadlessWindow* w : m_windows)
        if (w->title() == title)
            return w;
    return nullptr;
}

void HeadlessWindowSystem::queue(HeadlessWindow* window, std::function<void()> action)
{
    {
        std::lock_guard lock(m_mutex);
        // Actions without a window get id 0, which dispatchPending always runs.
        m_actions.push_back({window ? window->id() : 0, std::move(action)});
    }
    // The notify comes after the lock is released and ends a sleeping wait().
    m_changed.notify_all();
}

void HeadlessWindowSystem::injectCloseRequest(HeadlessWindow& w)
{
    queue(&w, [&w] { w.events().nativeCloseRequested(); });
}

void HeadlessWindowSystem::injectInput(HeadlessWindow& w, NativeInputEvent const& event)
{
    // The pointer moves when the action runs, not when it is queued. Client coordinates become
    // screen coordinates: with client {10, 20, ...}, x 5 and y 6 put the pointer at (15, 26). Key
    // input leaves it where it is.
    queue(&w, [this, &w, event] {
        using Kind = NativeInputEvent::Kind;
        if (event.kind == Kind::ButtonDown || event.kind == Kind::ButtonUp || event.kind == Kind::Motion || event.kind == Kind::Enter
            || event.kind == Kind::Wheel) {
            m_pointerX = w.client().left + event.x;
            m_pointerY = w.client().top + event.y;
        }
        w.events().nativeInput(event);
    });
}

void HeadlessWindowSystem::injectKeyDown(HeadlessWindow& w, std::uint16_t keyCode, std::u16string const& characters)
{
    NativeInputEvent key;
    key.kind = NativeInputEvent::Kind::KeyDown;
    key.keyCode = keyCode;
    key.characters = key.charactersIgnoringModifiers = characters;
    injectInput(w, key);
}

void HeadlessWindowSystem::injectButtonDown(HeadlessWindow& w, int button, int x, int y)
{
    NativeInputEvent press;
    press.kind = NativeInputEvent::Kind::ButtonDown;
    press.button = button;
    press.x = x;
    press.y = y;
    injectInput(w, press);
}

bool HeadlessWindowSystem::warpPointer(int x, int y)
{
    // The pointer moves at once, before any queued motion runs.
    m_pointerX = x;
    m_pointerY = y;
    // The newest visible window whose half-open client rectangle holds the point gets the motion,
    // and only that one. With client {100, 50, 300, 250}, (150, 81) arrives as 50,31.
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it) {
        PixelRect const c = (*it)->client();
        if ((*it)->visible() && x >= c.left && x < c.right && y >= c.top && y < c.bottom) {
            NativeInputEvent motion;
            motion.kind = NativeInputEvent::Kind::Motion;
            motion.x = x - c.left;
            motion.y = y - c.top;
            injectInput(**it, motion);
            break;
        }
    }
    return true;
}

void HeadlessWindowSystem::injectGeometry(HeadlessWindow& w, PixelRect client)
{
    queue(&w, [&w, client] {
        // The size is compared before setClientRect replaces it. A pure move sends only the
        // geometry event, and a resize also exposes the whole new area.
        bool const resized = client.width() != w.client().width() || client.height() != w.client().height();
        w.setClientRect(client, w.resizable());
        w.events().nativeGeometryChanged(client);
        if (resized)
            w.events().nativeExposed({0, 0, client.width(), client.height()});
    });
}

void HeadlessWindowSystem::injectFocus(HeadlessWindow& w, bool focused)
{
    // focus() runs at dispatch and queues the focus events itself. dispatchPending keeps popping
    // until the queue is empty, so they arrive in the same call. Unfocusing a window that is not
    // focused does nothing.
    queue(&w, [this, &w, focused] {
        if (focused)
            focus(&w);
        else if (m_focused == &w)
            focus(nullptr);
    });
}

void HeadlessWindowSystem::injectScreens(std::vector<ScreenInfo> screens)
{
    // Tied to no window, so it is always run.
    queue(nullptr, [this, screens = std::move(screens)] {
        m_screens = screens;
        coregraphics::postDisplayReconfiguration(coregraphics::CGMainDisplayID(), coregraphics::kCGDisplaySetModeFlag);
    });
}

bool HeadlessWindowSystem::dispatchPending()
{
    bool any = false;
    for (;;) {
        Action action;
        {
            std::lock_guard lock(m_mutex);
            if (m_actions.empty())
                return any;
            // The lock is released while the action runs, so actions can queue more actions (as
            // focus does), and those run in this same call.
            action = std::move(m_actions.front());
            m_actions.pop_front();
        }
        // Dropped actions do not make the result true.
        bool const alive = action.window == 0
            || std::any_of(m_windows.begin(), m_windows.end(), [&](HeadlessWindow* w) { return w->id() == action.window; });
        if (alive) {
            action.run();
            any = true;
        }
    }
}

void HeadlessWindowSystem::wait(std::optional<foundation::TimePoint> deadline)
{
    // One sleep to the deadline (none without one), ended early by an injected action or a
    // wake(): no polling while idle.
    std::unique_lock lock(m_mutex);
    // The loop covers spurious wakeups. Pending actions end the wait without being consumed, and a
    // single wake() flag is cleared on the way out.
    while (!m_woken && m_actions.empty() && (!deadline || platform::darwin::now() < *deadline)) {
        if (deadline)
            platform::darwin::waitUntil(m_changed, lock, *deadline);
        else
            m_changed.wait(lock);
    }
    m_woken = false;
}

void HeadlessWindowSystem::wake()
{
    {
        std::lock_guard lock(m_mutex);
        m_woken = true;
    }
    m_changed.notify_all();
}

// Null when another back end is the window system.
HeadlessWindowSystem* HeadlessWindowSystem::current() { return dynamic_cast<HeadlessWindowSystem*>(&windowSystem()); }

bool HeadlessWindowSystem::savePng(HeadlessWindow const& window, std::string const& path)
{
    coregraphics::Bitmap const& bmp = window.screen();
    if (bmp.width <= 0 || bmp.height <= 0)
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // A libpng error jumps back here with ok still false. The structures are destroyed and the
    // file is closed on both paths.
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(bmp.width), static_cast<png_uint_32>(bmp.height), 8,
            PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // The bytes in memory are B, G, R, A, so libpng is told to swap them back to RGBA order.
        png_set_bgr(png); // the screen holds B, G, R, A
        for (int y = 0; y < bmp.height; ++y)
            png_write_row(png, const_cast<png_bytep>(bmp.row(y)));
        png_write_end(png, info);
        ok = true;
    }
    png_destroy_write_struct(&png, info ? &info : nullptr);
    // Success also requires the file to close cleanly.
    return std::fclose(file) == 0 && ok;
}

} // namespace platform::appkit::headless
