#pragma once
// CoreFoundation strings: immutable, reference-counted texts of UTF-16 units (see
// core/CFType.h for the ownership rules). Only the operations the system calls exist.
//
// Like the real thing, a string keeps the form it was created from: one made from UTF-16
// characters offers them directly (CFStringGetCharactersPtr) but no C text pointer; one made from
// a UTF-8 C text offers that text directly (CFStringGetCStringPtr) but no character pointer.
// Callers must therefore handle both the direct and the copying road.
//
// Every operation runs on the calling thread, never blocks and is safe on any thread.

#include "platform/foundation/core/CFType.h"

namespace platform::foundation {

struct __CFString;
using CFStringRef = const __CFString*;
using CFStringEncoding = unsigned int;

// The only encoding the stand-in converts to and from.
inline constexpr CFStringEncoding kCFStringEncodingUTF8 = 0x08000100;

CFTypeID CFStringGetTypeID();

// A new string (retain count 1, owned by the caller) holding a copy of the units. Any unit
// sequence is accepted, unpaired surrogates included. Null characters with a count of 0 give the
// empty string; a negative count or null characters with a positive count give null.
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef allocator, const UniChar* characters, CFIndex count);

// A new string (owned by the caller) from a NUL-terminated C text in the encoding. Null when the
// text is null, the encoding is not UTF-8 or the bytes are not valid UTF-8.
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* text, CFStringEncoding encoding);

// The length in UTF-16 units. The string must not be null.
CFIndex CFStringGetLength(CFStringRef string);

// The string's own units when it holds them as UTF-16, else null. The pointer lives as long as
// the string. The string must not be null.
const UniChar* CFStringGetCharactersPtr(CFStringRef string);

// Copies the units of the range into the buffer, which must hold range.length units. A range
// that does not lie inside the string copies nothing. The string must not be null.
void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer);

// The string's own NUL-terminated text when it was created from a C text and the encoding is
// UTF-8, else null. The pointer lives as long as the string. The string must not be null.
const char* CFStringGetCStringPtr(CFStringRef string, CFStringEncoding encoding);

// Writes the text and a NUL into the buffer in the encoding. False, with the buffer's contents
// unspecified, when the encoding is not UTF-8, the text does not fit into bufferSize bytes with
// its NUL, or the units hold an unpaired surrogate. The string must not be null.
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);

} // namespace platform::foundation
