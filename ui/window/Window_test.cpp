/*
 * Checks the window classes and the Cocoa back end inside the UITest fixture. The fixture's
 * headless system exposes each native window's client rectangle, pixels and cursor, and can inject
 * resizes, close requests and refusals. RecordingWindow logs the events a window receives so tests
 * can assert which ones arrive and how often, and m_app logs what reaches the application. Tests
 * drive a window through WindowBase, through its implementation, or by sending Objective-C
 * messages straight to the native window and view. turn() is called wherever a check depends on
 * what the native side does afterwards, and table-driven cases print the style or case name when
 * they fail.
 */
#include "ui/app/UITestSupport_test.h"
#include "gp/region/Region.h"
#include "ui/display/DeviceContext.h"
#include "ui/display/DisplayManager.h"
#include "ui/picture/Picture.h"
#include "ui/window/WindowEvents.h"
#include "ui/window/WindowImpl.h"
#include "ui/window/cocoa/WindowImplCocoa.h"
#include "platform/coregraphics/Display.h"

namespace ZV::UIA {
namespace {

using platform::appkit::headless::HeadlessWindow;

using testing::TerminateCounter;
using testing::UITest;

// Each event id is logged before the test's handler sees it. Events the handler leaves unclaimed
// fall through to StandaloneWindow, so main-window behaviour such as quitting on close still runs.
struct RecordingWindow : StandaloneWindow {
    std::vector<u32> seen;
    std::function<bool(u32, EventData*)> handler;
    bool onEvent(u32 id, EventData* data) override
    {
        seen.push_back(id);
        if (handler && handler(id, data))
            return true;
        return StandaloneWindow::onEvent(id, data);
    }
    int count(u32 id) const { return static_cast<int>(std::count(seen.begin(), seen.end(), id)); }
};

class WindowTest : public UITest {
protected:
    HeadlessWindow* native(std::string const& title = "") { return m_system->window(title); }
    // Flags 0x5 are kFlagSize and kFlagMainWindow, so the rect gives a 627 by 335 client; style
    // 0x1 makes it a fixed-size window.
    Window::CreateData mainWindowData()
    {
        Window::CreateData data;
        data.flags = 0x5;
        data.style = 0x1;
        data.rect = {0, 0, 627, 335};
        data.setTitle("Main");
        return data;
    }
};

// Bit 0x80 gives a borderless mask. Otherwise 0x1 without 0x2 drops Resizable, 0x8 drops Titled,
// 0x20 drops Closable and 0x200 adds the nonactivating-panel bit. For 0x1|0x8,
// Titled|Closable|Miniaturizable is 7, and removing Titled (1) leaves 6.
TEST_F(WindowTest, StyleBitsGiveTheStyleMask)
{
    struct Case {
        u32 style;
        unsigned long mask;
    } const cases[] = {{0x0, 15}, {0x1, 7}, {0x1 | 0x2, 15}, {0x80, 0}, {0x8, 14}, {0x20, 13}, {0x200, 15 | 0x80}, {0x1 | 0x8, 6}};
    for (auto c : cases)
        EXPECT_EQ(COCOA::styleMaskForStyle(c.style), c.mask) << c.style;
}

// Creating sends only kEventWindowCreated and makes this the main window. The second show(true)
// finds the window already visible, so it sends no second kEventWindowWillShow, and hiding sends
// none either.
TEST_F(WindowTest, AFixedMainWindowOf627By335)
{
    RecordingWindow window;
    ASSERT_TRUE(window.create(mainWindowData()));
    EXPECT_EQ(window.seen, std::vector<u32>{kEventWindowCreated});
    EXPECT_EQ(m_app->getMainWindow(), &window);
    window.show(true);
    window.show(true);
    turn();
    HeadlessWindow* n = native("Main");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->client().width(), 627);
    EXPECT_EQ(n->client().height(), 335);
    EXPECT_FALSE(n->resizable());
    EXPECT_TRUE(n->decorated());
    EXPECT_EQ(window.count(kEventWindowWillShow), 1);
    EXPECT_EQ(window.getSize(true), ZV::GP::Point(627, 335));
    // Collection behaviour 0: a fixed-size window is given no full-screen behaviour.
    EXPECT_EQ(platform::objc::send<unsigned long>(static_cast<id>(window.getOSHandle()), platform::objc::selector("collectionBehavior")), 0u);
    window.show(false);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.count(kEventWindowWillShow), 1);
}

