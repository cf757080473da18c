/*
 * Drives a fresh ZVCocoaAppDelegate against UITest's test application. The tests post the
 * platform's Apple events, open-file requests and window events, then read what reaches the
 * application's handler. SetUp sends willFinishLaunching so that module startup runs, the URL
 * handler is installed and the delegate counts as launched. TearDown takes the delegate off the
 * shared application before releasing it.
 */
#include "ui/app/UITestSupport_test.h"
#include "platform/appkit/event/NSEvent.h"
#include "ui/cli/CommandLineArguments.h"

namespace ZV::UIA {
namespace {

using platform::objc::selector;
using platform::objc::send;

using testing::testModule;
using testing::UITest;

// The same class and id the delegate registers its URL handler for.
constexpr std::uint32_t kGetURL = 0x4755524C;

class AppDelegateTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        m_delegate = send<id>(send<id>(platform::objc::getClass("ZVCocoaAppDelegate"), selector("alloc")), selector("init"));
        send(m_delegate, selector("applicationWillFinishLaunching:"), id(nullptr));
    }
    void TearDown() override
    {
        send(platform::appkit::NSApp(), selector("setDelegate:"), id(nullptr));
        send(m_delegate, selector("release"));
        UITest::TearDown();
    }
    // Returns NSTerminateNow or NSTerminateCancel as an integer.
    unsigned long shouldTerminate() { return send<unsigned long>(m_delegate, selector("applicationShouldTerminate:"), id(nullptr)); }
    id m_delegate = nullptr;
};

TEST_F(AppDelegateTest, GetURLEventsBecomeOpenURLUnlessEmpty)
{
    std::string received;
    // The handler answers only the URL event and records its text.
    m_app->handler = [&](u32 id, EventData* data) {
        if (id == kEventOpenURL)
            received = static_cast<TextEventData*>(data)->text;
        return id == kEventOpenURL;
    };
    // The empty URL is delivered, yet nothing reaches the application, so seen stays empty.
    EXPECT_TRUE(platform::appkit::postAppleEvent({kGetURL, kGetURL, ""}));
    EXPECT_TRUE(m_app->seen.empty());
    EXPECT_TRUE(platform::appkit::postAppleEvent({kGetURL, kGetURL, "https://example.com/a"}));
    EXPECT_EQ(received, "https://example.com/a");
}

TEST_F(AppDelegateTest, TerminationFollowsTheQuitQuestion)
{
    bool allow = false;
    m_app->handler = [&](u32 id, EventData* data) {
        // The quit command asks this question, and allow decides whether termination proceeds.
        if (id == kEventQueryQuit)
            static_cast<BoolEventData*>(data)->answer = allow;
        return id == kEventQueryQuit;
    };
    EXPECT_EQ(shouldTerminate(), platform::appkit::NSTerminateCancel);
    EXPECT_FALSE(m_app->isQuitting());
    allow = true;
    EXPECT_EQ(shouldTerminate(), platform::appkit::NSTerminateNow);
    EXPECT_TRUE(m_app->isQuitting());
    // The application is already quitting, so the delegate answers at once without asking.
    EXPECT_EQ(shouldTerminate(), platform::appkit::NSTerminateNow);
}

TEST_F(AppDelegateTest, OpenFileRequestsGoToTheApplicationOrAreKeptUntilItExists)
{
    std::string path;
    m_app->handler = [&](u32 id, EventData* data) {
        if (id == kEventOpenFile)
            path = *static_cast<OpenFileEventData*>(data)->path;
        return id == kEventOpenFile;
    };
    EXPECT_TRUE(platform::appkit::requestOpenFile("/tmp/a file.zip"));
    EXPECT_EQ(path, "/tmp/a file.zip");
    // An empty path is refused.
    EXPECT_FALSE(platform::appkit::requestOpenFile(""));
    // With no application left, the delegate stores the path as the command-line file.
    testModule().destroyApplication();
    EXPECT_TRUE(platform::appkit::requestOpenFile("/tmp/early.zip"));
    EXPECT_EQ(CLI::s_strOpenFileName, "/tmp/early.zip");
}

// A key event as the window system would hand it to the application.
int s_windowEvents = 0;
// Counts the events that reach the test window's sendEvent.
void windowSendEvent(id, SEL, platform::appkit::NSEvent*) { ++s_windowEvents; }

TEST_F(AppDelegateTest, CommandKeyReleasesGoStraightToTheKeyWindow)
{
    // Created once per process, because class names must be unique and a second allocation under
    // the same name would fail.
    static Class const windowClass = [] {
        Class c = objc_allocateClassPair(platform::objc::getClass("NSWindow"), "AppDelegateTestWindow", 0);
        platform::objc::addMethod(c, selector("sendEvent:"), &windowSendEvent);
        objc_registerClassPair(c);
        return c;
    }();
    id window = send<id>(send<id>(windowClass, selector("alloc")), selector("initWithContentRect:styleMask:backing:defer:"),
        platform::appkit::NSMakeRect(0, 0, 100, 100), platform::appkit::NSUInteger(15), platform::appkit::NSUInteger(2), static_cast<unsigned char>(1));
    send(window, selector("makeKeyAndOrderFront:"), id(nullptr));
    // A Command-key release that belongs to no window.
    platform::appkit::NSEvent event;
    event.type = platform::appkit::NSEventTypeKeyUp;
    event.modifierFlags = platform::appkit::NSEventModifierFlagCommand;
    s_windowEvents = 0;
    // A Command-key release is sent straight to the key window, so its sendEvent counts exactly
    // one.
    send(platform::appkit::NSApp(), selector("sendEvent:"), &event);
    EXPECT_EQ(s_windowEvents, 1);
    send(window, selector("close"));
}

} // namespace
}  // namespace ZV::UIA
