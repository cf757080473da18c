#include "platform/appkit/core/AppKit.h"

#include "platform/appkit/headless/HeadlessWindowSystem.h"
#include "platform/darwin/VirtualClock.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <gtest/gtest.h>

using namespace platform::appkit;
using platform::foundation::RunLoop;
using platform::objc::selector;
using platform::objc::send;

namespace {

std::vector<std::string> s_log;
bool s_allowClose = false;
std::uint32_t s_fill = 0xFF0000FF; // opaque blue

void drawRect(id, SEL, NSRect r)
{
    s_log.push_back("draw " + std::to_string(int(r.size.width)) + "x" + std::to_string(int(r.size.height)));
    static std::uint32_t pixel;
    pixel = s_fill;
    auto* provider = platform::coregraphics::CGDataProviderCreateWithData(nullptr, &pixel, 4, nullptr);
    auto* image = platform::coregraphics::CGImageCreate(1, 1, 8, 32, 4, nullptr, 0x2006, provider, nullptr, false,
        platform::coregraphics::kCGRenderingIntentDefault);
    platform::coregraphics::CGContextDrawImage(currentCGContext(), r, image);
    platform::coregraphics::CGImageRelease(image);
    platform::coregraphics::CGDataProviderRelease(provider);
}
BOOL yes(id, SEL) { return YES; }
BOOL shouldClose(id, SEL, id) { s_log.push_back("should close"); return s_allowClose ? YES : NO; }
void willClose(id, SEL, id) { s_log.push_back("will close"); }
void becameKey(id, SEL, id) { s_log.push_back("became key"); }
void becameMain(id, SEL, id) { s_log.push_back("became main"); }

Class viewClass()
{
    static Class const c = [] {
        Class cls = objc_allocateClassPair(platform::objc::getClass("NSView"), "AppKitTestView", 0);
        platform::objc::addMethod(cls, selector("drawRect:"), &drawRect);
        platform::objc::addMethod(cls, selector("isFlipped"), &yes);
        platform::objc::addMethod(cls, selector("windowShouldClose:"), &shouldClose);
        platform::objc::addMethod(cls, selector("windowWillClose:"), &willClose);
        platform::objc::addMethod(cls, selector("windowDidBecomeKey:"), &becameKey);
        platform::objc::addMethod(cls, selector("windowDidBecomeMain:"), &becameMain);
        objc_registerClassPair(cls);
        return cls;
    }();
    return c;
}

void turn() { RunLoop::main().runMode(platform::foundation::kCFRunLoopDefaultMode, platform::darwin::now(), false); }

TEST(AppKit, ARunTimeViewDrawsIntoTheWindowAndDecidesAboutClosing)
{
    ASSERT_TRUE(selectWindowSystem("headless"));
    ensureAppKit();
    s_log.clear();
    auto* system = headless::HeadlessWindowSystem::current();
    CGFloat const top = primaryScreenTop();
    id window = send<id>(send<id>(platform::objc::getClass("NSWindow"), selector("alloc")),
        selector("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(0, top - 335, 627, 335), NSUInteger(7),
        NSUInteger(NSBackingStoreBuffered), BOOL(YES));
    send(window, selector("setFrameOrigin:"), NSPoint{100, top - 100 - 335});
    id view = send<id>(send<id>(viewClass(), selector("alloc")), selector("initWithFrame:"), NSMakeRect(0, 0, 627, 335));
    send(send<id>(window, selector("contentView")), selector("addSubview:"), view);
    send(view, selector("release"));
    send(window, selector("setDelegate:"), view);
    send(window, selector("makeKeyAndOrderFront:"), id(nil));
    turn();
    auto* native = system->window("");
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->client().left, 100);
    EXPECT_EQ(native->client().top, 100);
    EXPECT_EQ(native->client().width(), 627);
    EXPECT_EQ(native->client().height(), 335);
    EXPECT_FALSE(native->resizable());
    EXPECT_EQ(native->screen().pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(native->screen().pixel(626, 334), 0xFF0000FFu);
    EXPECT_EQ(s_log, (std::vector<std::string>{"became key", "became main", "draw 627x335"}));

    // A small dirty rectangle repaints only that part, top-down in a flipped view.
    s_log.clear();
    s_fill = 0xFF00FF00;
    send(view, selector("setNeedsDisplayInRect:"), NSMakeRect(10, 0, 5, 2));
    turn();
    EXPECT_EQ(s_log, std::vector<std::string>{"draw 5x2"});
    EXPECT_EQ(native->screen().pixel(10, 0), 0xFF00FF00u);
    EXPECT_EQ(native->screen().pixel(10, 2), 0xFF0000FFu);

    s_log.clear();
    system->injectCloseRequest(*native);
    turn();
    EXPECT_EQ(s_log, std::vector<std::string>{"should close"});
    EXPECT_NE(system->window(""), nullptr);
    s_allowClose = true;
    system->injectCloseRequest(*native);
    turn();
    EXPECT_EQ(s_log, (std::vector<std::string>{"should close", "should close", "will close"}));
    EXPECT_EQ(system->window(""), nullptr); // released when closed, native window gone
}

} // namespace
