/*
 * Holds an attributed string as a pair of retained references to a string and an attribute
 * dictionary; the create function supplies an empty string for a null one, and the destructor
 * gives both references back.
 */
#include "platform/foundation/strings/CFAttributedString.h"

namespace platform::foundation {

struct __CFAttributedString final : __CFType {
    __CFAttributedString(CFStringRef s, CFDictionaryRef a) : string(s), attributes(a) {}
    ~__CFAttributedString() override
    {
        CFRelease(string);
        CFRelease(attributes);
    }
    CFTypeID typeID() const override { return CFAttributedStringGetTypeID(); }

    const CFStringRef string;
    const CFDictionaryRef attributes;
};

CFTypeID CFAttributedStringGetTypeID()
{
    static const CFTypeID s_id = detail::newTypeID();
    return s_id;
}

CFAttributedStringRef CFAttributedStringCreate(CFAllocatorRef, CFStringRef string, CFDictionaryRef attributes)
{
    // A null string is replaced by a new empty one, already owned at count 1, so it is not
    // retained again; the destructor's release balances either case.
    CFStringRef const text = string ? static_cast<CFStringRef>(CFRetain(string)) : CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
    return new __CFAttributedString(text, static_cast<CFDictionaryRef>(CFRetain(attributes)));
}

CFStringRef CFAttributedStringGetString(CFAttributedStringRef string) { return string ? string->string : nullptr; }

CFIndex CFAttributedStringGetLength(CFAttributedStringRef string) { return string ? CFStringGetLength(string->string) : 0; }

} // namespace platform::foundation