// The full-screen behaviour (128) depends on bit 0x1 alone. With 0x1|0x2 the mask keeps Resizable
// (15) but the behaviour stays 0, while 0x2 alone gets 128.
TEST_F(WindowTest, AFixedSizeWindowGetsNoFullScreenBehaviourAlsoWhenResizable)
{
    struct Case {
        u32 style;
        unsigned long mask;
        unsigned long behaviour;
    } const cases[] = {{0x1, 7, 0}, {0x1 | 0x2, 15, 0}, {0x2, 15, 128}};
    for (auto c : cases) {
        StandaloneWindow window;
        Window::CreateData data;
        data.style = c.style;
        ASSERT_TRUE(window.create(data));
        id const native = static_cast<id>(window.getOSHandle());
        EXPECT_EQ(platform::objc::send<unsigned long>(native, platform::objc::selector("styleMask")), c.mask) << c.style;
        EXPECT_EQ(platform::objc::send<unsigned long>(native, platform::objc::selector("collectionBehavior")), c.behaviour) << c.style;
        window.destroy();
    }
}

// The second window's windowWillClose: is delivered from inside the first window's
// kEventWindowClosed handler. There it is expected to be dropped, leaving the second window and
// its implementation intact, and to take effect when it is sent again afterwards.
TEST_F(WindowTest, AWindowWillCloseArrivingWhileAnotherIsProcessedDoesNothing)
{
    TerminateCounter terminate;
    RecordingWindow first, second;
    ASSERT_TRUE(second.create({}));
    ASSERT_TRUE(first.create({}));
    id const secondView = static_cast<id>(second.getNSView());
    id const secondWindow = static_cast<id>(second.getOSHandle());
    first.handler = [&](u32 eventId, EventData*) {
        if (eventId == kEventWindowClosed)
            platform::objc::send(secondView, platform::objc::selector("windowWillClose:"), id(nullptr));
        return false;
    };
    platform::objc::send(static_cast<id>(first.getOSHandle()), platform::objc::selector("close"));
    EXPECT_FALSE(first.hasImpl());
    EXPECT_EQ(second.count(kEventWindowClosed), 0);
    EXPECT_TRUE(second.hasImpl());
    // Outside of another close it runs.
    platform::objc::send(secondView, platform::objc::selector("windowWillClose:"), id(nullptr));
    EXPECT_EQ(second.count(kEventWindowClosed), 1);
    EXPECT_FALSE(second.hasImpl());
    platform::objc::send(secondWindow, platform::objc::selector("close"));
}

// Bit 0x100 gives level 3, or 101 together with 0x800; 0x2000 gives 1000 and wins over 0x100.
// getState saves only level 3 as window kind 4, so levels 101 and 1000 are saved as ordinary (3).
TEST_F(WindowTest, LevelStyleBitsGiveTheWindowLevelAndTheSavedWindowKind)
{
    struct Case {
        u32 style;
        long level;
        int kind;
    } const cases[] = {{0x0, 0, 3}, {0x100, 3, 4}, {0x100 | 0x800, 101, 3}, {0x100 | 0x2000, 1000, 3}, {0x2000, 1000, 3}};
    for (auto c : cases) {
        StandaloneWindow window;
        Window::CreateData data;
        data.style = c.style;
        ASSERT_TRUE(window.create(data));
        EXPECT_EQ(platform::objc::send<long>(static_cast<id>(window.getOSHandle()), platform::objc::selector("level")), c.level) << c.style;
        WindowState state;
        window.getImpl()->getState(state);
        EXPECT_EQ(state.windowKind, c.kind) << c.style;
        window.destroy();
    }
}

