#pragma once
// CoreFoundation arrays of CF objects, each retained while in the array (the kCFType
// call-backs; see core/CFType.h for the ownership rules). Immutable once created; only the
// operations the system calls exist. Any thread.

#include "platform/foundation/core/CFType.h"

namespace platform::foundation {

struct __CFArray;
using CFArrayRef = const __CFArray*;

// The only call-backs: retain on insertion, release when the array goes.
struct CFArrayCallBacks {};
extern const CFArrayCallBacks kCFTypeArrayCallBacks;

CFTypeID CFArrayGetTypeID();

// A new array of the `count` values (null values are skipped), owned by the caller. A null
// `values` with a count of 0 gives the empty array ([NSArray array]).
CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex count, const CFArrayCallBacks* callBacks);

CFIndex CFArrayGetCount(CFArrayRef array);

// The value at the index, not retained for the caller ("Get" rule); null outside the array.
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);

} // namespace platform::foundation
