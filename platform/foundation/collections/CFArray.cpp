/*
 * Implements immutable arrays of CF objects. CFArrayCreate retains each non-null value into a
 * vector, the getters read that vector, and the destructor releases every value when the array
 * goes.
 */
#include "platform/foundation/collections/CFArray.h"

#include <vector>

namespace platform::foundation {

struct __CFArray final : __CFType {
    ~__CFArray() override
    {
        for (CFTypeRef value : values)
            CFRelease(value);
    }
    CFTypeID typeID() const override { return CFArrayGetTypeID(); }

    std::vector<CFTypeRef> values;
};

const CFArrayCallBacks kCFTypeArrayCallBacks{};

CFTypeID CFArrayGetTypeID()
{
    // The type id is taken once, on the first call, and shared by all arrays.
    static const CFTypeID s_id = detail::newTypeID();
    return s_id;
}

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex count, const CFArrayCallBacks*)
{
    auto* array = new __CFArray;
    // Allocator and call-backs are ignored. Null entries are dropped, so the count can end up
    // below `count`, and a negative count gives an empty array.
    for (CFIndex i = 0; values && i < count; ++i)
        if (values[i])
            array->values.push_back(CFRetain(values[i]));
    return array;
}

CFIndex CFArrayGetCount(CFArrayRef array) { return array ? static_cast<CFIndex>(array->values.size()) : 0; }

const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index)
{
    // A null array has a count of 0, so any index gives null.
    if (!array || index < 0 || index >= CFArrayGetCount(array))
        return nullptr;
    return array->values[static_cast<std::size_t>(index)];
}

} // namespace platform::foundation
