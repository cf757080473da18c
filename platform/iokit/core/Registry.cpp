/*
 * Keeps services, iterators, notifications and connections in maps under m_mutex, numbered from
 * one counter. A listing compares the bus's nodes by key with the attached services, offers new
 * and gone services to the iterators of matching notifications, marks those pending and returns
 * their ports' sources. The sources are signalled once the locks are released, and each port's
 * source later calls deliver to run the pending callbacks outside the lock. updateWatch starts the
 * bus watch while some notification's port is served, and stops it when none is. Locks are taken
 * in the order m_watchMutex, m_syncMutex, m_mutex.
 */
#include "platform/iokit/core/Registry.h"

#include "platform/iokit/Backends.h"
#include "platform/iokit/core/NotificationPort.h"

#include "platform/foundation/runloop/RunLoop.h"

#include <algorithm>
#include <set>

namespace platform::iokit::core {

Registry& Registry::instance()
{
    // A function-local static, built once on first use, even when threads race.
    static Registry registry;
    return registry;
}

bool Criteria::matches(backend::Node const& node) const
{
    // The class must be equal; each number asked for must be present as a number of equal value,
    // and a text property of that name fails. With no numbers, only the class counts.
    if (node.className != className)
        return false;
    for (auto const& [key, value] : numbers) {
        auto property = node.properties.find(key);
        auto const* number = property == node.properties.end() ? nullptr : std::get_if<std::int64_t>(&property->second);
        if (!number || *number != value)
            return false;
    }
    return true;
}

void Registry::sync()
{
    Signals sources;
    {
        std::lock_guard<std::mutex> syncLock(m_syncMutex);
        sources = syncLocked();
    }
    // Signalled after m_syncMutex is released, so a source's work never waits on a listing.
    signal(sources);
}

Registry::Signals Registry::syncLocked()
{
    // The bus is listed before m_mutex is taken, so lookups and releases are not held up by the
    // listing.
    std::vector<backend::Node> nodes = currentBus().nodes();

    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<io_iterator_t> notified;
    std::set<std::string> listed;
    for (auto& node : nodes) {
        listed.insert(node.key);
        // A key already attached keeps the node stored when it first appeared; nothing is
        // refreshed.
        if (m_attachedByKey.count(node.key))
            continue;
        io_service_t const id = m_nextId++;
        m_attachedByKey.emplace(node.key, id);
        // A new service starts attached with no references; each notification it is offered to
        // adds one.
        auto service = m_services.emplace(id, Service{std::move(node), true, 0}).first;
        offerLocked(id, service->second, true, notified);
    }
    for (auto it = m_attachedByKey.begin(); it != m_attachedByKey.end();) {
        if (listed.count(it->first)) {
            ++it;
            continue;
        }
        // A key no longer listed terminates its service: it is offered to termination
        // notifications, then erased if nothing holds a reference.
        auto service = m_services.find(it->second);
        service->second.attached = false;
        offerLocked(service->first, service->second, false, notified);
        dropIfUnused(service);
        it = m_attachedByKey.erase(it);
    }

    // Copies of the sources, signalled outside the lock: a port may be destroyed meanwhile.
    Signals sources;
    // The set gives each notified iterator once, so two devices plugged in one listing mark a
    // notification and copy its source only once.
    for (io_iterator_t iterator : std::set<io_iterator_t>(notified.begin(), notified.end())) {
        // Every iterator in notified was found in m_notifications under this same lock, so at
        // cannot fail.
        Notification& notification = m_notifications.at(iterator);
        notification.pending = true;
        sources.push_back(notification.source);
    }
    return sources;
}

void Registry::offerLocked(io_service_t id, Service& service, bool firstMatch, std::vector<io_iterator_t>& notified)
{
    for (auto const& [iterator, notification] : m_notifications) {
        if (notification.firstMatch != firstMatch || !notification.criteria.matches(service.node))
            continue;
        ++service.references;
        // The reference taken above travels with the id: IOIteratorNext hands it to the caller,
        // and releasing the iterator drops it.
        m_iterators.at(iterator).push_back(id);
        notified.push_back(iterator);
    }
}

void Registry::signal(Signals const& sources)
{
    for (auto const& source : sources)
        source->signal();
}

void Registry::deliver(std::uint64_t port)
{
    std::vector<io_iterator_t> due;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& [iterator, notification] : m_notifications) {
            // Cleared before the callback runs, so services offered during it mark the
            // notification again and signal again.
            if (notification.port == port && notification.pending) {
                notification.pending = false;
                due.push_back(iterator);
            }
        }
    }
    // Callbacks run without m_mutex, because a callback calls IOIteratorNext or IOObjectRelease,
    // which take it.
    for (io_iterator_t iterator : due)
        deliverTo(iterator);
}

void Registry::deliverTo(io_iterator_t iterator)
{
    IOServiceMatchingCallback callback = nullptr;
    void* refcon = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_notifications.find(iterator);
        // Ended since the listing, perhaps by an earlier callback: its owner wants no more calls.
        if (it == m_notifications.end() || !it->second.callback)
            return;
        callback = it->second.callback;
        refcon = it->second.refcon;
    }
    callback(refcon, iterator);
}

void Registry::served(std::uint64_t port)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Port numbers are never reused, so a late first turn of a freed port's source finds no
        // open port and starts nothing.
        if (!m_openPorts.count(port))
            return;
        m_servedPorts.insert(port);
    }
    updateWatch();
}

std::uint64_t Registry::openPort()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::uint64_t const port = m_nextPort++;
    m_openPorts.insert(port);
    return port;
}

