// NSObject's deferred and cross-thread performing.
#include "platform/appkit/core/Internal.h"

#include "platform/foundation/runloop/RunLoop.h"

#include <condition_variable>
#include <mutex>

namespace platform::appkit::detail {

using foundation::RunLoop;
using objc::selector;
using objc::send;

namespace {

id performWithObject(id self, SEL, SEL sel, id object) { return send<id>(self, sel, object); }

BOOL respondsToSelector(id self, SEL, SEL sel) { return objc::respondsTo(self, sel) ? YES : NO; }

void performAfterDelay(id self, SEL, SEL sel, id object, double delay)
{
    // Target and argument stay alive until the call has run, as in Cocoa.
    send(self, selector("retain"));
    send(object, selector("retain"));
    auto when = platform::darwin::now() + std::chrono::duration_cast<platform::darwin::Duration>(std::chrono::duration<double>(delay > 0 ? delay : 0));
    RunLoop::main().addTimer(std::make_shared<foundation::RunLoopTimer>(when, [self, sel, object] {
        send<id>(self, sel, object);
        send(object, selector("release"));
        send(self, selector("release"));
    }), foundation::kCFRunLoopDefaultMode);
}

void performOnMainThread(id self, SEL, SEL sel, id object, BOOL wait)
{
    if (wait && foundation::isMainThread()) {
        send<id>(self, sel, object);
        return;
    }
    if (!wait) {
        send(self, selector("retain"));
        send(object, selector("retain"));
        RunLoop::main().perform([self, sel, object] {
            send<id>(self, sel, object);
            send(object, selector("release"));
            send(self, selector("release"));
        });
        return;
    }
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    RunLoop::main().perform([&] {
        send<id>(self, sel, object);
        std::lock_guard lock(mutex);
        finished = true;
        done.notify_all();
    });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished; });
}

} // namespace

void registerObjectMethods()
{
    Class cls = classNamed("NSObject");
    class_addMethod(cls, selector("performSelector:withObject:"), objc::imp(&performWithObject), "@@::@");
    class_addMethod(cls, selector("respondsToSelector:"), objc::imp(&respondsToSelector), "c@::");
    class_addMethod(cls, selector("performSelector:withObject:afterDelay:"), objc::imp(&performAfterDelay), "v@::@d");
    class_addMethod(cls, selector("performSelectorOnMainThread:withObject:waitUntilDone:"), objc::imp(&performOnMainThread), "v@::@c");
}

} // namespace platform::appkit::detail
