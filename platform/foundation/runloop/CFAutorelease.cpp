// The autorelease pool of CF objects: emptied every time the main run loop is about to wait,
// the end of a turn, as Cocoa drains the pool of each event.
#include "platform/foundation/core/CFType.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <vector>

namespace platform::foundation {

namespace {
std::vector<CFTypeRef>& pool()
{
    static std::vector<CFTypeRef> s_pool;
    return s_pool;
}
} // namespace

CFTypeRef CFAutorelease(CFTypeRef object)
{
    static bool const s_draining = [] {
        RunLoop::main().addBeforeWaitingObserver([] {
            std::vector<CFTypeRef> batch;
            batch.swap(pool());
            for (CFTypeRef each : batch)
                CFRelease(each);
        });
        return true;
    }();
    (void)s_draining;
    if (object)
        pool().push_back(object);
    return object;
}

} // namespace platform::foundation
