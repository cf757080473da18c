#pragma once
// ZVCocoaWindow: the native window class, an NSWindow subclass made at run time whose windows
// take key and main status also without a title bar.

#include "platform/objc/Runtime.h"

namespace ZV::UIA::COCOA {

class Window {
public:
    // A new, uninitialised instance; nil when the class could not be made.
    static id allocInstance();
};

} // namespace ZV::UIA::COCOA
