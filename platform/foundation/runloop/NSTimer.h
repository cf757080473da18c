#pragma once
// NSTimer on the run-time base class "NSTimer" (platform/objc) and the main run loop:
//   +timerWithTimeInterval:target:selector:userInfo:repeats: (double, id, SEL, id, BOOL) -> id
//   -invalidate, -isValid, -timeInterval
// A timer retains its target until it is invalidated or, when not repeating, has fired; the
// target's selector receives the timer. Ownership deviates from Cocoa's autorelease in one
// point: the one reference of a new timer passes to the run loop with NSRunLoopAddTimer, which
// releases it when the timer is invalidated or has fired its last time. A timer that is never
// added must be released by its creator. Main thread only.

#include "platform/objc/Runtime.h"

namespace platform::foundation {

// The NSTimer class with its behaviour registered.
Class NSTimerClass();

// [[NSRunLoop currentRunLoop] addTimer:timer forMode:mode] on the main run loop.
void NSRunLoopAddTimer(id timer, char const* mode);

} // namespace platform::foundation