// A back end over a native panel, as a panel window class would make one.
struct PanelImpl : COCOA::WindowImpl {
    // Sets the native handle directly to the panel, with no view. Because m_window is set, the
    // destructor closes the panel at the end of each loop iteration.
    PanelImpl(WindowBase& window, id panel) : COCOA::WindowImpl(window) { m_window = panel; }
};

TEST_F(WindowTest, APanelIsSavedAsWindowKind5WhateverItsLevel)
{
    using platform::objc::selector;
    using platform::objc::send;
    // On a plain window, level 3 would give kind 4. The NSPanel check comes first, so both levels
    // give 5, and the 120 by 80 content rect gives the client size.
    for (long level : {0L, 3L}) {
        StandaloneWindow window;
        id panel = send<id>(send<id>(platform::objc::getClass("NSPanel"), selector("alloc")),
            selector("initWithContentRect:styleMask:backing:defer:"), platform::appkit::NSMakeRect(0, 0, 120, 80), 7UL,
            static_cast<unsigned long>(platform::appkit::NSBackingStoreBuffered), static_cast<unsigned char>(1));
        ASSERT_NE(panel, nullptr);
        send(panel, selector("setLevel:"), level);
        PanelImpl impl(window, panel);
        WindowState state;
        impl.getState(state);
        EXPECT_EQ(state.windowKind, 5) << level;
        EXPECT_EQ(state.clientWidth, 120);
        EXPECT_EQ(state.clientHeight, 80);
    }
}

// Style bit 0x1000 makes the native window non-opaque with the clear background colour and turns
// on alpha blending in the WindowBase.
TEST_F(WindowTest, ATransparentWindowHasTheClearBackgroundAndBlendsAlpha)
{
    using platform::objc::selector;
    using platform::objc::send;
    StandaloneWindow window;
    Window::CreateData data;
    data.style = 0x1000;
    ASSERT_TRUE(window.create(data));
    id native = static_cast<id>(window.getOSHandle());
    EXPECT_EQ(send<unsigned char>(native, selector("isOpaque")), 0);
    auto* colour = send<platform::appkit::NSColor*>(native, selector("backgroundColor"));
    EXPECT_EQ(colour, platform::appkit::NSColorClearColor());
    EXPECT_TRUE(window.hasAlphaBlending());
    window.destroy();
}

// The view must be layer-backed with an opaque layer, and its viewDidChangeBackingProperties
// leaves the scale factor at 1.
TEST_F(WindowTest, TheViewTurnsItsOwnFrameNoticesIntoResizesAndHasAnOpaqueLayer)
{
    using platform::objc::selector;
    using platform::objc::send;
    namespace pa = platform::appkit;
    RecordingWindow window;
    std::vector<std::uint32_t> payloads;
    window.handler = [&](u32 id, EventData* data) {
        if (id == kEventWindowResized)
            payloads.push_back(static_cast<ResizedEventData*>(data)->zero);
        return false;
    };
    Window::CreateData data = mainWindowData();
    data.style = 0; // resizable
    ASSERT_TRUE(window.create(data));
    id view = static_cast<id>(window.getImpl()->getNativeView());
    EXPECT_TRUE(send<unsigned char>(view, selector("wantsLayer")));
    ASSERT_NE(send<pa::CALayer*>(view, selector("layer")), nullptr);
    EXPECT_TRUE(send<pa::CALayer*>(view, selector("layer"))->opaque);
    EXPECT_TRUE(platform::objc::respondsTo(view, selector("viewDidChangeBackingProperties")));
    send(view, selector("viewDidChangeBackingProperties"));
    EXPECT_EQ(window.getImpl()->getBackingScaleFactor(), 1.0f);

    // Each of the view's own frame and bounds notices is a resize; another view's is not.
    id center = send<id>(platform::objc::getClass("NSNotificationCenter"), selector("defaultCenter"));
    SEL const post = selector("postNotificationName:object:userInfo:");
    auto const* none = static_cast<platform::objc::UserInfo const*>(nullptr);
    send(center, post, pa::NSViewBoundsDidChangeNotification, view, none);
    send(center, post, pa::NSViewFrameDidChangeNotification, view, none);
    // This frame notice comes from the superview, not from the view itself, so only two resize
    // payloads arrive.
    send(center, post, pa::NSViewFrameDidChangeNotification, send<id>(view, selector("superview")), none);
    EXPECT_EQ(payloads, (std::vector<std::uint32_t>{0, 0}));

    // The user resizing the window: once from setFrameSize:, once from the notice.
    window.show(true);
    turn();
    payloads.clear();
    auto* native = m_system->window("Main");
    ASSERT_NE(native, nullptr);
    pa::PixelRect client = native->client();
    // Shrinking the 627 by 335 client by 27 and 35 leaves 600 by 300. Both setFrameSize: and the
    // frame notice report it, hence two payloads.
    client.right -= 27;
    client.bottom -= 35;
    m_system->injectGeometry(*native, client);
    turn();
    EXPECT_EQ(payloads, (std::vector<std::uint32_t>{0, 0}));
    EXPECT_EQ(window.getImpl()->getSize(true), ZV::GP::Point(600, 300));
    window.destroy();
}

