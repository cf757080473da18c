/*
 * Runs the main run loop under the VirtualTimeTest fixture. It checks that delayed blocks run in
 * time order, that cancelled blocks are skipped, and that a function posted from another thread
 * runs on the main thread.
 */
#include "platform/dispatch/Dispatch.h"

#include "platform/foundation/runloop/test/VirtualTimeTest.h"

#include <gtest/gtest.h>

#include <thread>

using namespace platform::dispatch;
using platform::foundation::RunLoop;
using namespace std::chrono_literals;

namespace {

class DispatchTest : public platform::foundation::testing::VirtualTimeTest {
};

TEST_F(DispatchTest, AfterRunsOnceItsTimeHasComeAndCancelledBlocksNever)
{
    std::vector<int> ran;
    auto start = platform::darwin::now();
    auto a = dispatch_block_create(DISPATCH_BLOCK_DETACHED, [&] { ran.push_back(1); });
    auto b = dispatch_block_create(DISPATCH_BLOCK_DETACHED, [&] { ran.push_back(2); });
    // b is due at 20 ms but is cancelled at once, a runs at 30 ms, and the block due at 50 ms
    // stops the loop. So only 1 is recorded, and at least 50 ms have passed.
    dispatch_after(dispatch_walltime(nullptr, 30'000'000), dispatch_get_main_queue(), a);
    dispatch_after(dispatch_walltime(nullptr, 20'000'000), dispatch_get_main_queue(), b);
    dispatch_block_cancel(b);
    dispatch_after(dispatch_walltime(nullptr, 50'000'000), dispatch_get_main_queue(),
        dispatch_block_create(0, [] { RunLoop::main().stop(); }));
    RunLoop::main().run();
    EXPECT_EQ(ran, std::vector<int>{1});
    EXPECT_GE(platform::darwin::now() - start, 50ms);
}

TEST_F(DispatchTest, AsyncFromAnotherThreadRunsOnTheMainThread)
{
    bool onMain = false;
    std::thread t([&] {
        // The posted function both records its thread and stops the loop, so run returns only
        // after it has run. The thread is joined afterwards.
        dispatch_async(dispatch_get_main_queue(), [&] {
            onMain = platform::foundation::isMainThread();
            RunLoop::main().stop();
        });
    });
    RunLoop::main().run();
    t.join();
    EXPECT_TRUE(onMain);
}

} // namespace
