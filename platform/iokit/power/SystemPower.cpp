/*
 * Keeps power registrations in a process-wide map from notifier to port under one mutex, and
 * counts acknowledgements per notification id. Posting a message queues one block per registration
 * on the run loop that holds the port's source. The block looks its notifier up again when it
 * runs, so a registration ended in between gets nothing.
 */
#include "platform/iokit/power/SystemPower.h"

#include "platform/foundation/runloop/RunLoop.h"
#include "platform/iokit/core/NotificationPort.h"

#include <map>
#include <mutex>
#include <string>

namespace platform::iokit {

namespace {
std::mutex s_mutex;
std::map<io_object_t, IONotificationPort*> s_ports;
std::map<long, int> s_acks;
io_object_t s_nextNotifier = 1;
long s_nextId = 1;
// The same nonzero handle is returned by every registration, and IOAllowPowerChange ignores it.
constexpr io_connect_t kRootDomain = 0x1000;
} // namespace

io_connect_t IORegisterForSystemPower(void* refcon, IONotificationPortRef* port, IOServiceInterestCallback callback, io_object_t* notifier)
{
    IONotificationPortRef const p = core::makeNotificationPort();
    p->refcon = refcon;
    p->callback = callback;
    std::lock_guard lock(s_mutex);
    // Notifiers start at 1, so 0 can mark a port that no longer has a registration.
    p->notifier = s_nextNotifier++;
    s_ports[p->notifier] = p;
    if (port)
        *port = p;
    if (notifier)
        *notifier = p->notifier;
    return kRootDomain;
}

IOReturn IODeregisterForSystemPower(io_object_t* notifier)
{
    if (!notifier)
        return kIOReturnBadArgument;
    std::lock_guard lock(s_mutex);
    auto it = s_ports.find(*notifier);
    if (it == s_ports.end())
        return kIOReturnBadArgument;
    // The port is left to IONotificationPortDestroy; only its link to this registration is
    // cleared.
    it->second->notifier = 0;
    s_ports.erase(it);
    *notifier = 0;
    return 0;
}

IOReturn IOAllowPowerChange(io_connect_t, long notificationId)
{
    std::lock_guard lock(s_mutex);
    // operator[] creates the count at 0 before a first acknowledgement increments it.
    ++s_acks[notificationId];
    return 0;
}

long postSystemPowerMessage(natural_t messageType)
{
    std::lock_guard lock(s_mutex);
    long const id = s_nextId++;
    for (auto const& [notifier, port] : s_ports) {
        std::shared_ptr<foundation::RunLoop> const loop = port->source->runLoop();
        std::string const mode = port->source->mode();
        // A port whose source is in no loop, or has no mode, is skipped; the message is not kept
        // for it.
        if (!loop || mode.empty())
            continue;
        // The block captures the notifier number rather than the port pointer, because the port
        // may be destroyed before the loop runs the block.
        io_object_t const n = notifier;
        loop->perform(
            [n, messageType, id] {
                IONotificationPort* target = nullptr;
                {
                    // The block runs on the loop's thread, so it takes the lock itself to read the
                    // map.
                    std::lock_guard inner(s_mutex);
                    auto it = s_ports.find(n);
                    if (it != s_ports.end())
                        target = it->second;
                }
                // The registration may have ended since the post.
                if (target && target->callback)
                    target->callback(target->refcon, 0, messageType, reinterpret_cast<void*>(id));
            },
            mode);
    }
    return id;
}

int powerChangeAcknowledgements(long notificationId)
{
    std::lock_guard lock(s_mutex);
    auto it = s_acks.find(notificationId);
    return it == s_acks.end() ? 0 : it->second;
}

} // namespace platform::iokit
