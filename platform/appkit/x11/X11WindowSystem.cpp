/*
 * Owns the Xlib connection and the state all windows share: a visual whose pixel bytes match the
 * BGRA backing stores, its colormap, the cursors, the keyboard translator and a table from X
 * window IDs to X11Window. open connects and picks the visual; createWindow sets up each window
 * and enters it in the table, through which handle routes every event apart from RandR screen
 * changes. A run loop drains events with dispatchPending and sleeps in wait, which polls both the
 * X connection and an eventfd that wake writes to, so either X input, a wake or the deadline ends
 * the sleep. Hiding the cursor is system-wide: cursor hands out a blank cursor while it is hidden,
 * and setCursorHidden makes each window re-apply its own choice.
 */
#include "platform/appkit/x11/X11WindowSystem.h"

#include "platform/appkit/x11/X11Window.h"
#include "platform/coregraphics/Display.h"

#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xrandr.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

namespace platform::appkit::x11 {

namespace {

// A visual whose pixels are 0xAARRGGBB little-endian words: B, G, R, A in memory.
bool findBgraVisual(Display* display, Visual*& visual, int& depth)
{
    // The default depth is tried first, then 24 and 32; the first TrueColor visual with exactly
    // these masks wins.
    int const screen = DefaultScreen(display);
    for (int d : {DefaultDepth(display, screen), 24, 32}) {
        XVisualInfo info;
        if (!XMatchVisualInfo(display, screen, d, TrueColor, &info))
            continue;
        if (info.red_mask == 0xFF0000 && info.green_mask == 0xFF00 && info.blue_mask == 0xFF) {
            visual = info.visual;
            depth = d;
            return true;
        }
    }
    return false;
}

// Installed in place of Xlib's default handler, which exits the process, so a protocol error is
// only logged with its request code.
int xErrorHandler(Display* display, XErrorEvent* error)
{
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "x11: %s (request %d)\n", text, error->request_code);
    return 0;
}

} // namespace

// Gives null when no display can be opened or no matching visual exists; in the latter case the
// connection is closed first.
std::unique_ptr<X11WindowSystem> X11WindowSystem::open()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    if (!findBgraVisual(display, visual, depth)) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::unique_ptr<X11WindowSystem>(new X11WindowSystem(display, visual, depth));
}

// Windows using a visual other than the root's need a colormap made for that visual, so one is
// created for all windows here.
X11WindowSystem::X11WindowSystem(Display* display, Visual* visual, int depth)
    : m_display(display)
    , m_visual(visual)
    , m_depth(depth)
    , m_colormap(XCreateColormap(display, DefaultRootWindow(display), visual, AllocNone))
    , m_wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    , m_keyboard(display)
{
    XSetErrorHandler(xErrorHandler);
    int errorBase = 0;
    // m_randrEvent holds RandR's event base, or -1 when the extension is missing; screens and
    // handle test it before using RandR.
    if (XRRQueryExtension(display, &m_randrEvent, &errorBase))
        XRRSelectInput(display, DefaultRootWindow(display), RRScreenChangeNotifyMask);
    else
        m_randrEvent = -1;
}

// Cursors and the colormap are freed while the connection is still open, since freeing them needs
// it.
X11WindowSystem::~X11WindowSystem()
{
    for (auto const& [shape, cursor] : m_cursors)
        XFreeCursor(m_display, cursor);
    if (m_blank)
        XFreeCursor(m_display, m_blank);
    XFreeColormap(m_display, m_colormap);
    XCloseDisplay(m_display);
    if (m_wakeFd >= 0)
        close(m_wakeFd);
}

// Creates the atom if the server lacks it; each call is a round trip to the server.
Atom X11WindowSystem::atom(char const* name) { return XInternAtom(m_display, name, False); }

