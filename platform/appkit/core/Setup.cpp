/*
 * Holds the shared helpers for the `_impl` variable, class lookup, notifications and the
 * autorelease pool, plus `ensureAppKit`. `ensureAppKit` registers each class's methods once. It
 * also hooks the main run loop so that, before every wait, dirty windows are displayed and then
 * the objects autoreleased during that turn are released.
 */
#include "platform/appkit/core/Internal.h"

#include "platform/foundation/runloop/RunLoop.h"

#include <mutex>
#include <vector>

namespace platform::appkit {

namespace detail {

namespace {
// One pool serves all callers, and no lock is taken around it.
std::vector<id>& pool()
{
    static std::vector<id> s_pool;
    return s_pool;
}
} // namespace

void setImpl(id object, void* state)
{
    if (Ivar var = class_getInstanceVariable(object_getClass(object), "_impl"))
        object_setIvar(object, var, static_cast<id>(state));
}

Class classNamed(char const* name) { return objc::getClass(name); }

void notify(id receiver, char const* sel, id argument)
{
    SEL s = objc::selector(sel);
    if (objc::respondsTo(receiver, s))
        objc::send(receiver, s, argument);
}

void autorelease(id object)
{
    if (object)
        pool().push_back(object);
}

void drainAutoreleased()
{
    // Releasing may autorelease more objects: drain until empty.
    while (!pool().empty()) {
        std::vector<id> batch;
        // Swapping empties the pool before releasing, so objects autoreleased by a `dealloc` land
        // in a fresh pool that the loop then drains.
        batch.swap(pool());
        for (id object : batch)
            objc::send(object, objc::selector("release"));
    }
}

} // namespace detail

void ensureAppKit()
{
    // A function-local static initializer runs once even when `ensureAppKit` is called many times.
    static bool const s_done = [] {
        detail::registerObjectMethods();
        detail::registerViewMethods();
        detail::registerWindowMethods();
        detail::registerApplicationMethods();
        detail::registerResponderMethods();
        detail::registerMenuMethods();
        // The display cycle and the end of each turn's autoreleased objects: before waiting.
        foundation::RunLoop::main().addBeforeWaitingObserver([] {
            // Display runs before the drain, so objects autoreleased earlier in the turn are still
            // alive while windows draw.
            displayDirtyWindows();
            detail::drainAutoreleased();
        });
        return true;
    }();
    (void)s_done;
}

} // namespace platform::appkit
