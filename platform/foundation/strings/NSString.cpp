/*
 * Builds the Cocoa-named string messages on the shared __CFString object, keeping only UTF-16
 * units, and hands retain and release to CFRetain and CFRelease.
 */
#include "platform/foundation/strings/NSString.h"

#include "platform/foundation/strings/StringObject.h"

namespace platform::foundation {

NSString* NSStringInitWithCharacters(const unichar* characters, NSUInteger length)
{
    std::vector<UniChar> units;
    // Unlike CFStringCreateWithCharacters, null characters give the empty string for any length,
    // not null.
    if (characters)
        units.assign(characters, characters + length);
    return new __CFString(std::move(units), std::nullopt);
}

NSString* NSStringInit()
{
    return new __CFString({}, std::nullopt);
}

NSString* NSStringRetain(NSString* string)
{
    CFRetain(string);
    return string;
}

void NSStringRelease(NSString* string)
{
    CFRelease(string);
}

} // namespace platform::foundation