// With toApp false, a drag event the window leaves unhandled still reaches the application, which
// claims it, so sendEvent answers true. kEventWindowMoved stays with the window and answers false.
TEST_F(WindowTest, DragEventsOfTheMainWindowGoOnToTheApplicationOtherWindowEventsDoNot)
{
    RecordingWindow window;
    ASSERT_TRUE(window.create({}));
    m_app->handler = [](u32 eventId, EventData*) { return eventId == kEventDragLeave; };
    EventData empty;
    EXPECT_TRUE(window.getImpl()->sendEvent(kEventDragLeave, &empty, false));
    EXPECT_FALSE(window.getImpl()->sendEvent(kEventWindowMoved, &empty, false));
    EXPECT_EQ(m_app->seen, std::vector<u32>{kEventDragLeave});
}

// Without kFlagSize and kFlagPosition the client is 400 by 300 at 100, 100. Style 0 is resizable
// with full-screen behaviour 128, and since the view fills the content area, the view origin maps
// to the screen point 100, 100.
TEST_F(WindowTest, WithoutSizeAndPositionA400By300WindowAt100100)
{
    RecordingWindow window;
    ASSERT_TRUE(window.create({}));
    window.show(true);
    HeadlessWindow* n = native();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->client().left, 100);
    EXPECT_EQ(n->client().top, 100);
    EXPECT_EQ(n->client().width(), 400);
    EXPECT_EQ(n->client().height(), 300);
    EXPECT_TRUE(n->resizable());
    EXPECT_EQ(platform::objc::send<unsigned long>(static_cast<id>(window.getOSHandle()), platform::objc::selector("collectionBehavior")), 128u);
    ZV::GP::Point p{0, 0};
    window.toScreen(p);
    EXPECT_EQ(p, ZV::GP::Point(100, 100));
}

// The close button sends kEventWindowShouldClose, and the main window then asks the application
// with kEventQueryQuit. A false answer vetoes the close and keeps the window. A true answer closes
// it, drops the implementation, starts quitting and removes the native window.
TEST_F(WindowTest, TheCloseButtonAsksTheApplicationWhichMayVeto)
{
    bool allow = false;
    m_app->handler = [&](u32 id, EventData* data) {
        if (id == kEventQueryQuit) {
            static_cast<BoolEventData*>(data)->answer = allow;
            return true;
        }
        return false;
    };
    RecordingWindow window;
    ASSERT_TRUE(window.create(mainWindowData()));
    window.show(true);
    m_system->injectCloseRequest(*native("Main"));
    turn();
    EXPECT_EQ(window.count(kEventWindowShouldClose), 1);
    EXPECT_TRUE(window.hasImpl());
    EXPECT_FALSE(m_app->isQuitting());
    allow = true;
    m_system->injectCloseRequest(*native("Main"));
    turn();
    EXPECT_EQ(window.count(kEventWindowClosed), 1);
    EXPECT_FALSE(window.hasImpl());
    EXPECT_TRUE(m_app->isQuitting());
    EXPECT_EQ(native("Main"), nullptr);
    // Forwarding operations now answer the defaults.
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.getSize(true), ZV::GP::Point(0, 0));
    EXPECT_FALSE(window.releaseKeyFocus());
    EXPECT_EQ(window.getBackingScaleFactor(), 1.0f);
}

