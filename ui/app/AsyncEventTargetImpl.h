#pragma once
// The async event-target registry: destination numbers to event targets, fed by a notification
// posted through the default notification centre and dispatched on the main thread. The
// registry is guarded by a recursive mutex held while the target's sendEvent runs.

#include "ui/event/EventTarget.h"

#include <cstdint>

namespace ZV::UIA {

class AsyncEventTargetImpl {
public:
    // A new empty registry (replacing an existing one), then initPlatform(skipPlatform).
    static bool init(bool skipPlatform);
    static void deInit();
    // Sends `code` to the target registered for `destination`: its result as 0 or 1, else 0.
    static std::uint32_t dispatchEvent(std::uint32_t code, std::uint32_t destination);
    // Unless `skip`: creates the dispatcher and observes its notification. Always true.
    static bool initPlatform(bool skip);
    static void deInitPlatform();
};

} // namespace ZV::UIA
