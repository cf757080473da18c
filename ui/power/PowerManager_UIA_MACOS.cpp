#include "ui/power/PowerManager.h"

#include "platform/foundation/runloop/RunLoop.h"
#include "platform/iokit/power/SystemPower.h"

namespace ZV::UIA {

namespace {

using namespace platform::iokit;

IONotificationPortRef s_port = nullptr;
io_object_t s_notifier = 0;
io_connect_t s_rootPort = 0;
std::function<void()> s_onSleep;
std::function<void()> s_onWake;

void powerCallback(void*, io_service_t, natural_t messageType, void* messageArgument)
{
    switch (messageType) {
    case kIOMessageSystemHasPoweredOn:
        if (s_onWake)
            s_onWake();
        break;
    case kIOMessageSystemWillSleep:
        if (s_onSleep)
            s_onSleep();
        IOAllowPowerChange(s_rootPort, reinterpret_cast<long>(messageArgument));
        break;
    case kIOMessageCanSystemSleep:
        IOAllowPowerChange(s_rootPort, reinterpret_cast<long>(messageArgument));
        break;
    default:
        break;
    }
}

} // namespace

PowerManager::PowerManager(std::function<void()> onSleep, std::function<void()> onWake)
{
    s_rootPort = IORegisterForSystemPower(nullptr, &s_port, powerCallback, &s_notifier);
    if (s_rootPort != 0)
        CFRunLoopAddSource(CFRunLoopGetCurrent(), IONotificationPortGetRunLoopSource(s_port), platform::foundation::kCFRunLoopDefaultMode);
    s_onSleep = std::move(onSleep);
    s_onWake = std::move(onWake);
}

PowerManager::~PowerManager()
{
    if (s_notifier) {
        IODeregisterForSystemPower(&s_notifier);
        s_rootPort = 0;
    }
    if (s_port) {
        IONotificationPortDestroy(s_port);
        s_port = nullptr;
    }
}

} // namespace ZV::UIA
