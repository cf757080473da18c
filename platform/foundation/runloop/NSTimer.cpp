#include "platform/foundation/runloop/NSTimer.h"

#include "platform/foundation/runloop/RunLoop.h"

#include <chrono>

namespace platform::foundation {

using objc::selector;
using objc::send;

namespace {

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

TimerState* state(id timer)
{
    Ivar var = class_getInstanceVariable(object_getClass(timer), "_impl");
    return var ? static_cast<TimerState*>(static_cast<void*>(object_getIvar(timer, var))) : nullptr;
}

Class s_timerClass = Nil;

Duration seconds(double s) { return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s > 0 ? s : 0)); }

void schedule(id timer);

void finish(id timer)
{
    TimerState* s = state(timer);
    if (!s->valid)
        return;
    s->valid = false;
    if (s->scheduled)
        s->scheduled->invalidate();
    s->scheduled.reset();
    id target = s->target;
    s->target = nil;
    bool const owned = s->inLoop;
    s->inLoop = false;
    send(target, selector("release"));
    if (owned)
        send(timer, selector("release"));
}

void fire(id timer)
{
    TimerState* s = state(timer);
    send(timer, selector("retain")); // alive through the call even if it invalidates itself
    send(s->target, s->action, timer);
    if (s->valid) {
        if (s->repeats)
            schedule(timer);
        else
            finish(timer);
    }
    send(timer, selector("release"));
}

void schedule(id timer)
{
    TimerState* s = state(timer);
    s->scheduled = std::make_shared<RunLoopTimer>(platform::darwin::now() + seconds(s->interval), [timer] { fire(timer); });
    RunLoop::main().addTimer(s->scheduled, s->mode);
}

id timerWith(id cls, SEL, double interval, id target, SEL action, id, signed char repeats)
{
    id timer = send<id>(send<id>(cls, selector("alloc")), selector("init"));
    auto* s = new TimerState;
    s->interval = interval;
    s->target = send<id>(target, selector("retain"));
    s->action = action;
    s->repeats = repeats != 0;
    object_setIvar(timer, class_getInstanceVariable(object_getClass(timer), "_impl"), static_cast<id>(static_cast<void*>(s)));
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
        send(s->target, selector("release"));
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
    if (!s || !s->valid || s->inLoop)
        return;
    s->inLoop = true;
    s->mode = mode;
    schedule(timer);
}

} // namespace platform::foundation
