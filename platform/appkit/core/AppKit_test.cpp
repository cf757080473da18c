/*
 * Tests the AppKit layer against the headless window system. Each test selects "headless", calls
 * ensureAppKit, builds windows and views through Objective-C messages, turns the main run loop
 * once with turnMainLoop, and then reads the headless native windows back. Two test classes are
 * built once at run time. One is a flipped NSView subclass whose drawRect: paints its dirty
 * rectangle one colour and which, as window delegate, logs each callback it gets. The other is an
 * NSObject subclass that records frame-change notifications. The callbacks and the tests share the
 * file-scope logs and flags, so each test clears them before the steps it checks.
 */
#include "platform/appkit/core/AppKit.h"

#include "platform/appkit/headless/HeadlessWindowSystem.h"
#include "platform/darwin/VirtualClock.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::appkit {
namespace {

using platform::foundation::RunLoop;
using platform::objc::selector;
using platform::objc::send;

// Records each delegate callback and each draw, with the drawn size, in order, so a test can
// compare the whole sequence at once.
std::vector<std::string> s_viewLog;
// The answer windowShouldClose: gives; the close test turns it on only after checking that a
// refused close keeps the window.
bool s_allowClose = false;
// Colour that drawRect: paints; a test changes it before a repaint to tell newly drawn pixels from
// old ones.
std::uint32_t s_fill = 0xFF0000FF; // opaque blue

// Logs the rectangle's size, then stretches a one-pixel image of s_fill over r, so every pixel of
// r in the window's backing takes that colour.
void drawRect(id, SEL, NSRect r)
{
    s_viewLog.push_back("draw " + std::to_string(int(r.size.width)) + "x" + std::to_string(int(r.size.height)));
    // The data provider gets the pixel's address with no release callback, so the storage is
    // static rather than a local; it is reassigned on every draw.
    static std::uint32_t pixel;
    pixel = s_fill;
    auto* provider = platform::coregraphics::CGDataProviderCreateWithData(nullptr, &pixel, 4, nullptr);
    auto* image = platform::coregraphics::CGImageCreate(1, 1, 8, 32, 4, nullptr, 0x2006, provider, nullptr, false,
        platform::coregraphics::kCGRenderingIntentDefault);
    // Draws into the context that is current while the view draws, scaling the 1x1 image to fill
    // all of r.
    platform::coregraphics::CGContextDrawImage(currentCGContext(), r, image);
    platform::coregraphics::CGImageRelease(image);
    platform::coregraphics::CGDataProviderRelease(provider);
}
// Used for isFlipped, so y grows downward in the view and a dirty rectangle at y 0 covers the top
// rows of the window.
BOOL yes(id, SEL) { return YES; }
BOOL shouldClose(id, SEL, id) { s_viewLog.push_back("should close"); return s_allowClose ? YES : NO; }
void willClose(id, SEL, id) { s_viewLog.push_back("will close"); }
void becameKey(id, SEL, id) { s_viewLog.push_back("became key"); }
void becameMain(id, SEL, id) { s_viewLog.push_back("became main"); }

// Creates and registers the test view class once; the static initializer returns the same Class on
// later calls instead of allocating the pair again, which the runtime refuses for a name already
// taken.
Class viewClass()
{
    static Class const c = [] {
        Class cls = objc_allocateClassPair(platform::objc::getClass("NSView"), "AppKitTestView", 0);
        platform::objc::addMethod(cls, selector("drawRect:"), &drawRect);
        platform::objc::addMethod(cls, selector("isFlipped"), &yes);
        // The view also serves as the window's delegate, so the window delegate selectors are
        // added to it.
        platform::objc::addMethod(cls, selector("windowShouldClose:"), &shouldClose);
        platform::objc::addMethod(cls, selector("windowWillClose:"), &willClose);
        platform::objc::addMethod(cls, selector("windowDidBecomeKey:"), &becameKey);
        platform::objc::addMethod(cls, selector("windowDidBecomeMain:"), &becameMain);
        objc_registerClassPair(cls);
        return cls;
    }();
    return c;
}

// Runs the main run loop in default mode with a deadline of now, so it handles what is already
// pending and returns instead of waiting.
void turnMainLoop() { RunLoop::main().runMode(platform::foundation::kCFRunLoopDefaultMode, platform::darwin::now(), false); }

TEST(AppKit, ARunTimeViewDrawsIntoTheWindowAndDecidesAboutClosing)
{
    // Every test picks the headless back end first, so the native windows can be read back through
    // HeadlessWindowSystem::current().
    ASSERT_TRUE(selectWindowSystem("headless"));
    ensureAppKit();
    s_viewLog.clear();
    auto* system = headless::HeadlessWindowSystem::current();
    CGFloat const top = primaryScreenTop();
    id window = send<id>(send<id>(platform::objc::getClass("NSWindow"), selector("alloc")),
        selector("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(0, top - 335, 627, 335), NSUInteger(7),
        NSUInteger(NSBackingStoreBuffered), BOOL(YES));
    // Origin y is top - 435 and the height is 335, so the top edge sits at top - 100, which the
    // headless system reports as client top 100.
    send(window, selector("setFrameOrigin:"), NSPoint{100, top - 100 - 335});
    id view = send<id>(send<id>(viewClass(), selector("alloc")), selector("initWithFrame:"), NSMakeRect(0, 0, 627, 335));
    send(send<id>(window, selector("contentView")), selector("addSubview:"), view);
    // Drops the test's own reference after addSubview:, so the view's lifetime follows the
    // window's view tree.
    send(view, selector("release"));
    send(window, selector("setDelegate:"), view);
    send(window, selector("makeKeyAndOrderFront:"), id(nil));
    // One turn lets the window appear, become key and main, and draw before the checks.
    turnMainLoop();
    auto* native = system->window("");
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->client().left, 100);
    EXPECT_EQ(native->client().top, 100);
    EXPECT_EQ(native->client().width(), 627);
    EXPECT_EQ(native->client().height(), 335);
    EXPECT_FALSE(native->resizable());
    // The corners (0,0) and (626,334) show that the first draw covered the full 627x335 content.
    EXPECT_EQ(native->screen().pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(native->screen().pixel(626, 334), 0xFF0000FFu);
    // The key and main callbacks arrive before the first draw, and that draw covers the whole
    // view.
    EXPECT_EQ(s_viewLog, (std::vector<std::string>{"became key", "became main", "draw 627x335"}));

    // A small dirty rectangle repaints only that part, top-down in a flipped view.
    s_viewLog.clear();
    s_fill = 0xFF00FF00;
    // In the flipped view this rectangle spans x 10..14 and the top two rows, y 0..1. So pixel
    // (10,0) takes the new fill, while (10,2), just below it, keeps the old one.
    send(view, selector("setNeedsDisplayInRect:"), NSMakeRect(10, 0, 5, 2));
    turnMainLoop();
    EXPECT_EQ(s_viewLog, std::vector<std::string>{"draw 5x2"});
    EXPECT_EQ(native->screen().pixel(10, 0), 0xFF00FF00u);
    EXPECT_EQ(native->screen().pixel(10, 2), 0xFF0000FFu);

    s_viewLog.clear();
    // A close request from the native side asks the delegate first; with s_allowClose false the
    // window stays open.
    system->injectCloseRequest(*native);
    turnMainLoop();
    EXPECT_EQ(s_viewLog, std::vector<std::string>{"should close"});
    EXPECT_NE(system->window(""), nullptr);
    s_allowClose = true;
    system->injectCloseRequest(*native);
    turnMainLoop();
    // The log keeps the refused attempt, then the second request is allowed and windowWillClose:
    // follows it.
    EXPECT_EQ(s_viewLog, (std::vector<std::string>{"should close", "should close", "will close"}));
    EXPECT_EQ(system->window(""), nullptr); // released when closed, native window gone
}

std::vector<id> s_frameChanges;
// Checks that each notification is a frame change and records the view it names, for comparison
// with the one view observed.
void frameChanged(id, SEL, id notification)
{
    EXPECT_STREQ(platform::objc::notificationName(notification), NSViewFrameDidChangeNotification);
    s_frameChanges.push_back(platform::objc::notificationObject(notification));
}

Class observerClass()
{
    static Class const c = [] {
        Class cls = objc_allocateClassPair(platform::objc::getClass("NSObject"), "AppKitTestFrameObserver", 0);
        platform::objc::addMethod(cls, selector("frameChanged:"), &frameChanged);
        objc_registerClassPair(cls);
        return cls;
    }();
    return c;
}

// Makes a window of the given content size at x 0 whose top edge meets the primary screen's top,
// with style mask 15 rather than the 7 used elsewhere.
id newWindow(CGFloat width, CGFloat height)
{
    return send<id>(send<id>(platform::objc::getClass("NSWindow"), selector("alloc")),
        selector("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(0, primaryScreenTop() - height, width, height),
        NSUInteger(15), NSUInteger(NSBackingStoreBuffered), BOOL(YES));
}

TEST(AppKit, AViewPostsItsFrameChangesWhenTheUserResizesTheWindow)
{
    ASSERT_TRUE(selectWindowSystem("headless"));
    ensureAppKit();
    s_frameChanges.clear();
    auto* system = headless::HeadlessWindowSystem::current();
    id window = newWindow(300, 200);
    id view = send<id>(send<id>(platform::objc::getClass("NSView"), selector("alloc")), selector("initWithFrame:"), NSMakeRect(0, 0, 300, 200));
    // Width and height are sizable, so the view follows the content view when the window is
    // resized.
    send(view, selector("setAutoresizingMask:"), NSUInteger(NSViewWidthSizable | NSViewHeightSizable));
    send(send<id>(window, selector("contentView")), selector("addSubview:"), view);
    send(view, selector("release"));
    id observer = send<id>(send<id>(observerClass(), selector("alloc")), selector("init"));
    id center = send<id>(platform::objc::getClass("NSNotificationCenter"), selector("defaultCenter"));
    // Passing the view as the object filter limits the observer to this one view's frame changes.
    send(center, selector("addObserver:selector:name:object:"), observer, selector("frameChanged:"), NSViewFrameDidChangeNotification, view);
    send(window, selector("makeKeyAndOrderFront:"), id(nil));
    turnMainLoop();
    // Showing the window leaves the view's frame unchanged, so nothing is posted yet.
    EXPECT_TRUE(s_frameChanges.empty());

    // The newest native window is the one just shown.
    auto* native = system->windows().back();
    PixelRect client = native->client();
    // Grows the client 40 pixels wider and 10 taller, as a user resize would, so the autoresizing
    // view goes from 300 to 340 wide.
    client.right += 40;
    client.bottom += 10;
    system->injectGeometry(*native, client);
    turnMainLoop();
    EXPECT_EQ(s_frameChanges, std::vector<id>{view});
    EXPECT_EQ(send<NSRect>(view, selector("frame")).size.width, 340);
    // A move of the window leaves the view's frame, and so posts nothing.
    s_frameChanges.clear();
    // Every edge moves by 5, so the size stays the same.
    system->injectGeometry(*native, {client.left + 5, client.top + 5, client.right + 5, client.bottom + 5});
    turnMainLoop();
    EXPECT_TRUE(s_frameChanges.empty());

    // Removed before release, so no later notification targets the freed observer.
    send(center, selector("removeObserver:"), observer);
    send(observer, selector("release"));
    // Closing and then turning the loop lets the window's teardown run before the next test.
    send(window, selector("close"));
    turnMainLoop();
}

TEST(AppKit, LayersPanelsAndTheClearColour)
{
    ASSERT_TRUE(selectWindowSystem("headless"));
    ensureAppKit();
    id view = send<id>(send<id>(platform::objc::getClass("NSView"), selector("alloc")), selector("initWithFrame:"), NSMakeRect(0, 0, 10, 10));
    // A new view has no layer until setWantsLayer: YES.
    EXPECT_FALSE(send<BOOL>(view, selector("wantsLayer")));
    EXPECT_EQ(send<CALayer*>(view, selector("layer")), nullptr);
    send(view, selector("setWantsLayer:"), YES);
    EXPECT_TRUE(send<BOOL>(view, selector("wantsLayer")));
    CALayer* layer = send<CALayer*>(view, selector("layer"));
    ASSERT_NE(layer, nullptr);
    // The layer created for the view starts non-opaque.
    EXPECT_FALSE(layer->opaque);
    send(view, selector("release"));

    Class const panelClass = platform::objc::getClass("NSPanel");
    Class const windowClass = platform::objc::getClass("NSWindow");
    ASSERT_NE(panelClass, Nil);
    id panel = send<id>(send<id>(panelClass, selector("alloc")), selector("initWithContentRect:styleMask:backing:defer:"),
        NSMakeRect(0, 0, 50, 40), NSUInteger(7), NSUInteger(NSBackingStoreBuffered), BOOL(YES));
    id window = newWindow(50, 40);
    // A panel is also a window, but a plain window is not a panel.
    EXPECT_TRUE(send<BOOL>(panel, selector("isKindOfClass:"), panelClass));
    EXPECT_TRUE(send<BOOL>(panel, selector("isKindOfClass:"), windowClass));
    EXPECT_FALSE(send<BOOL>(window, selector("isKindOfClass:"), panelClass));

    // A window starts with no background colour; after setting the clear colour, its alpha reads
    // 0.
    EXPECT_EQ(send<NSColor*>(window, selector("backgroundColor")), nullptr);
    send(window, selector("setBackgroundColor:"), NSColorClearColor());
    NSColor* clear = send<NSColor*>(window, selector("backgroundColor"));
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->alpha, 0);
    send(panel, selector("close"));
    send(window, selector("close"));
    turnMainLoop();
}

} // namespace
}  // namespace platform::appkit
