/*
 * Tests the deferred-call part of the application on the virtual clock: handles numbered from
 * zero, cancelled and destroyed calls that never run, and calls posted from other threads that run
 * on the main thread.
 */
#include "ui/app/ImplApplication.h"

#include "platform/foundation/runloop/test/VirtualTimeTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ZV::UIA {
namespace {

using platform::foundation::RunLoop;
using namespace std::chrono_literals;

class DeferredCallsTest : public platform::foundation::testing::VirtualTimeTest {
protected:
    Application* m_app = nullptr; // the implementation never touches its owner here
};

TEST_F(DeferredCallsTest, HandlesCountFromZeroAndCancelledCallsNeverRun)
{
    DETAIL::ImplApplication impl(m_app);
    std::vector<int> ran;
    // The first handle is 0 and the next is 1, so handles come from a counter that starts at zero.
    EXPECT_EQ(impl.executeAfter(50ms, [&] { ran.push_back(0); }), 0u);
    TimerHandle const second = impl.executeAfter(20ms, [&] { ran.push_back(1); });
    EXPECT_EQ(second, 1u);
    // The 20 ms call is cancelled before the clock reaches it, so only the 50 ms call adds to ran.
    impl.cancelTimer(second);
    runFor(100ms);
    EXPECT_EQ(ran, std::vector<int>{0});
    impl.cancelTimer(0); // has run: nothing happens
    impl.cancelTimer(77); // never existed
}

TEST_F(DeferredCallsTest, DestroyingTheApplicationPartCancelsPendingCalls)
{
    bool ran = false;
    {
        DETAIL::ImplApplication impl(m_app);
        // The implementation is destroyed at the closing brace, before runFor advances time, so
        // its pending call is dropped.
        impl.executeAfter(10ms, [&] { ran = true; });
    }
    runFor(50ms);
    EXPECT_FALSE(ran);
}

TEST_F(DeferredCallsTest, CallsFromOtherThreadsRunOnTheMainThread)
{
    DETAIL::ImplApplication impl(m_app);
    std::atomic<int> onMain{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                // Four threads each post 25 immediate and 25 delayed calls, 200 in all; each adds
                // 1 on the main thread and 1000 elsewhere, so any call off the main thread makes
                // the total at least 1199.
                impl.executeOnMainThread([&] { onMain += platform::foundation::isMainThread() ? 1 : 1000; });
                impl.executeAfter(1ms, [&] { onMain += platform::foundation::isMainThread() ? 1 : 1000; });
            }
        });
    for (auto& t : threads)
        t.join();
    // 20 ms of virtual time is enough for the posted calls and the 1 ms timers to run.
    runFor(20ms);
    EXPECT_EQ(onMain.load(), 200);
}

} // namespace
}  // namespace ZV::UIA