io_iterator_t Registry::addNotification(IONotificationPortRef port, bool firstMatch, Criteria criteria,
                                        IOServiceMatchingCallback callback, void* refcon)
{
    Signals sources;
    io_iterator_t iterator = 0;
    {
        std::lock_guard<std::mutex> syncLock(m_syncMutex);
        // Termination notifications need no listing; they only get what terminates later.
        if (firstMatch)
            sources = syncLocked();
        // m_syncMutex stays held until the notification is stored, so every service is either
        // found now or offered by a later listing, never both and never neither.
        std::lock_guard<std::mutex> lock(m_mutex);
        std::deque<io_service_t> found;
        if (firstMatch) {
            for (auto& [id, service] : m_services) {
                if (service.attached && criteria.matches(service.node)) {
                    ++service.references;
                    found.push_back(id);
                }
            }
        }
        // The iterator's number also keys the notification.
        iterator = m_nextId++;
        m_iterators.emplace(iterator, std::move(found));
        m_notifications.emplace(iterator, Notification{port->id, port->source, firstMatch, std::move(criteria), callback, refcon});
    }
    signal(sources);
    // Only a port already served watches at once; any other waits for its loop's first turn.
    updateWatch();
    return iterator;
}

void Registry::closePort(std::uint64_t port)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The notifications' iterators stay in m_iterators until released; their release then
        // finds no notification and leaves the watch alone.
        std::erase_if(m_notifications, [port](auto const& entry) { return entry.second.port == port; });
        m_openPorts.erase(port);
        m_servedPorts.erase(port);
    }
    updateWatch();
}

void Registry::updateWatch()
{
    {
        std::lock_guard<std::mutex> watchLock(m_watchMutex);
        bool wanted = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            wanted = std::any_of(m_notifications.begin(), m_notifications.end(),
                                 [&](auto const& entry) { return m_servedPorts.count(entry.second.port) != 0; });
        }
        // No change in what is wanted means no start and no second listing.
        if (wanted == m_watching)
            return;
        m_watching = wanted;
        if (!wanted) {
            m_watch.reset();
            return;
        }
        // The watch's reports list the bus through the shared registry.
        m_watch = currentBus().watch([] { Registry::instance().sync(); });
    }
    // After the start: what came while nothing watched.
    sync();
}

std::optional<backend::Node> Registry::attachedNode(io_service_t service)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_services.find(service);
    // A terminated service gives nothing, even while references keep it in the table.
    if (it == m_services.end() || !it->second.attached)
        return std::nullopt;
    return it->second.node;
}

kern_return_t Registry::retain(io_object_t object)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_services.find(object);
    // Only services can be retained; an iterator or a connection is a bad argument.
    if (it == m_services.end())
        return kIOReturnBadArgument;
    ++it->second.references;
    return kIOReturnSuccess;
}

kern_return_t Registry::release(io_object_t object)
{
    if (object == IO_OBJECT_NULL)
        return kIOReturnSuccess;
    std::unique_lock<std::mutex> lock(m_mutex);
    if (auto it = m_services.find(object); it != m_services.end()) {
        // Releasing a service with no reference left is an error and changes nothing.
        if (it->second.references == 0)
            return kIOReturnBadArgument;
        --it->second.references;
        dropIfUnused(it);
        return kIOReturnSuccess;
    }
    if (auto it = m_iterators.find(object); it != m_iterators.end()) {
        // Services still queued in the iterator lose the reference the iterator held for them.
        for (io_service_t pending : it->second) {
            auto service = m_services.find(pending);
            --service->second.references;
            dropIfUnused(service);
        }
        m_iterators.erase(it);
        // A notification ends with its iterator.
        if (m_notifications.erase(object)) {
            // The lock is dropped first, because updateWatch takes m_watchMutex before m_mutex.
            lock.unlock();
            updateWatch();
        }
        return kIOReturnSuccess;
    }
    return kIOReturnBadArgument;
}

io_object_t Registry::next(io_iterator_t iterator)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_iterators.find(iterator);
    if (it == m_iterators.end() || it->second.empty())
        return IO_OBJECT_NULL;
    // The iterator's reference passes to the caller.
    io_service_t const service = it->second.front();
    it->second.pop_front();
    return service;
}

io_connect_t Registry::openConnection(std::shared_ptr<backend::UserClient> client)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Connections are numbered from the same counter as services and iterators.
    io_connect_t const id = m_nextId++;
    m_connections.emplace(id, std::move(client));
    return id;
}

std::shared_ptr<backend::UserClient> Registry::connection(io_connect_t connect)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_connections.find(connect);
    return it == m_connections.end() ? nullptr : it->second;
}

kern_return_t Registry::closeConnection(io_connect_t connect)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections.erase(connect) ? kIOReturnSuccess : kIOReturnBadArgument;
}

std::size_t Registry::outstanding()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // For example, one master port plus an unread iterator holding two services counts 1 + 1 + 2 =
    // 4.
    std::size_t count = m_iterators.size() + m_connections.size() + static_cast<std::size_t>(m_others.load());
    for (auto const& [id, service] : m_services)
        count += static_cast<std::size_t>(service.references);
    return count;
}

void Registry::dropIfUnused(std::map<io_service_t, Service>::iterator it)
{
    // An attached service stays with no references; it goes only once it is terminated and
    // unreferenced.
    if (!it->second.attached && it->second.references == 0)
        m_services.erase(it);
}

} // namespace platform::iokit::core
