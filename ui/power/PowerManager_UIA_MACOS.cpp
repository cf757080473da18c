/*
 * Connects the system's sleep and wake notices to two callbacks. The constructor registers with
 * the power system and passes the object itself as the context that powerCallback casts back. It
 * then puts the port's source into the calling thread's run loop in the default mode. The
 * destructor undoes these steps in reverse order: it takes the source out of the loop, drops the
 * registration and frees the port.
 */
#include "ui/power/PowerManager.h"

#include "platform/foundation/runloop/CFRunLoop.h"

namespace ZV::UIA {

using namespace platform::iokit;

void PowerManager::powerCallback(void* refcon, io_service_t, natural_t messageType, void* messageArgument)
{
    auto* self = static_cast<PowerManager*>(refcon);
    switch (messageType) {
    case kIOMessageSystemHasPoweredOn:
        if (self->m_onWake)
            self->m_onWake();
        break;
    case kIOMessageSystemWillSleep:
        if (self->m_onSleep)
            self->m_onSleep();
        // The sleep callback runs before the acknowledgement, so its work is done before sleep is
        // allowed. messageArgument carries the notice's id back to the system.
        IOAllowPowerChange(self->m_rootPort, reinterpret_cast<long>(messageArgument));
        break;
    // A can-sleep question is always allowed and calls neither callback.
    case kIOMessageCanSystemSleep:
        IOAllowPowerChange(self->m_rootPort, reinterpret_cast<long>(messageArgument));
        break;
    default:
        break;
    }
}

PowerManager::PowerManager(std::function<void()> onSleep, std::function<void()> onWake)
    : m_onSleep(std::move(onSleep))
    , m_onWake(std::move(onWake))
{
    m_rootPort = IORegisterForSystemPower(this, &m_port, powerCallback, &m_notifier);
    // When registration fails, no source is added and m_runLoop stays null, so the destructor
    // skips the removal.
    if (m_rootPort != 0) {
        m_runLoop = platform::foundation::CFRunLoopGetCurrent();
        platform::foundation::CFRunLoopAddSource(m_runLoop, IONotificationPortGetRunLoopSource(m_port), platform::foundation::kCFRunLoopDefaultMode);
    }
}

PowerManager::~PowerManager()
{
    // The source leaves its loop before its port is freed.
    if (m_runLoop)
        platform::foundation::CFRunLoopRemoveSource(m_runLoop, IONotificationPortGetRunLoopSource(m_port), platform::foundation::kCFRunLoopDefaultMode);
    // Deregistration runs only when a notifier was obtained.
    if (m_notifier) {
        IODeregisterForSystemPower(&m_notifier);
        m_rootPort = 0;
    }
    if (m_port)
        IONotificationPortDestroy(m_port);
}

} // namespace ZV::UIA
