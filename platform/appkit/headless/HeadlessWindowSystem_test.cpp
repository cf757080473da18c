/*
 * Tests the headless back end as the program sees it: select "headless", create windows whose
 * events a Recorder logs as strings, inject actions, turn the main run loop and compare the logs.
 * Also covers reading pixels back, PNG output, dropping actions for destroyed windows, key and
 * button input, wait() under a virtual clock, and pointer warps.
 */
#include "platform/appkit/headless/HeadlessWindowSystem.h"

#include "platform/carbon/keyboard/VirtualKeys.h"

#include "platform/coregraphics/Display.h"
#include "platform/darwin/VirtualClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace platform::appkit {
namespace {

using platform::foundation::RunLoop;

// Logs only what the tests compare: expose sizes, geometry origins, focus, close, key downs and
// button downs. Other input is ignored.
struct Recorder : INativeWindowEvents {
    std::vector<std::string> log;
    void nativeCloseRequested() override { log.push_back("close"); }
    void nativeExposed(PixelRect r) override { log.push_back("expose " + std::to_string(r.width()) + "x" + std::to_string(r.height())); }
    void nativeGeometryChanged(PixelRect r) override { log.push_back("geometry " + std::to_string(r.left) + "," + std::to_string(r.top)); }
    void nativeFocusChanged(bool f) override { log.push_back(f ? "focus" : "unfocus"); }
    void nativeInput(NativeInputEvent const& e) override
    {
        if (e.kind == NativeInputEvent::Kind::KeyDown)
            log.push_back("key " + std::to_string(e.keyCode));
        else if (e.kind == NativeInputEvent::Kind::ButtonDown)
            log.push_back("button " + std::to_string(e.button) + " at " + std::to_string(e.x) + "," + std::to_string(e.y));
    }
};

// One pass of the main run loop in the default mode, limited to the current time. The tests rely
// on it to deliver whatever was queued.
void turn() { RunLoop::main().runMode(platform::foundation::kCFRunLoopDefaultMode, platform::darwin::now(), false); }

TEST(HeadlessWindowSystem, ActionsArriveThroughTheRunLoopAndPixelsReadBack)
{
    ASSERT_TRUE(selectWindowSystem("headless"));
    auto* system = headless::HeadlessWindowSystem::current();
    ASSERT_NE(system, nullptr);
    Recorder rec;
    // The client {10, 20, 110, 70} is left, top, right and bottom, so the expose below reads
    // 100x50.
    auto native = system->createWindow({"Test", {10, 20, 110, 70}, false, true}, rec);
    auto* window = system->window("Test");
    ASSERT_EQ(window, native.get());
    EXPECT_FALSE(window->resizable());
    native->setVisible(true);
    native->activate();
    system->injectCloseRequest(*window);
    // Nothing arrives until the run loop turns.
    EXPECT_TRUE(rec.log.empty());
    turn();
    // Queue order: setVisible queued the expose, activate the focus (no window had focus, so there
    // is no unfocus), then the close request.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"expose 100x50", "focus", "close"}));

    platform::coregraphics::Bitmap backing;
    backing.resize(100, 50, 0xFF112233);
    native->present(backing, {0, 0, 100, 50});
    EXPECT_EQ(native->capture().pixel(99, 49), 0xFF112233u);
    EXPECT_EQ(window->presentCount(), 1);

    // The process id keeps test processes that run at the same time from writing the same file.
    auto const path = std::filesystem::temp_directory_path() / ("zv_headless_frame_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(headless::HeadlessWindowSystem::savePng(*window, path.string()));
    std::ifstream in(path, std::ios::binary);
    char magic[8] = {};
    in.read(magic, 8);
    // Bytes 1 to 3 of the PNG signature spell "PNG".
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    std::filesystem::remove(path);

    system->injectKeyDown(*window, platform::carbon::kVK_Return, u"\r");
    // Destroying the window before the turn drops the queued key press.
    native.reset(); // actions for a window that is gone are dropped
    rec.log.clear();
    turn();
    EXPECT_TRUE(rec.log.empty());
}

// Keys and buttons arrive through the one input call, in NSEvent's terms and numbering, as the
// X11 back end reports them.
TEST(HeadlessWindowSystem, KeysAndButtonsArriveAsInput)
{
    ASSERT_TRUE(selectWindowSystem("headless"));
    auto* system = headless::HeadlessWindowSystem::current();
    Recorder rec;
    auto native = system->createWindow({"Input", {0, 0, 100, 100}, true, true}, rec);
    auto* window = system->window("Input");
    // This turn and clear discard anything left over from creating the window, so only the
    // injected input is compared.
    turn();
    rec.log.clear();
    system->injectKeyDown(*window, platform::carbon::kVK_Escape, u"\x1b");
    system->injectButtonDown(*window, 1, 7, 8);
    NativeInputEvent press;
    press.kind = NativeInputEvent::Kind::ButtonDown;
    press.x = 3;
    press.y = 4;
    system->injectInput(*window, press);
    turn();
    // A press with no button set arrives as button 0, and kVK_Escape reaches the window as 53.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"key 53", "button 1 at 7,8", "button 0 at 3,4"}));
}

// An idle wait sleeps to its deadline in one go, and an injected action or a wake() that came
// first ends it without any sleep.
TEST(HeadlessWindowSystem, AWaitSleepsOnceToItsDeadlineUnlessSomethingIsPending)
{
    ASSERT_TRUE(selectWindowSystem("headless"));
    auto* system = headless::HeadlessWindowSystem::current();
    platform::darwin::VirtualClock clock;
    // The virtual clock makes sleeps advance time and counts them, so the test takes no real time.
    platform::darwin::ScopedClock installed(clock);
    auto const start = platform::darwin::now();
    system->wait(start + std::chrono::milliseconds(40));
    EXPECT_EQ(clock.sleepCount(), 1);
    EXPECT_EQ(platform::darwin::now() - start, std::chrono::milliseconds(40));

    // The earlier wake() ends this one-hour wait without sleeping.
    system->wake();
    system->wait(platform::darwin::now() + std::chrono::hours(1));
    Recorder rec;
    auto native = system->createWindow({"Pending", {0, 0, 10, 10}, false, true}, rec);
    system->injectCloseRequest(*system->window("Pending"));
    // The queued close ends this wait as well. It stays queued until turn() delivers it.
    system->wait(platform::darwin::now() + std::chrono::hours(1));
    EXPECT_EQ(clock.sleepCount(), 1);
    EXPECT_EQ(platform::darwin::now() - start, std::chrono::milliseconds(40));
    turn();
    EXPECT_EQ(rec.log, std::vector<std::string>{"close"});
}

struct MotionRecorder : Recorder {
    void nativeInput(NativeInputEvent const& e) override
    {
        if (e.kind == NativeInputEvent::Kind::Motion)
            log.push_back("motion " + std::to_string(e.x) + "," + std::to_string(e.y));
    }
};

TEST(HeadlessWindowSystem, AWarpMovesThePointerAndReachesTheWindowUnderIt)
{
    using namespace platform::coregraphics;
    ASSERT_TRUE(selectWindowSystem("headless"));
    auto* system = headless::HeadlessWindowSystem::current();
    ASSERT_NE(system, nullptr);
    MotionRecorder rec;
    auto native = system->createWindow({"Warp", {100, 50, 300, 250}, true, true}, rec);
    native->setVisible(true);
    turn();
    rec.log.clear();

    // The pointer lands on whole pixels, (150, 81). The window at {100, 50, ...} gets motion
    // 50,31.
    EXPECT_EQ(CGWarpMouseCursorPosition({150.4, 80.6}), kCGErrorSuccess);
    EXPECT_EQ(system->pointer(), std::make_pair(150, 81));
    turn();
    EXPECT_EQ(rec.log, std::vector<std::string>{"motion 50,31"});

    // Outside every window only the pointer moves.
    rec.log.clear();
    EXPECT_EQ(CGWarpMouseCursorPosition({10, 10}), kCGErrorSuccess);
    turn();
    EXPECT_EQ(system->pointer(), std::make_pair(10, 10));
    EXPECT_TRUE(rec.log.empty());

    // Later input starts from where it is reported.
    NativeInputEvent motion;
    motion.x = 5;
    motion.y = 6;
    // A NativeInputEvent left at its default kind still moves the pointer on delivery: 100 + 5 and
    // 50 + 6.
    system->injectInput(*system->window("Warp"), motion);
    turn();
    EXPECT_EQ(system->pointer(), std::make_pair(105, 56));

    // NaN and out-of-range coordinates are refused, and the pointer stays where it was.
    for (CGPoint bad : {CGPoint{std::nan(""), 0}, CGPoint{0, 1e12}})
        EXPECT_EQ(CGWarpMouseCursorPosition(bad), kCGErrorIllegalArgument);
    EXPECT_EQ(system->pointer(), std::make_pair(105, 56));
}

} // namespace
}  // namespace platform::appkit
