#pragma once
// CoreFoundation numbers: immutable, reference-counted integers (see core/CFType.h for the
// ownership rules). Only the integer kinds the system uses exist. Every operation runs on the
// calling thread, never blocks and is safe on any thread.

#include "platform/foundation/core/CFType.h"

namespace platform::foundation {

struct __CFNumber;
using CFNumberRef = const __CFNumber*;

enum CFNumberType : CFIndex {
    kCFNumberSInt16Type = 2,
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
};

CFTypeID CFNumberGetTypeID();

// A new number (owned by the caller) from the value valuePtr points at, read as theType. Null
// for a null pointer or an unknown type.
CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType theType, const void* valuePtr);

// Writes the value as theType to valuePtr. As in CoreFoundation, a value that does not fit is
// still written (cut to the type's width) and false is returned. False, nothing written, for a
// null number or pointer or an unknown type.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr);

} // namespace platform::foundation