std::vector<ScreenInfo> X11WindowSystem::screens()
{
    std::vector<ScreenInfo> out;
    Window const root = DefaultRootWindow(m_display);
    int count = 0;
    if (m_randrEvent >= 0) {
        // True asks for active monitors only; each becomes a screen whose frame and visible area
        // are the same rectangle, at scale 1.
        if (XRRMonitorInfo* monitors = XRRGetMonitors(m_display, root, True, &count)) {
            for (int i = 0; i < count; ++i) {
                PixelRect r{monitors[i].x, monitors[i].y, monitors[i].x + monitors[i].width, monitors[i].y + monitors[i].height};
                ScreenInfo info{r, r, 1.0};
                // The primary monitor comes first.
                if (monitors[i].primary)
                    out.insert(out.begin(), info);
                else
                    out.push_back(info);
            }
            XRRFreeMonitors(monitors);
        }
    }
    // Without RandR, or with no monitors reported, the whole default screen is the one screen.
    if (out.empty()) {
        int const s = DefaultScreen(m_display);
        PixelRect r{0, 0, DisplayWidth(m_display, s), DisplayHeight(m_display, s)};
        out.push_back({r, r, 1.0});
    }
    return out;
}

std::unique_ptr<INativeWindow> X11WindowSystem::createWindow(NativeWindowParams const& params, INativeWindowEvents& events)
{
    XSetWindowAttributes attributes{};
    attributes.colormap = m_colormap;
    attributes.background_pixel = 0xFFFFFFFF;
    attributes.border_pixel = 0;
    attributes.event_mask = ExposureMask | StructureNotifyMask | FocusChangeMask | KeyPressMask | KeyReleaseMask
        | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;
    // A pop-up is placed by the program alone (ICCCM 4.1.10: override-redirect).
    attributes.override_redirect = params.popup ? True : False;
    PixelRect const c = params.client;
    Window const window = XCreateWindow(m_display, DefaultRootWindow(m_display), c.left, c.top,
        static_cast<unsigned>(std::max(1, c.width())), static_cast<unsigned>(std::max(1, c.height())), 0, m_depth,
        InputOutput, m_visual, CWColormap | CWBackPixel | CWBorderPixel | CWEventMask | CWOverrideRedirect, &attributes);
    if (!window)
        return nullptr;
    // With WM_DELETE_WINDOW registered, the close button sends a ClientMessage, which
    // X11Window::handle turns into a close request.
    Atom deleteWindow = atom("WM_DELETE_WINDOW");
    XSetWMProtocols(m_display, window, &deleteWindow, 1);
    XClassHint classHint{const_cast<char*>("zavel"), const_cast<char*>("Zavel")};
    XSetClassHint(m_display, window, &classHint);
    if (!params.decorated) {
        // Motif window-manager hints: flags = decorations, decorations = none.
        long hints[5] = {2, 0, 0, 0, 0};
        Atom const motif = atom("_MOTIF_WM_HINTS");
        XChangeProperty(m_display, window, motif, motif, 32, PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
    }
    // setClientRect also stores position and size hints, so a window manager can place the window
    // where it was asked.
    auto native = std::make_unique<X11Window>(*this, window, events, c, params.popup);
    native->setTitle(params.title);
    native->setClientRect(c, params.resizable);
    // While the cursor is hidden, cursor returns the blank one, so this gives the new window the
    // blank cursor too.
    if (m_cursorHidden)
        native->setCursor(StandardCursor::Arrow, false);
    // Entered in the table so handle routes its events here; X11Window's destructor takes it out
    // through forget.
    m_windows[window] = native.get();
    XFlush(m_display);
    return native;
}

Cursor X11WindowSystem::cursor(StandardCursor cursor, bool blank)
{
    // The blank cursor is built once, from a 1x1 bitmap used as both source and mask with its bit
    // clear, so no pixel is drawn.
    if (blank || m_cursorHidden) {
        if (!m_blank) {
            char bits[1] = {0};
            Pixmap pixmap = XCreateBitmapFromData(m_display, DefaultRootWindow(m_display), bits, 1, 1);
            XColor black{};
            m_blank = XCreatePixmapCursor(m_display, pixmap, pixmap, &black, &black, 0, 0);
            XFreePixmap(m_display, pixmap);
        }
        return m_blank;
    }
    unsigned shape = XC_left_ptr;
    switch (cursor) {
    case StandardCursor::Arrow: shape = XC_left_ptr; break;
    case StandardCursor::Crosshair: shape = XC_crosshair; break;
    case StandardCursor::OpenHand: shape = XC_hand1; break;
    case StandardCursor::ClosedHand: shape = XC_fleur; break;
    case StandardCursor::IBeam: shape = XC_xterm; break;
    case StandardCursor::NotAllowed: shape = XC_X_cursor; break;
    case StandardCursor::PointingHand: shape = XC_hand2; break;
    case StandardCursor::ResizeLeftRight: shape = XC_sb_h_double_arrow; break;
    case StandardCursor::ResizeUpDown: shape = XC_sb_v_double_arrow; break;
    case StandardCursor::ResizeUp: shape = XC_top_side; break;
    case StandardCursor::DragCopy: shape = XC_plus; break;
    case StandardCursor::DragLink: shape = XC_exchange; break;
    }
    // Font cursors are created on first use and cached by shape; the destructor frees them all.
    auto it = m_cursors.find(static_cast<int>(shape));
    if (it == m_cursors.end())
        it = m_cursors.emplace(static_cast<int>(shape), XCreateFontCursor(m_display, shape)).first;
    return it->second;
}

void X11WindowSystem::setCursorHidden(bool hidden)
{
    if (m_cursorHidden == hidden)
        return;
    m_cursorHidden = hidden;
    // Each window re-applies its own stored cursor, so clearing the hidden state brings back each
    // window's choice.
    for (auto const& [id, window] : m_windows)
        window->applyCursor();
}

bool X11WindowSystem::warpPointer(int x, int y)
{
    // Relative to the root window, which spans every screen: the server moves the pointer and
    // sends the motion events a user's move would.
    XWarpPointer(m_display, 0, DefaultRootWindow(m_display), 0, 0, 0, 0, x, y);
    XFlush(m_display);
    return true;
}

void X11WindowSystem::handle(XEvent& event)
{
    // XRRUpdateConfiguration refreshes Xlib's cached screen size, which the fallback in screens
    // reads, before the change is posted for the main display.
    if (m_randrEvent >= 0 && event.type == m_randrEvent + RRScreenChangeNotify) {
        XRRUpdateConfiguration(&event);
        coregraphics::postDisplayReconfiguration(coregraphics::CGMainDisplayID(), coregraphics::kCGDisplaySetModeFlag);
        return;
    }
    // Events for windows not in the table, for example already destroyed ones, are dropped.
    auto it = m_windows.find(event.xany.window);
    if (it != m_windows.end())
        it->second->handle(event);
}

bool X11WindowSystem::dispatchPending()
{
    bool any = false;
    // XPending flushes the output and reads what the server has sent; the loop runs until the
    // queue is empty and reports whether anything was handled.
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        handle(event);
        any = true;
    }
    return any;
}

