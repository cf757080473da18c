/*
 * Checks NSTimer's firing on the main run loop under a virtual clock: a one-shot timer fires once,
 * and a repeating one keeps firing, and stays valid after the loop stops, until it is invalidated.
 */
#include "platform/foundation/runloop/NSTimer.h"

#include "platform/darwin/VirtualClock.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <gtest/gtest.h>

using namespace platform::foundation;
using platform::objc::selector;
using platform::objc::send;

namespace {

int s_fired = 0;
// Counts the calls and keeps the last timer passed in; the third call overall stops the main loop.
id s_lastTimer = nil;
void onTimer(id, SEL, id timer)
{
    ++s_fired;
    s_lastTimer = timer;
    if (s_fired == 3)
        RunLoop::main().stop();
}

Class targetClass()
{
    // The target class is registered once per process, on first use.
    static Class const c = [] {
        Class cls = objc_allocateClassPair(platform::objc::getClass("NSObject"), "NSTimerTestTarget", 0);
        platform::objc::addMethod(cls, selector("onTimer:"), &onTimer);
        objc_registerClassPair(cls);
        return cls;
    }();
    return c;
}

TEST(NSTimer, OneShotTimersCallTheTargetOnceAndRepeatingOnesUntilInvalidated)
{
    platform::darwin::VirtualClock clock;
    platform::darwin::ScopedClock scoped(clock);
    RunLoop::main().reset();
    s_fired = 0;
    id target = send<id>(send<id>(targetClass(), selector("alloc")), selector("init"));
    id once = send<id>(NSTimerClass(), selector("timerWithTimeInterval:target:selector:userInfo:repeats:"), 0.04, target,
        selector("onTimer:"), id(nil), static_cast<signed char>(0));
    NSRunLoopAddTimer(once, kCFRunLoopCommonModes);
    // The one-shot timer, registered for the common modes, also runs in the default mode and fires
    // at 40 ms of the 100 ms run.
    RunLoop::main().runMode(kCFRunLoopDefaultMode, platform::darwin::now() + std::chrono::milliseconds(100), false);
    EXPECT_EQ(s_fired, 1);
    EXPECT_EQ(s_lastTimer, once);

    id repeating = send<id>(NSTimerClass(), selector("timerWithTimeInterval:target:selector:userInfo:repeats:"), 0.04, target,
        selector("onTimer:"), id(nil), static_cast<signed char>(1));
    NSRunLoopAddTimer(repeating, kCFRunLoopDefaultMode);
    auto const start = platform::darwin::now();
    RunLoop::main().run();
    EXPECT_EQ(s_fired, 3);
    // The repeating timer fires at 40 ms and 80 ms, bringing the count to 2 and then 3; the
    // virtual clock makes the elapsed time exact.
    EXPECT_EQ(platform::darwin::now() - start, std::chrono::milliseconds(80));
    EXPECT_TRUE(send<signed char>(repeating, selector("isValid")));
    send(repeating, selector("invalidate"));
    send(target, selector("release"));
}

} // namespace
