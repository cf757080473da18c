// The X11 back end on a real X server (Xvfb under the test scripts); skipped without a display.
// GoogleTest comes first: Xlib defines macros (None, Bool) that clash with its names.
#include <gtest/gtest.h>

#include "platform/appkit/x11/X11WindowSystem.h"
#include "platform/appkit/x11/test/PrivateXServer.h"
#include "platform/appkit/x11/test/WindowProbe.h"
#include "platform/coregraphics/Display.h"
#include "platform/darwin/test/WaitUntil.h"

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::appkit {

namespace {

struct EventCounter : INativeWindowEvents {
    int closes = 0, exposes = 0;
    std::vector<bool> focus;
    void nativeCloseRequested() override { ++closes; }
    void nativeExposed(PixelRect) override { ++exposes; }
    void nativeGeometryChanged(PixelRect) override {}
    void nativeFocusChanged(bool focused) override { focus.push_back(focused); }
    void nativeInput(NativeInputEvent const&) override {}
};

// Dispatches native events until the condition holds (real time: a real server answers).
template <class F>
bool pump(x11::X11WindowSystem& system, F condition)
{
    return platform::darwin::test::waitUntil(condition, platform::darwin::test::kWaitLimit, [&] {
        system.dispatchPending();
        system.wait(platform::darwin::now() + std::chrono::milliseconds(20));
    });
}

// On a private server, so that no other test's window covers the pixels it reads back.
TEST(X11WindowSystem, AWindowShowsTheBackingStoreAsItIsAndReportsTheCloseMessage)
{
    x11::test::PrivateXServer server;
    if (server.display().empty())
        GTEST_SKIP() << "Xvfb is not installed";
    x11::test::ScopedDisplay const display(server.display());
    std::unique_ptr<x11::X11WindowSystem> system = x11::X11WindowSystem::open();
    ASSERT_NE(system, nullptr);
    std::vector<ScreenInfo> screens = system->screens();
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens.front().frame.left, 0);
    EXPECT_GT(screens.front().frame.width(), 0);

    EventCounter events;
    auto window = system->createWindow({"x11 back end", {40, 30, 40 + 64, 30 + 48}, false, true}, events);
    ASSERT_NE(window, nullptr);
    window->setVisible(true);
    ASSERT_TRUE(pump(*system, [&] { return events.exposes > 0; }));

    platform::coregraphics::Bitmap backing;
    backing.resize(64, 48, 0xFF102030);
    for (int x = 0; x < 64; ++x) {
        std::uint8_t* p = backing.row(10) + x * 4;
        p[0] = 0x33, p[1] = 0x22, p[2] = 0x11; // B, G, R: 0x112233
    }
    window->present(backing, {0, 0, 64, 48});
    platform::coregraphics::Bitmap const shown = window->capture();
    ASSERT_EQ(shown.width, 64);
    EXPECT_EQ(shown.pixel(0, 0), 0xFF102030u);
    EXPECT_EQ(shown.pixel(63, 10), 0xFF112233u);

    Display* other = XOpenDisplay(nullptr);
    Window const id = x11::test::findWindow(other, DefaultRootWindow(other), "x11 back end");
    ASSERT_NE(id, 0u);
    // A client message of another type that happens to name WM_DELETE_WINDOW is no close.
    XEvent odd{};
    odd.xclient.type = ClientMessage;
    odd.xclient.window = id;
    odd.xclient.message_type = XInternAtom(other, "ZV_NOT_A_PROTOCOL", False);
    odd.xclient.format = 32;
    odd.xclient.data.l[0] = static_cast<long>(XInternAtom(other, "WM_DELETE_WINDOW", False));
    XSendEvent(other, id, False, NoEventMask, &odd);
    x11::test::sendDeleteWindow(other, id);
    EXPECT_TRUE(pump(*system, [&] { return events.closes >= 1; }));
    system->dispatchPending();
    EXPECT_EQ(events.closes, 1);
    XCloseDisplay(other);
}

// On a private server, so that no other test moves the pointer meanwhile.
TEST(X11WindowSystem, AWarpMovesThePointerOnTheRootWindow)
{
    x11::test::PrivateXServer server;
    if (server.display().empty())
        GTEST_SKIP() << "Xvfb is not installed";
    Display* probe = XOpenDisplay(server.display().c_str());
    ASSERT_NE(probe, nullptr);
    std::optional<x11::test::ScopedDisplay> display(server.display());
    bool const selected = selectWindowSystem("x11");
    auto const result = platform::coregraphics::CGWarpMouseCursorPosition({321, 234});
    int x = -1, y = -1;
    // The warp comes over another connection.
    platform::darwin::test::waitUntil([&] {
        Window root = 0, child = 0;
        int wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(probe, DefaultRootWindow(probe), &root, &child, &x, &y, &wx, &wy, &mask);
        return x == 321 && y == 234;
    });
    // Off this server before it goes.
    selectWindowSystem("headless");
    display.reset();
    XCloseDisplay(probe);
    EXPECT_TRUE(selected);
    EXPECT_EQ(result, platform::coregraphics::kCGErrorSuccess);
    EXPECT_EQ(x, 321);
    EXPECT_EQ(y, 234);
}

// Without a window manager the focus rests on PointerRoot, and the window under the pointer
// gets pseudo-focus events (detail NotifyPointer) whenever the real focus moves to or from
// PointerRoot; only the real ones are focus changes of the window.
TEST(X11WindowSystem, OnlyRealFocusChangesReachTheWindowNotThePointerRootsPseudoFocus)
{
    x11::test::PrivateXServer server;
    if (server.display().empty())
        GTEST_SKIP() << "Xvfb is not installed";
    x11::test::ScopedDisplay display(server.display());
    Display* probe = XOpenDisplay(server.display().c_str());
    ASSERT_NE(probe, nullptr);
    {
        std::unique_ptr<x11::X11WindowSystem> system = x11::X11WindowSystem::open();
        ASSERT_NE(system, nullptr);
        EventCounter events;
        auto window = system->createWindow({"focus", {40, 30, 40 + 64, 30 + 48}, false, true}, events);
        ASSERT_NE(window, nullptr);
        window->setVisible(true);
        ASSERT_TRUE(pump(*system, [&] { return events.exposes > 0; }));
        Window const id = x11::test::findWindow(probe, DefaultRootWindow(probe), "focus");
        ASSERT_NE(id, 0u);

        Window const root = DefaultRootWindow(probe);
        // Everything the server sent the window before a close message has been handled once
        // that message is.
        auto settle = [&] {
            int const closes = events.closes;
            x11::test::sendDeleteWindow(probe, id);
            return pump(*system, [&] { return events.closes > closes; });
        };
        struct Step {
            char const* what;
            std::function<void()> act;
            std::vector<bool> focus; // every change reported so far
        };
        Step const steps[] = {
            {"pointer in and out with the focus on PointerRoot", [&] {
                 XSetInputFocus(probe, PointerRoot, RevertToPointerRoot, CurrentTime);
                 XWarpPointer(probe, None, root, 0, 0, 0, 0, 60, 50);
                 XWarpPointer(probe, None, root, 0, 0, 0, 0, 10, 10);
                 XWarpPointer(probe, None, root, 0, 0, 0, 0, 60, 50);
             }, {}},
            {"focus from PointerRoot to the window under the pointer",
                [&] { XSetInputFocus(probe, id, RevertToPointerRoot, CurrentTime); }, {true}},
            {"focus back to PointerRoot, the pointer still in the window",
                [&] { XSetInputFocus(probe, PointerRoot, RevertToPointerRoot, CurrentTime); }, {true, false}},
            {"pointer out and in again", [&] {
                 XWarpPointer(probe, None, root, 0, 0, 0, 0, 10, 10);
                 XWarpPointer(probe, None, root, 0, 0, 0, 0, 60, 50);
             }, {true, false}},
            {"focus to the window again", [&] { XSetInputFocus(probe, id, RevertToPointerRoot, CurrentTime); },
                {true, false, true}},
        };
        for (Step const& step : steps) {
            step.act();
            ASSERT_TRUE(settle()) << step.what;
            EXPECT_EQ(events.focus, step.focus) << step.what;
        }
    }
    XCloseDisplay(probe);
}

} // namespace
}  // namespace platform::appkit