// A quit that was already posted before the main window closes is not posted again, so terminate
// runs exactly once.
TEST_F(WindowTest, ClosingTheMainWindowWhileQuittingPostsNoSecondQuit)
{
    TerminateCounter terminate;
    RecordingWindow window;
    ASSERT_TRUE(window.create(mainWindowData()));
    m_app->postQuit();
    window.destroy();
    EXPECT_EQ(window.count(kEventWindowClosed), 1);
    EXPECT_FALSE(window.hasImpl());
    turn();
    EXPECT_EQ(terminate.count(), 1);
}

// destroy() bypasses the close button, so the quit is posted without any kEventQueryQuit reaching
// the application.
TEST_F(WindowTest, ClosingTheMainWindowQuitsTheApplication)
{
    TerminateCounter terminate;
    RecordingWindow window;
    ASSERT_TRUE(window.create(mainWindowData()));
    window.destroy();
    EXPECT_TRUE(m_app->isQuitting());
    EXPECT_TRUE(m_app->seen.empty()); // posted without asking
    turn();
    EXPECT_EQ(terminate.count(), 1);
}

// Calling setAutoDelete before create makes the implementation delete the WindowBase when the
// native window goes. destroy() alone therefore deletes it, and the pointer must not be used
// afterwards.
TEST_F(WindowTest, AnAutoDeleteWindowIsDeletedWithItsNativeWindow)
{
    static int s_deleted = 0;
    struct Counted : StandaloneWindow {
        ~Counted() override { ++s_deleted; }
    };
    auto* window = new Counted;
    window->setAutoDelete(true);
    ASSERT_TRUE(window->create({}));
    window->destroy();
    EXPECT_EQ(s_deleted, 1);
    turn();
}

// With native windows refused, create answers false and leaves no implementation, no main window,
// no listed window and no event.
TEST_F(WindowTest, AFailedNativeWindowIsReportedAndNotMadeTheMainWindow)
{
    m_system->refuseWindows(true);
    RecordingWindow window;
    EXPECT_FALSE(window.create(mainWindowData()));
    m_system->refuseWindows(false);
    EXPECT_FALSE(window.hasImpl());
    EXPECT_EQ(m_app->getMainWindow(), nullptr);
    EXPECT_TRUE(Application::getWindows().empty());
    EXPECT_TRUE(window.seen.empty());
}

// Each rectangle of a region reaches invalidateRect once, in order. Uniting a region with itself
// gives the same rectangles, so none is invalidated twice. Region::init and deInit bracket all use
// of regions.
TEST_F(WindowTest, InvalidatingARegionInvalidatesEachOfItsRectangles)
{
    using ZV::GP::Rect;
    using ZV::GP::Region;
    struct RecordingImpl : COCOA::WindowImplBase {
        using WindowImplBase::WindowImplBase;
        std::vector<Rect> invalidated;
        void invalidateRect(Rect const& rect) override { invalidated.push_back(rect); }
    };
    struct Case {
        char const* name;
        std::vector<Rect> added; // each through addFast
        bool unitedWithItself;
        std::vector<Rect> expected;
    } const cases[] = {
        {"nothing", {}, false, {}},
        {"one rectangle", {{10, 20, 30, 40}}, false, {{10, 20, 30, 40}}},
        {"one rectangle united with itself", {{10, 20, 30, 40}}, true, {{10, 20, 30, 40}}},
        {"two rectangles", {{0, 0, 10, 10}, {20, 0, 30, 10}}, false, {{0, 0, 10, 10}, {20, 0, 30, 10}}},
        {"many rectangles",
         {{0, 0, 10, 10}, {20, 0, 30, 10}, {0, 20, 10, 30}, {20, 20, 30, 30}},
         true,
         {{0, 0, 10, 10}, {20, 0, 30, 10}, {0, 20, 10, 30}, {20, 20, 30, 30}}},
    };
    ASSERT_TRUE(Region::init());
    for (auto const& c : cases) {
        StandaloneWindow window;
        RecordingImpl impl(window);
        Region region;
        for (Rect const& r : c.added)
            region.addFast(r);
        Region united;
        Region::add(united, region, region);
        impl.invalidateRegion(c.unitedWithItself ? united : region);
        EXPECT_EQ(impl.invalidated, c.expected) << c.name;
    }
    Region::deInit();
}

