/*
 * Implements CF numbers as one immutable 64-bit signed integer. CFNumberCreate widens a 16-, 32-
 * or 64-bit input into it. CFNumberGetValue narrows it to the requested width and reports whether
 * the value survived.
 */
#include "platform/foundation/collections/CFNumber.h"

#include <cstdint>

namespace platform::foundation {

struct __CFNumber final : __CFType {
    explicit __CFNumber(std::int64_t v) : value(v) {}
    CFTypeID typeID() const override { return CFNumberGetTypeID(); }
    const std::int64_t value;
};

CFTypeID CFNumberGetTypeID()
{
    static const CFTypeID s_id = detail::newTypeID();
    return s_id;
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr)
{
    if (!valuePtr)
        return nullptr;
    // Any other number type gives null, as does a null valuePtr.
    switch (theType) {
    case kCFNumberSInt16Type: return new __CFNumber(*static_cast<const std::int16_t*>(valuePtr));
    case kCFNumberSInt32Type: return new __CFNumber(*static_cast<const std::int32_t*>(valuePtr));
    case kCFNumberSInt64Type: return new __CFNumber(*static_cast<const std::int64_t*>(valuePtr));
    }
    return nullptr;
}

namespace {
template <typename T> Boolean store(std::int64_t value, void* valuePtr)
{
    *static_cast<T*>(valuePtr) = static_cast<T>(value);
    // The narrowed value is written even when it does not fit. The result says whether it comes
    // back unchanged: 70000 asked for as SInt16 writes 4464 and returns false.
    return static_cast<std::int64_t>(static_cast<T>(value)) == value;
}
} // namespace

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr)
{
    if (!number || !valuePtr)
        return false;
    switch (theType) {
    case kCFNumberSInt16Type: return store<std::int16_t>(number->value, valuePtr);
    case kCFNumberSInt32Type: return store<std::int32_t>(number->value, valuePtr);
    case kCFNumberSInt64Type: return store<std::int64_t>(number->value, valuePtr);
    }
    // An unsupported type writes nothing and returns false.
    return false;
}

} // namespace platform::foundation
