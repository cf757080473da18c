#pragma once
// CoreFoundation attributed strings, toll-free bridged with NSAttributedString: a string with
// attributes. The system only ever makes empty ones for the text-input answers, so only the
// string and its length can be read; the attributes are kept but not readable. Immutable;
// any thread.

#include "platform/foundation/collections/CFDictionary.h"
#include "platform/foundation/strings/CFString.h"

namespace platform::foundation {

struct __CFAttributedString;
using CFAttributedStringRef = const __CFAttributedString*;

CFTypeID CFAttributedStringGetTypeID();

// A new attributed string over the string (null: the empty string) with the attributes (may be
// null) over all of it, owned by the caller. Both are retained.
CFAttributedStringRef CFAttributedStringCreate(CFAllocatorRef allocator, CFStringRef string, CFDictionaryRef attributes);

// The string, not retained for the caller ("Get" rule).
CFStringRef CFAttributedStringGetString(CFAttributedStringRef string);
CFIndex CFAttributedStringGetLength(CFAttributedStringRef string);

} // namespace platform::foundation