// A key sent with toApp true reaches the application; a mouse move sent with toApp false does not.
TEST_F(WindowTest, KeysTravelOnToTheApplicationMouseEventsDoNot)
{
    RecordingWindow window;
    ASSERT_TRUE(window.create({}));
    KeyEventData key;
    EventData empty;
    window.getImpl()->sendEvent(kEventKeyDown, &key, true);
    window.getImpl()->sendEvent(kEventMouseMove, &empty, false);
    EXPECT_EQ(m_app->seen, std::vector<u32>{kEventKeyDown});
}

// Positions are measured top-down from the top of the first screen. Resizing to 300 by 200 keeps
// the top-left corner at 50, 22 because setSize keeps the top edge; moving to 10, 40 then gives
// the client rect 10, 40, 310, 240.
TEST_F(WindowTest, GeometryKeepsTheTopEdgeAndPositionsAreTopDown)
{
    RecordingWindow window;
    Window::CreateData data = mainWindowData();
    data.flags |= 0x2;
    data.rect = {50, 22, 50 + 627, 22 + 335};
    ASSERT_TRUE(window.create(data));
    auto* impl = window.getImpl();
    EXPECT_EQ(impl->getPosition(false), ZV::GP::Point(50, 22));
    impl->setSize({300, 200}, true);
    EXPECT_EQ(impl->getPosition(false), ZV::GP::Point(50, 22));
    EXPECT_EQ(impl->getSize(true), ZV::GP::Point(300, 200));
    impl->setPosition({10, 40}, false);
    ZV::GP::Rect r;
    impl->getRect(r, true);
    EXPECT_EQ(r, ZV::GP::Rect(10, 40, 310, 240));
    // Once from the view's setFrameSize:, once from its frame-change notification.
    EXPECT_EQ(window.count(kEventWindowResized), 2);
}

// The handler answers kEventWindowSizeLimits with each case's limits; in these cases flag 1
// applies the minimum and flag 2 the maximum. A 250 by 400 drag under a 300 by 200 minimum becomes
// 300 by 400, and 500 by 700 under an 800 by 600 maximum becomes 500 by 600.
TEST_F(WindowTest, SizeLimitsDuringALiveResize)
{
    RecordingWindow window;
    ASSERT_TRUE(window.create({}));
    window.show(true);
    SizeLimitsEventData limits;
    window.handler = [&](u32 id, EventData* data) {
        if (id != kEventWindowSizeLimits)
            return false;
        *static_cast<SizeLimitsEventData*>(data) = limits;
        return true;
    };
    struct Case {
        u32 flags;
        int minW, minH, maxW, maxH;
        int w, h, expectW, expectH;
    } const cases[] = {
        {1, 300, 200, 0, 0, 250, 400, 300, 400},
        {2, 0, 0, 800, 600, 900, 500, 800, 500},
        {3, 300, 200, 800, 600, 500, 700, 500, 600},
        {0, 0, 0, 0, 0, 450, 350, 450, 350},
    };
    for (auto const& c : cases) {
        limits.flags = c.flags;
        limits.minWidth = c.minW, limits.minHeight = c.minH, limits.maxWidth = c.maxW, limits.maxHeight = c.maxH;
        HeadlessWindow* n = native();
        m_system->injectGeometry(*n, {100, 100, 100 + c.w, 100 + c.h});
        turn();
        EXPECT_EQ(window.getSize(true), ZV::GP::Point(c.expectW, c.expectH)) << c.flags;
    }
}

