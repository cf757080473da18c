/*
 * Gives the NSTimer class its behaviour by adding C functions as its methods; each timer's state
 * is a TimerState reached through the _impl instance variable. NSTimerClass must run first, since
 * it looks up that variable. A timer does nothing until NSRunLoopAddTimer schedules it on the main
 * run loop. Each firing calls the target's action, then reschedules a repeating timer or finishes
 * a one-shot one.
 */
#include "platform/foundation/runloop/NSTimer.h"

#include "platform/foundation/runloop/RunLoop.h"

#include <chrono>

namespace platform::foundation {

using objc::selector;
using objc::send;

namespace {

// Created in timerWith and deleted in timerDealloc.
struct TimerState {
    double interval = 0;
    id target = nil; // retained while valid
    SEL action = nullptr;
    bool repeats = false;
    bool valid = true;
    bool inLoop = false; // the run loop holds the timer's reference
    std::string mode;
    std::shared_ptr<RunLoopTimer> scheduled;
};

Class s_timerClass = Nil;
// The master tick makes and fires a timer every 40 ms: the state's instance variable and the
// selectors are looked up once, not by name on every call.
Ivar s_implVar = nullptr;

// Null until NSTimerClass has looked up the variable.
TimerState* state(id timer)
{
    return s_implVar ? static_cast<TimerState*>(static_cast<void*>(object_getIvar(timer, s_implVar))) : nullptr;
}

SEL retainSelector()
{
    static SEL const s_sel = selector("retain");
    return s_sel;
}

SEL releaseSelector()
{
    static SEL const s_sel = selector("release");
    return s_sel;
}

// Negative intervals are clamped to zero, so such a timer is due at once.
Duration seconds(double s) { return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s > 0 ? s : 0)); }

void schedule(id timer);

void finish(id timer)
{
    TimerState* s = state(timer);
    // valid stops a second finish, so the target and the loop's owner are released once, however
    // often invalidate is called, even from inside the action.
    if (!s->valid)
        return;
    s->valid = false;
    // Invalidating the scheduled entry keeps the run loop from firing it later.
    if (s->scheduled)
        s->scheduled->invalidate();
    s->scheduled.reset();
    // target is cleared before the releases because releasing the timer's last owner can run
    // timerDealloc, which sends release to whatever target is still stored.
    id target = s->target;
    s->target = nil;
    bool const owned = s->inLoop;
    s->inLoop = false;
    send(target, releaseSelector());
    if (owned)
        send(timer, releaseSelector());
}

void fire(id timer)
{
    TimerState* s = state(timer);
    send(timer, retainSelector()); // alive through the call even if it invalidates itself
    send(s->target, s->action, timer);
    // An action that invalidated its timer has already finished it, so nothing is rescheduled.
    if (s->valid) {
        if (s->repeats)
            schedule(timer);
        else
            finish(timer);
    }
    send(timer, releaseSelector());
}

void schedule(id timer)
{
    TimerState* s = state(timer);
    // The next firing is counted from now, after the action ran: with a 0.04 s interval and an
    // action of 5 ms, it comes about 45 ms after the previous firing began.
    s->scheduled = std::make_shared<RunLoopTimer>(platform::darwin::now() + seconds(s->interval), [timer] { fire(timer); });
    RunLoop::main().addTimer(s->scheduled, s->mode);
}

id timerWith(id cls, SEL, double interval, id target, SEL action, id, signed char repeats)
{
    static SEL const s_alloc = selector("alloc");
    static SEL const s_init = selector("init");
    id timer = send<id>(send<id>(cls, s_alloc), s_init);
    auto* s = new TimerState;
    s->interval = interval;
    // The target is retained here and released by finish or by dealloc.
    s->target = send<id>(target, retainSelector());
    s->action = action;
    s->repeats = repeats != 0;
    object_setIvar(timer, s_implVar, static_cast<id>(static_cast<void*>(s)));
    return timer;
}

void invalidate(id self, SEL) { finish(self); }
signed char isValid(id self, SEL) { return state(self)->valid ? 1 : 0; }
double timeInterval(id self, SEL) { return state(self)->interval; }

void timerDealloc(id self, SEL cmd)
{
    if (TimerState* s = state(self)) {
        if (s->scheduled)
            s->scheduled->invalidate();
        send(s->target, releaseSelector());
        delete s;
    }
    objc::sendSuper(s_timerClass, self, cmd);
}

} // namespace

Class NSTimerClass()
{
    static Class const s_class = [] {
        Class c = objc::getClass("NSTimer");
        s_timerClass = c;
        s_implVar = class_getInstanceVariable(c, "_impl");
        // The factory goes on the metaclass so that it is a class method; the others are instance
        // methods.
        objc::addMethod(object_getClass(reinterpret_cast<id>(c)), selector("timerWithTimeInterval:target:selector:userInfo:repeats:"), &timerWith);
        objc::addMethod(c, selector("invalidate"), &invalidate);
        objc::addMethod(c, selector("isValid"), &isValid);
        objc::addMethod(c, selector("timeInterval"), &timeInterval);
        objc::addMethod(c, selector("dealloc"), &timerDealloc);
        return c;
    }();
    return s_class;
}

void NSRunLoopAddTimer(id timer, char const* mode)
{
    TimerState* s = timer ? state(timer) : nullptr;
    // Null, invalid or already scheduled timers are ignored, so a second add neither schedules
    // twice nor changes the mode.
    if (!s || !s->valid || s->inLoop)
        return;
    s->inLoop = true;
    s->mode = mode;
    schedule(timer);
}

} // namespace platform::foundation
