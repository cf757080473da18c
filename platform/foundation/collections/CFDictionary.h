#pragma once
// CoreFoundation dictionaries with CFString keys and CF object values, both retained while in
// the dictionary (the kCFType call-backs; see core/CFType.h for the ownership rules). Keys are
// equal when their UTF-16 units are. Only the operations the system calls exist. A dictionary
// is not safe against concurrent change; reading from several threads is.

#include "platform/foundation/core/CFType.h"
#include "platform/foundation/strings/CFString.h"

namespace platform::foundation {

struct __CFDictionary;
using CFDictionaryRef = const __CFDictionary*;
using CFMutableDictionaryRef = __CFDictionary*;

// The only call-backs: retain on insertion, release on removal.
struct CFDictionaryKeyCallBacks {};
struct CFDictionaryValueCallBacks {};
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

CFTypeID CFDictionaryGetTypeID();

// A new, empty dictionary owned by the caller. The capacity is a hint and is ignored.
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks);

// Sets the value of a key (a CFString), replacing and releasing an earlier one. Nothing happens
// for a null dictionary, key or value, or a key that is not a string.
void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value);

// The value of a key, not retained for the caller ("Get" rule); null when absent.
const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key);

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);

// Fills keys and values (each with room for CFDictionaryGetCount entries, either may be null)
// in an unspecified but matching order; nothing is retained.
void CFDictionaryGetKeysAndValues(CFDictionaryRef dictionary, const void** keys, const void** values);

} // namespace platform::foundation
