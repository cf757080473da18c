// The master tick on macOS: a one-shot NSTimer in the common modes (so that it keeps ticking in
// modal loops), re-armed by the run-time class ComZavelCocoaNSTimerCallback on every tick.
#include "ui/timer/EventTimerManager.h"

#include "gp/objc/ClassFactory.h"
#include "platform/foundation/runloop/NSTimer.h"
#include "platform/foundation/runloop/RunLoop.h"

namespace ZV::UIA {

namespace {

using platform::objc::selector;
using platform::objc::send;
using namespace ZV::GP::OBJC;

objc_class* s_callbackClass = nullptr;

// Looked up once (the compiler's @selector): the timer is re-armed on every tick.
SEL invalidateSelector()
{
    static SEL const s_sel = selector("invalidate");
    return s_sel;
}

id scheduleTimer(id self, float interval)
{
    static SEL const s_timerWith = selector("timerWithTimeInterval:target:selector:userInfo:repeats:");
    static SEL const s_onTimer = selector("onTimer:");
    id timer = send<id>(platform::foundation::NSTimerClass(), s_timerWith, static_cast<double>(interval), self, s_onTimer, id(nullptr),
        static_cast<signed char>(0));
    platform::foundation::NSRunLoopAddTimer(timer, platform::foundation::kCFRunLoopCommonModes);
    return timer;
}

id initWithBridge(id self, SEL, void* bridge, std::chrono::milliseconds const* period)
{
    setIvarPtr(self, "bridge", static_cast<id>(bridge));
    setIvarFloat(self, "interval", static_cast<float>(period->count()) / 1000.0f);
    setIvarPtr(self, "timer", scheduleTimer(self, getIvarFloat(self, "interval")));
    return self;
}

void detach(id self, SEL)
{
    send(getIvarPtr(self, "timer"), invalidateSelector());
    setIvarPtr(self, "timer", nullptr);
    setIvarPtr(self, "bridge", nullptr);
}

void onTimer(id self, SEL, id)
{
    auto* bridge = reinterpret_cast<AbstractEventTimerManagerOsBridge*>(getIvarPtr(self, "bridge"));
    if (!bridge)
        return;
    // The next tick is armed before the subscribers run: it is due one period after this tick
    // began, and the run loop delivers it when the main thread is free again.
    send(getIvarPtr(self, "timer"), invalidateSelector());
    setIvarPtr(self, "timer", scheduleTimer(self, getIvarFloat(self, "interval")));
    bridge->notifySubscribers();
}

struct Factory {
    ClassFactory factory{s_callbackClass};
    Factory()
    {
        if (!factory.generateUniqueClass("ComZavelCocoaNSTimerCallback", "NSObject"))
            return;
        factory.addMemberVar("bridge", sizeof(void*), 3, "^v");
        factory.addMemberVar("timer", sizeof(void*), 3, "^v");
        factory.addMemberVar("interval", sizeof(float), 2, "f");
        factory.addMethod(selector("initWithEventTimerManagerMacosBridge:"), &initWithBridge);
        factory.addMethod(selector("detach"), &detach);
        factory.addMethod(selector("onTimer:"), &onTimer);
        factory.doRegister();
    }
};
Factory s_factory;

} // namespace

EventTimerManagerMacosBridge::~EventTimerManagerMacosBridge() { deinstall(); }

void EventTimerManagerMacosBridge::install(std::chrono::milliseconds period)
{
    if (m_callback || !s_callbackClass)
        return;
    id object = send<id>(reinterpret_cast<Class>(s_callbackClass), selector("alloc"));
    m_callback = send<id>(object, selector("initWithEventTimerManagerMacosBridge:"), static_cast<void*>(static_cast<AbstractEventTimerManagerOsBridge*>(this)), &period);
}

void EventTimerManagerMacosBridge::deinstall()
{
    if (!m_callback)
        return;
    send(m_callback, selector("detach"));
    send(m_callback, selector("release"));
    m_callback = nullptr;
}

} // namespace ZV::UIA
