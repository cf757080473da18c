#pragma once
// Cocoa strings. As on macOS, NSString is toll-free bridged with CFString: an NSString* is the
// same object as a CFStringRef, so every CFString operation (CFStringGetLength,
// CFStringGetCharacters, CFRetain...) takes an NSString* as it is. The functions below are the
// messages the system sends, named after them. Ownership follows Cocoa's rules: alloc/init
// results belong to the caller, who releases them once.
//
// Every operation runs on the calling thread, never blocks and is safe on any thread.

#include "platform/foundation/strings/CFString.h"

namespace platform::foundation {

using NSString = __CFString;
using unichar = UniChar;
using NSUInteger = unsigned long;

// [[NSString alloc] initWithCharacters:characters length:length]: a new string holding a copy of
// the units, owned by the caller. Null characters give the empty string.
NSString* NSStringInitWithCharacters(const unichar* characters, NSUInteger length);

// [[NSString alloc] init]: a new empty string, owned by the caller.
NSString* NSStringInit();

// [string retain]: adds an owner and returns the string; nil stays nil.
NSString* NSStringRetain(NSString* string);

// [string release]: drops an owner; nil is ignored, as a message to nil is.
void NSStringRelease(NSString* string);

} // namespace platform::foundation