// A saved 5000 by 4000 client exceeds the screens, so fixupWindowState answers 0 by 0 but keeps
// the position. restoreState then keeps the current 627 by 335 size, yet still moves the window to
// 30, 40 and shows it because showState is 1.
TEST_F(WindowTest, SavedStatesLargerThanTheScreensDoNotCollapseTheWindow)
{
    RecordingWindow window;
    ASSERT_TRUE(window.create(mainWindowData()));
    auto* impl = window.getImpl();
    WindowState state;
    impl->getState(state);
    EXPECT_EQ(state.clientWidth, 627);
    EXPECT_EQ(state.windowKind, 3);
    WindowState huge = state;
    huge.clientWidth = 5000;
    huge.clientHeight = 4000;
    huge.showState = 1;
    huge.left = 30;
    huge.top = 40;
    WindowState const fixed = WindowBase::fixupWindowState(huge);
    EXPECT_EQ(fixed.clientWidth, 0);
    EXPECT_EQ(fixed.clientHeight, 0);
    EXPECT_EQ(fixed.left, 30);
    EXPECT_EQ(WindowBase::fixupWindowState(state).clientWidth, 627);
    impl->restoreState(huge);
    EXPECT_EQ(impl->getSize(true), ZV::GP::Point(627, 335));
    EXPECT_EQ(impl->getPosition(false), ZV::GP::Point(30, 40));
    EXPECT_TRUE(window.isVisible());
}

// postMouseDelta queues a movement of 5, 7. Starting relative mode must hide the pointer and
// consume that movement, so the next read of the delta gives 0, 0.
TEST_F(WindowTest, RelativeMouseMovesHideThePointerAndDiscardEarlierMovement)
{
    RecordingWindow window;
    ASSERT_TRUE(window.create({}));
    platform::coregraphics::postMouseDelta(5, 7);
    window.startRelativeMouseMove();
    EXPECT_TRUE(m_system->cursorHidden());
    std::int32_t dx = -1, dy = -1;
    platform::coregraphics::CGGetLastMouseDelta(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    window.stopRelativeMouseMove();
    EXPECT_FALSE(m_system->cursorHidden());
}

// The paint handler copies a 627 by 335 picture through the event's device context. The corners
// keep the fill colour, and the 5 by 5 red square placed at 10, 20 covers the pixel at 12, 22.
// invalidate() causes exactly one more paint.
TEST_F(WindowTest, PaintingPutsThePictureOnTheScreen)
{
    RecordingWindow window;
    ASSERT_TRUE(window.create(mainWindowData()));
    Picture picture;
    ASSERT_TRUE(picture.setSize(627, 335, true));
    picture.clear(0xFF336699);
    picture.fillArea(10, 20, 5, 5, 0xFFFF0000);
    int paints = 0;
    window.handler = [&](u32 id, EventData* data) {
        if (id != kEventWindowPaint)
            return false;
        ++paints;
        static_cast<PaintEventData*>(data)->dc->updateFromPicture(picture, false);
        return true;
    };
    window.show(true);
    turn();
    EXPECT_EQ(paints, 1);
    auto const& screen = native("Main")->screen();
    EXPECT_EQ(screen.pixel(0, 0), 0xFF336699u);
    EXPECT_EQ(screen.pixel(12, 22), 0xFFFF0000u);
    EXPECT_EQ(screen.pixel(626, 334), 0xFF336699u);
    window.invalidate();
    turn();
    EXPECT_EQ(paints, 2);
}

} // namespace
}  // namespace ZV::UIA
