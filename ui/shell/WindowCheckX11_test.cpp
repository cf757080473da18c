// End to end on a real X server: the window-check program opens its window, which has the
// asked size and shows the painted picture, and ends when the window manager's close message
// (WM_DELETE_WINDOW) arrives. Runs on a private Xvfb, so that no other test's windows cover the
// pixels it reads.

#include <gtest/gtest.h>

#include "platform/appkit/x11/test/PrivateXServer.h"
#include "platform/appkit/x11/test/WindowProbe.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace platform::appkit::x11::test;

// A window can vanish between XQueryTree and XFetchName. Xlib's default handler would end the
// test program for that.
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
    PrivateXServer server;
    ASSERT_FALSE(server.display().empty()) << "no private X server (Xvfb)";
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    auto const previousHandler = XSetErrorHandler(ignoreXErrors);

    std::string const program = std::string(ZV_BINARY_DIR) + "/bin/zv_ui_window_check";
    pid_t child = fork();
    if (child == 0) {
        setenv("ZV_WINDOW_SYSTEM", "x11", 1);
        setenv("DISPLAY", server.display().c_str(), 1);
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
    auto pixel = [&](int x, int y) { return pixelAt(display, window, x, y); };
    EXPECT_TRUE(waitFor([&] { return pixel(5, 5) == 0x2060A0; }, std::chrono::seconds(30))) << std::hex << pixel(5, 5);
    EXPECT_EQ(pixel(30, 30), 0xE0C040u);
    EXPECT_EQ(pixel(119, 69), 0xE0C040u);
    EXPECT_EQ(pixel(120, 70), 0x2060A0u);
    EXPECT_EQ(pixel(626, 334), 0x2060A0u);

    sendDeleteWindow(display, window);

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