void X11WindowSystem::wait(std::optional<foundation::TimePoint> deadline)
{
    // Flushing first makes sure the server has received the requests before the thread sleeps.
    XFlush(m_display);
    // Events already read into Xlib's queue would not make the socket readable, so poll would
    // sleep past them: return at once instead.
    if (XEventsQueued(m_display, QueuedAlready) > 0)
        return;
    int timeout = -1;
    if (deadline) {
        // Rounded up so poll cannot wake before the deadline: 2.3 ms left gives 3; a past deadline
        // clamps to 0 and long waits to one day.
        auto const left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - platform::darwin::now()).count();
        timeout = static_cast<int>(std::clamp<long long>(left, 0, 24 * 3600 * 1000));
    }
    pollfd fds[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    // Reading the eventfd resets its counter to zero, so the next wait can block again.
    if (poll(fds, 2, timeout) > 0 && (fds[1].revents & POLLIN)) {
        std::uint64_t value;
        [[maybe_unused]] ssize_t n = read(m_wakeFd, &value, sizeof value);
    }
}

void X11WindowSystem::wake()
{
    std::uint64_t const one = 1;
    // Adding 1 to the eventfd counter makes it readable, ending a current or the next poll in
    // wait.
    [[maybe_unused]] ssize_t n = write(m_wakeFd, &one, sizeof one);
}

} // namespace platform::appkit::x11
