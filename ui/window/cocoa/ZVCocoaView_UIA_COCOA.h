#pragma once
// ZVCocoaView: the run-time view of a window, and its window's delegate. It finds its
// implementation through the instance variable "pImpl" and does nothing (or answers neutrally)
// when that is null. Painting and the window notifications are here; mouse, keyboard and drag
// handling build on the same class.

#include "platform/appkit/core/AppKit.h"

namespace ZV::UIA::COCOA {

class WindowImplBase;

class View {
public:
    // A new view of the size (one reference, owned by the caller); nil on failure.
    static id createWithImplAndSize(WindowImplBase* impl, platform::appkit::NSSize const& size);
    // The view's later notifications do nothing.
    static void detachImpl(id view);
    static WindowImplBase* getImpl(id view);
};

} // namespace ZV::UIA::COCOA
