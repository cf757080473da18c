#include "platform/appkit/x11/X11Window.h"

#include "platform/appkit/x11/X11WindowSystem.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>

namespace platform::appkit::x11 {

X11Window::X11Window(X11WindowSystem& system, Window window, INativeWindowEvents& events, PixelRect client, bool popup)
    : m_system(system)
    , m_window(window)
    , m_events(events)
    , m_client(client)
    , m_gc(XCreateGC(system.display(), window, 0, nullptr))
    , m_popup(popup)
{
}

X11Window::~X11Window()
{
    m_system.forget(m_window);
    XFreeGC(m_system.display(), m_gc);
    XDestroyWindow(m_system.display(), m_window);
    XFlush(m_system.display());
}

void X11Window::setTitle(std::string const& title)
{
    Display* d = m_system.display();
    XStoreName(d, m_window, title.c_str());
    XChangeProperty(d, m_window, m_system.atom("_NET_WM_NAME"), m_system.atom("UTF8_STRING"), 8, PropModeReplace,
        reinterpret_cast<unsigned char const*>(title.data()), static_cast<int>(title.size()));
}

void X11Window::setSizeHints(PixelRect client, bool resizable)
{
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = client.left;
    hints.y = client.top;
    hints.width = client.width();
    hints.height = client.height();
    if (!resizable) {
        // ICCCM 4.1.2.3: equal minimum and maximum sizes ask the window manager for a fixed size.
        hints.flags |= PMinSize | PMaxSize;
        hints.min_width = hints.max_width = client.width();
        hints.min_height = hints.max_height = client.height();
    }
    XSetWMNormalHints(m_system.display(), m_window, &hints);
}

void X11Window::setClientRect(PixelRect client, bool resizable)
{
    m_client = client;
    setSizeHints(client, resizable);
    XMoveResizeWindow(m_system.display(), m_window, client.left, client.top, std::max(1, client.width()), std::max(1, client.height()));
}

void X11Window::setVisible(bool visible)
{
    if (visible) {
        XMapRaised(m_system.display(), m_window);
        // Without a window manager nothing places the window: put it where it was asked.
        XMoveWindow(m_system.display(), m_window, m_client.left, m_client.top);
        if (m_popup) {
            // Every click and key goes to the pop-up while it shows, so that a click elsewhere
            // closes it; the grabs end when it is unmapped or destroyed.
            XSync(m_system.display(), False);
            XGrabPointer(m_system.display(), m_window, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
            XGrabKeyboard(m_system.display(), m_window, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        }
    } else {
        XUnmapWindow(m_system.display(), m_window);
    }
    XFlush(m_system.display());
}

void X11Window::activate()
{
    Display* d = m_system.display();
    XRaiseWindow(d, m_window);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(d, m_window, &attributes) && attributes.map_state == IsViewable)
        XSetInputFocus(d, m_window, RevertToParent, CurrentTime);
    XFlush(d);
}

void X11Window::minimize() { XIconifyWindow(m_system.display(), m_window, DefaultScreen(m_system.display())); }

void X11Window::present(coregraphics::Bitmap const& backing, PixelRect area)
{
    area.left = std::max(area.left, 0);
    area.top = std::max(area.top, 0);
    area.right = std::min(area.right, backing.width);
    area.bottom = std::min(area.bottom, backing.height);
    if (area.empty())
        return;
    // The visual stores blue in the lowest byte, alpha (or padding) in the highest, so the
    // backing store's bytes are the image's bytes.
    XImage image{};
    image.width = backing.width;
    image.height = backing.height;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(const_cast<std::uint8_t*>(backing.pixels.data()));
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = m_system.depth();
    image.bytes_per_line = backing.width * 4;
    image.bits_per_pixel = 32;
    image.red_mask = m_system.visual()->red_mask;
    image.green_mask = m_system.visual()->green_mask;
    image.blue_mask = m_system.visual()->blue_mask;
    if (!XInitImage(&image))
        return;
    XPutImage(m_system.display(), m_window, m_gc, &image, area.left, area.top, area.left, area.top,
        static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()));
    XFlush(m_system.display());
}

coregraphics::Bitmap X11Window::capture()
{
    coregraphics::Bitmap out;
    Display* d = m_system.display();
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, m_window, &attributes) || attributes.map_state != IsViewable)
        return out;
    XImage* image = XGetImage(d, m_window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image)
        return out;
    out.resize(attributes.width, attributes.height, 0);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x) {
            unsigned long const p = XGetPixel(image, x, y);
            std::uint8_t* o = out.row(y) + x * 4;
            o[0] = p & 0xFF;
            o[1] = (p >> 8) & 0xFF;
            o[2] = (p >> 16) & 0xFF;
            o[3] = 0xFF;
        }
    XDestroyImage(image);
    return out;
}

void X11Window::setCursor(StandardCursor cursor, bool blank)
{
    m_cursor = cursor;
    m_blank = blank;
    applyCursor();
}

void X11Window::applyCursor()
{
    XDefineCursor(m_system.display(), m_window, m_system.cursor(m_cursor, m_blank));
    XFlush(m_system.display());
}

void X11Window::handle(XEvent& event)
{
    switch (event.type) {
    case Expose:
        m_events.nativeExposed({event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
            event.xexpose.y + event.xexpose.height});
        break;
    case ConfigureNotify: {
        // Reparenting window managers report positions relative to their frame: ask the root.
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(m_system.display(), m_window, DefaultRootWindow(m_system.display()), 0, 0, &x, &y, &child);
        PixelRect client{x, y, x + event.xconfigure.width, y + event.xconfigure.height};
        if (client.left != m_client.left || client.top != m_client.top || client.width() != m_client.width()
            || client.height() != m_client.height()) {
            m_client = client;
            m_events.nativeGeometryChanged(client);
        }
        break;
    }
    case ClientMessage:
        // ICCCM 4.2.8: a WM_PROTOCOLS message naming WM_DELETE_WINDOW is the close button.
        if (event.xclient.message_type == m_system.atom("WM_PROTOCOLS") && event.xclient.format == 32
            && static_cast<Atom>(event.xclient.data.l[0]) == m_system.atom("WM_DELETE_WINDOW"))
            m_events.nativeCloseRequested();
        break;
    case FocusIn:
    case FocusOut:
        // A menu pop-up's keyboard grab moves the focus only for its time. Detail NotifyPointer
        // marks the X protocol's pseudo-focus events: while the focus is PointerRoot (no window
        // manager) the window under the pointer gets them whenever the real focus moves to or
        // from PointerRoot, e.g. a FocusOut just before its own FocusIn; the window's focus
        // does not change.
        if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab || event.xfocus.detail == NotifyPointer)
            break;
        m_events.nativeFocusChanged(event.type == FocusIn);
        break;
    case KeyPress:
    case KeyRelease: {
        XEvent next;
        bool const queued = XEventsQueued(m_system.display(), QueuedAfterReading) > 0;
        if (queued)
            XPeekEvent(m_system.display(), &next);
        if (auto input = m_system.keyboard().key(event.xkey, queued ? &next : nullptr))
            m_events.nativeInput(*input);
        break;
    }
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
    case EnterNotify:
    case LeaveNotify:
        if (auto input = pointerEvent(event))
            m_events.nativeInput(*input);
        break;
    default:
        break;
    }
}

} // namespace platform::appkit::x11
