// NSObject's deferred and cross-thread performing.
#include "platform/appkit/core/Internal.h"

#include "platform/foundation/runloop/RunLoop.h"

#include <condition_variable>
#include <mutex>
#include <string_view>

namespace platform::appkit::detail {

using foundation::RunLoop;
using objc::selector;
using objc::send;

namespace {

// Runs a performed method as Cocoa does: with the object as its one argument, or without it when
// the method takes none; gives the method's result when that is an object, else nil (a void
// method called as if it returned an object would hand back whatever its register held).
id perform(id self, SEL sel, id object)
{
    Method method = self != nil ? class_getInstanceMethod(object_getClass(self), sel) : nullptr;
    char const* types = method != nullptr ? method_getTypeEncoding(method) : nullptr;
    if (types == nullptr)
        return send<id>(self, sel, object); // nil, or a message the run time reports
    bool const takesNoArgument = std::string_view(types + 1) == "@:";
    if (types[0] == '@')
        return takesNoArgument ? send<id>(self, sel) : send<id>(self, sel, object);
    if (takesNoArgument)
        send(self, sel);
    else
        send(self, sel, object);
    return nil;
}

id performWithObject(id self, SEL, SEL sel, id object) { return perform(self, sel, object); }

BOOL respondsToSelector(id self, SEL, SEL sel) { return objc::respondsTo(self, sel) ? YES : NO; }

void performAfterDelay(id self, SEL, SEL sel, id object, double delay)
{
    // Target and argument stay alive until the call has run, as in Cocoa.
    send(self, selector("retain"));
    send(object, selector("retain"));
    auto when = platform::darwin::now() + std::chrono::duration_cast<platform::darwin::Duration>(std::chrono::duration<double>(delay > 0 ? delay : 0));
    RunLoop::main().addTimer(std::make_shared<foundation::RunLoopTimer>(when, [self, sel, object] {
        perform(self, sel, object);
        send(object, selector("release"));
        send(self, selector("release"));
    }), foundation::kCFRunLoopDefaultMode);
}

void performOnMainThread(id self, SEL, SEL sel, id object, BOOL wait)
{
    if (wait && foundation::isMainThread()) {
        perform(self, sel, object);
        return;
    }
    if (!wait) {
        send(self, selector("retain"));
        send(object, selector("retain"));
        RunLoop::main().perform([self, sel, object] {
            perform(self, sel, object);
            send(object, selector("release"));
            send(self, selector("release"));
        });
        return;
    }
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    RunLoop::main().perform([&] {
        perform(self, sel, object);
        std::lock_guard lock(mutex);
        finished = true;
        done.notify_all();
    });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished; });
}

BOOL isKindOfClass(id self, SEL, Class wanted)
{
    for (Class c = self ? object_getClass(self) : Nil; c; c = class_getSuperclass(c))
        if (c == wanted)
            return YES;
    return NO;
}

} // namespace

void registerObjectMethods()
{
    Class cls = classNamed("NSObject");
    objc::addMethod(cls, selector("isKindOfClass:"), &isKindOfClass);
    objc::addMethod(cls, selector("performSelector:withObject:"), &performWithObject);
    objc::addMethod(cls, selector("respondsToSelector:"), &respondsToSelector);
    objc::addMethod(cls, selector("performSelector:withObject:afterDelay:"), &performAfterDelay);
    objc::addMethod(cls, selector("performSelectorOnMainThread:withObject:waitUntilDone:"), &performOnMainThread);
}

} // namespace platform::appkit::detail
