#include "platform/appkit/headless/HeadlessWindowSystem.h"

#include "platform/coregraphics/Display.h"
#include "platform/darwin/VirtualClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace platform::appkit;
using platform::foundation::RunLoop;

namespace {

struct Recorder : INativeWindowEvents {
    std::vector<std::string> log;
    void nativeCloseRequested() override { log.push_back("close"); }
    void nativeExposed(PixelRect r) override { log.push_back("expose " + std::to_string(r.width()) + "x" + std::to_string(r.height())); }
    void nativeGeometryChanged(PixelRect r) override { log.push_back("geometry " + std::to_string(r.left) + "," + std::to_string(r.top)); }
    void nativeFocusChanged(bool f) override { log.push_back(f ? "focus" : "unfocus"); }
    void nativeKeyDown(std::uint32_t k) override { log.push_back("key " + std::to_string(k)); }
    void nativeButtonDown(int b, int x, int y) override { log.push_back("button " + std::to_string(b)); }
};

void turn() { RunLoop::main().runMode(platform::foundation::kCFRunLoopDefaultMode, platform::darwin::now(), false); }

TEST(HeadlessWindowSystem, ActionsArriveThroughTheRunLoopAndPixelsReadBack)
{
    ASSERT_TRUE(selectWindowSystem("headless"));
    auto* system = headless::HeadlessWindowSystem::current();
    ASSERT_NE(system, nullptr);
    Recorder rec;
    auto native = system->createWindow({"Test", {10, 20, 110, 70}, false, true}, rec);
    auto* window = system->window("Test");
    ASSERT_EQ(window, native.get());
    EXPECT_FALSE(window->resizable());
    native->setVisible(true);
    native->activate();
    system->injectCloseRequest(*window);
    EXPECT_TRUE(rec.log.empty());
    turn();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"expose 100x50", "focus", "close"}));

    platform::coregraphics::Bitmap backing;
    backing.resize(100, 50, 0xFF112233);
    native->present(backing, {0, 0, 100, 50});
    EXPECT_EQ(native->capture().pixel(99, 49), 0xFF112233u);
    EXPECT_EQ(window->presentCount(), 1);

    auto const path = std::filesystem::temp_directory_path() / "zv_headless_frame.png";
    ASSERT_TRUE(headless::HeadlessWindowSystem::savePng(*window, path.string()));
    std::ifstream in(path, std::ios::binary);
    char magic[8] = {};
    in.read(magic, 8);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    std::filesystem::remove(path);

    system->injectKeyDown(*window, 0xFF0D);
    native.reset(); // actions for a window that is gone are dropped
    rec.log.clear();
    turn();
    EXPECT_TRUE(rec.log.empty());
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
    system->injectInput(*system->window("Warp"), motion);
    turn();
    EXPECT_EQ(system->pointer(), std::make_pair(105, 56));

    for (CGPoint bad : {CGPoint{std::nan(""), 0}, CGPoint{0, 1e12}})
        EXPECT_EQ(CGWarpMouseCursorPosition(bad), kCGErrorIllegalArgument);
    EXPECT_EQ(system->pointer(), std::make_pair(105, 56));
}

} // namespace
