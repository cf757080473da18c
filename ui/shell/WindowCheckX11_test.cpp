// End to end on a real X server: the window-check program opens its window, which has the
// asked size and shows the painted picture, and ends when the window manager's close message
// (WM_DELETE_WINDOW) arrives. Runs under Xvfb (DISPLAY set); skipped without a display.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

Window findWindow(Display* display, Window parent, std::string const& title)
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

// Other tests open and close windows on the same server at the same time: a window can vanish
// between XQueryTree and XFetchName. Xlib's default handler would end the test program for that.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

// Polls in real time: the program is another process on a real X server.
template <class F>
bool waitFor(F condition, std::chrono::milliseconds limit)
{
    auto const end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

TEST(WindowCheckX11, ARealWindowOfTheAskedSizeShowsItsPictureAndClosesThroughTheWindowManagerMessage)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    auto const previousHandler = XSetErrorHandler(ignoreXErrors);

    std::string const program = std::string(ZV_BINARY_DIR) + "/bin/zv_ui_window_check";
    pid_t child = fork();
    if (child == 0) {
        setenv("ZV_WINDOW_SYSTEM", "x11", 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(child, 0);

    Window window = 0;
    ASSERT_TRUE(waitFor([&] { return (window = findWindow(display, DefaultRootWindow(display), "Zavel window check")) != 0; }, std::chrono::seconds(60)));
    XWindowAttributes attributes{};
    ASSERT_TRUE(waitFor([&] { return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable; }, std::chrono::seconds(30)));
    EXPECT_EQ(attributes.width, 627);
    EXPECT_EQ(attributes.height, 335);

    // The picture: a blue ground with a yellow block at (20, 20), 100 by 50.
    auto pixel = [&](int x, int y) {
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        unsigned long const p = image ? XGetPixel(image, 0, 0) & 0xFFFFFF : 0;
        if (image)
            XDestroyImage(image);
        return p;
    };
    EXPECT_TRUE(waitFor([&] { return pixel(5, 5) == 0x2060A0; }, std::chrono::seconds(30))) << std::hex << pixel(5, 5);
    EXPECT_EQ(pixel(30, 30), 0xE0C040u);
    EXPECT_EQ(pixel(119, 69), 0xE0C040u);
    EXPECT_EQ(pixel(120, 70), 0x2060A0u);
    EXPECT_EQ(pixel(626, 334), 0x2060A0u);

    // What a window manager sends when the user presses the close button (ICCCM 4.2.8.1).
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &message);
    XFlush(display);

    int status = -1;
    bool const ended = waitFor([&] { return waitpid(child, &status, WNOHANG) == child; }, std::chrono::seconds(60));
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    XCloseDisplay(display);
    XSetErrorHandler(previousHandler);
}

} // namespace
