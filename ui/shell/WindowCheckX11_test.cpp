// End to end on a real X server: the window-check program opens its window, which has the
// asked size and shows the painted picture, and ends when the window manager's close message
// (WM_DELETE_WINDOW) arrives. Runs on a private Xvfb, so that no other test's windows cover the
// pixels it reads.

#include <gtest/gtest.h>

#include "cmake/TestPaths.h"
#include "platform/appkit/x11/test/PrivateXServer.h"
#include "platform/darwin/test/WaitUntil.h"
#include "platform/appkit/x11/test/WindowProbe.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

namespace {

namespace xtest = platform::appkit::x11::test;
using platform::darwin::test::waitForChild;
using platform::darwin::test::waitUntil;
using namespace std::chrono_literals;

// A window can vanish between XQueryTree and XFetchName. Xlib's default handler would end the
// test program for that.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

struct Probe {
    int x, y;
    unsigned long colour;
};

TEST(WindowCheckX11, ARealWindowOfTheAskedSizeShowsItsPictureAndClosesThroughTheWindowManagerMessage)
{
    xtest::PrivateXServer server;
    ASSERT_FALSE(server.display().empty()) << "no private X server (Xvfb)";
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    auto const previousHandler = XSetErrorHandler(ignoreXErrors);

    std::string const program = zv::test::binaryDir() + "/bin/zv_ui_window_check";
    pid_t child = fork();
    if (child == 0) {
        setenv("ZV_WINDOW_SYSTEM", "x11", 1);
        setenv("DISPLAY", server.display().c_str(), 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(child, 0);

    Window window = 0;
    ASSERT_TRUE(waitUntil([&] { return (window = xtest::findWindow(display, DefaultRootWindow(display), "Zavel window check")) != 0; }, 60s))
        << "the program's window did not appear";
    XWindowAttributes attributes{};
    ASSERT_TRUE(waitUntil([&] { return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable; }, 30s))
        << "the window was not mapped";
    EXPECT_EQ(attributes.width, 627);
    EXPECT_EQ(attributes.height, 335);

    // The picture: a blue ground with a yellow block at (20, 20), 100 by 50. A frame may reach
    // the server in several requests, so every probe is read again until all show the picture.
    Probe const probes[] = {{5, 5, 0x2060A0}, {30, 30, 0xE0C040}, {119, 69, 0xE0C040}, {120, 70, 0x2060A0}, {626, 334, 0x2060A0}};
    std::ostringstream seen;
    bool const painted = waitUntil([&] {
        seen.str("");
        bool all = true;
        for (Probe const& p : probes) {
            unsigned long const colour = xtest::pixelAt(display, window, p.x, p.y);
            seen << " (" << p.x << ", " << p.y << ") " << std::hex << colour << std::dec;
            all = all && colour == p.colour;
        }
        return all;
    }, 30s);
    EXPECT_TRUE(painted) << "the window did not show its picture; last read:" << seen.str();

    xtest::sendDeleteWindow(display, window);

    std::optional<int> const status = waitForChild(child, 60s);
    ASSERT_TRUE(status) << "the program did not end after the close message";
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    XCloseDisplay(display);
    XSetErrorHandler(previousHandler);
}

} // namespace
