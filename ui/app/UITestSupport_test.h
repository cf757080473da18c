#pragma once
// Test support shared by the UI tests: one app module for the whole test program (the first
// module constructed stays the current one), an application whose handlers tests choose, and a
// fixture on the headless window system and the virtual clock.

#include "platform/appkit/core/AppKit.h"
#include "platform/appkit/headless/HeadlessWindowSystem.h"
#include "platform/foundation/runloop/test/VirtualTimeTest.h"
#include "ui/app/AppModule.h"
#include "ui/app/Application.h"
#include "ui/app/Lib.h"
#include "ui/window/WindowBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace ZV::UIA::testing {

class TestApplication : public Application {
public:
    std::function<bool(u32, EventData*)> handler;
    std::vector<u32> seen;
    bool onEvent(u32 id, EventData* data) override
    {
        seen.push_back(id);
        if (handler && handler(id, data))
            return true;
        return Application::onEvent(id, data);
    }
};

class TestModule : public AppModule {
public:
    // What init does; by default nothing but success.
    std::function<bool(TestModule&)> onInit;
    bool init() override { return onInit ? onInit(*this) : true; }
    void deInit(bool) override { destroyApplication(); }
};

inline TestModule& testModule()
{
    static TestModule s_module;
    return s_module;
}

// Stands in for the application delegate and counts the terminate: requests that reach it,
// refusing each, so that a test sees how often the application asked to end.
class TerminateCounter {
public:
    TerminateCounter()
    {
        static Class const s_class = [] {
            Class c = objc_allocateClassPair(platform::objc::getClass("NSObject"), "UITestTerminateCounter", 0);
            platform::objc::addMethod(c, platform::objc::selector("applicationShouldTerminate:"), &shouldTerminate);
            objc_registerClassPair(c);
            return c;
        }();
        s_count = 0;
        m_object = platform::objc::send<id>(platform::objc::send<id>(s_class, platform::objc::selector("alloc")), platform::objc::selector("init"));
        platform::objc::send(platform::appkit::NSApp(), platform::objc::selector("setDelegate:"), m_object);
    }
    ~TerminateCounter()
    {
        platform::objc::send(platform::appkit::NSApp(), platform::objc::selector("setDelegate:"), id(nullptr));
        platform::objc::send(m_object, platform::objc::selector("release"));
    }
    TerminateCounter(TerminateCounter const&) = delete;
    TerminateCounter& operator=(TerminateCounter const&) = delete;
    int count() const { return s_count; }

private:
    static platform::appkit::NSUInteger shouldTerminate(id, SEL, id)
    {
        ++s_count;
        return platform::appkit::NSTerminateCancel;
    }
    static inline int s_count = 0;
    id m_object = nullptr;
};

class UITest : public platform::foundation::testing::VirtualTimeTest {
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        testModule(); // constructed first: the current module
        ASSERT_TRUE(platform::appkit::selectWindowSystem("headless"));
        m_system = platform::appkit::headless::HeadlessWindowSystem::current();
        platform::appkit::ensureAppKit();
        // The program's own application class, as main makes it.
        platform::objc::send<id>(platform::objc::getClass("ZVCocoaStandaloneApplication"), platform::objc::selector("sharedApplication"));
        ASSERT_TRUE(Lib::init());
        m_app = new TestApplication;
        ASSERT_TRUE(testModule().attachApplication(m_app));
    }
    void TearDown() override
    {
        Application::destroyAllWindows();
        turn();
        testModule().destroyApplication();
        Lib::deInit();
        VirtualTimeTest::TearDown();
    }

    platform::appkit::headless::HeadlessWindowSystem* m_system = nullptr;
    TestApplication* m_app = nullptr; // owned by the module
};

} // namespace ZV::UIA::testing
