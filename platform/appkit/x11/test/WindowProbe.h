#pragma once
// What tests and benchmarks do to a program's X windows from outside, as a user or window
// manager would: find a window by its title, read a pixel of it, and press its close button.
// Each call talks to the X server at once (no waiting); the caller owns the display connection.
// Include it after GoogleTest: Xlib defines macros (None, Bool) that clash with its names.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace platform::appkit::x11::test {

// The first window below `parent` (at any depth, as window managers reparent) whose name is
// the title; 0 when there is none.
inline Window findWindow(Display* display, Window parent, std::string const& title)
{
    Window root, up, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            if (title == name)
                found = children[i];
            XFree(name);
        }
        if (!found)
            found = findWindow(display, children[i], title);
    }
    if (children)
        XFree(children);
    return found;
}

// The colour at (x, y) of the window as 0xRRGGBB; 0 when it cannot be read.
inline unsigned long pixelAt(Display* display, Window window, int x, int y)
{
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    unsigned long const p = image ? XGetPixel(image, 0, 0) & 0xFFFFFF : 0;
    if (image)
        XDestroyImage(image);
    return p;
}

// What a window manager sends when the user presses the close button (ICCCM 4.2.8.1).
inline void sendDeleteWindow(Display* display, Window window)
{
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &message);
    XFlush(display);
}

} // namespace platform::appkit::x11::test
