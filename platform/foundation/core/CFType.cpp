#include "platform/foundation/core/CFType.h"

namespace platform::foundation {

namespace {
const __CFType* objectOf(CFTypeRef object)
{
    return static_cast<const __CFType*>(object);
}
} // namespace

CFTypeRef CFRetain(CFTypeRef object)
{
    if (object)
        objectOf(object)->retainCount.fetch_add(1, std::memory_order_relaxed);
    return object;
}

void CFRelease(CFTypeRef object)
{
    // acq_rel: the thread that frees the object sees every write made before other releases.
    if (object && objectOf(object)->retainCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete objectOf(object);
}

CFIndex CFGetRetainCount(CFTypeRef object)
{
    return object ? objectOf(object)->retainCount.load(std::memory_order_relaxed) : 0;
}

CFTypeID CFGetTypeID(CFTypeRef object)
{
    return object ? objectOf(object)->typeID() : 0;
}

namespace detail {
CFTypeID newTypeID()
{
    static std::atomic<CFTypeID> s_next{1};
    return s_next.fetch_add(1);
}
} // namespace detail

} // namespace platform::foundation
