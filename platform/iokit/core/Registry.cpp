#include "platform/iokit/core/Registry.h"

#include "platform/iokit/Backends.h"

#include <set>

namespace platform::iokit::core {

Registry& Registry::instance()
{
    static Registry registry;
    return registry;
}

void Registry::sync()
{
    std::lock_guard<std::mutex> syncLock(m_syncMutex);
    std::vector<backend::Node> nodes = currentBus().nodes();

    std::lock_guard<std::mutex> lock(m_mutex);
    std::set<std::string> listed;
    for (auto& node : nodes) {
        listed.insert(node.key);
        if (m_attachedByKey.count(node.key))
            continue;
        io_service_t const id = m_nextId++;
        m_attachedByKey.emplace(node.key, id);
        m_services.emplace(id, Service{std::move(node), true, 0});
    }
    for (auto it = m_attachedByKey.begin(); it != m_attachedByKey.end();) {
        if (listed.count(it->first)) {
            ++it;
            continue;
        }
        auto service = m_services.find(it->second);
        service->second.attached = false;
        dropIfUnused(service);
        it = m_attachedByKey.erase(it);
    }
}

std::vector<io_service_t> Registry::retainMatching(std::string const& className,
                                                   std::map<std::string, std::int64_t> const& required)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<io_service_t> found;
    for (auto& [id, service] : m_services) {
        if (!service.attached || service.node.className != className)
            continue;
        bool matches = true;
        for (auto const& [key, value] : required) {
            auto property = service.node.properties.find(key);
            auto const* number = property == service.node.properties.end()
                                     ? nullptr
                                     : std::get_if<std::int64_t>(&property->second);
            if (!number || *number != value) {
                matches = false;
                break;
            }
        }
        if (matches) {
            ++service.references;
            found.push_back(id);
        }
    }
    return found;
}

std::optional<backend::Node> Registry::attachedNode(io_service_t service)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_services.find(service);
    if (it == m_services.end() || !it->second.attached)
        return std::nullopt;
    return it->second.node;
}

kern_return_t Registry::retain(io_object_t object)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_services.find(object);
    if (it == m_services.end())
        return kIOReturnBadArgument;
    ++it->second.references;
    return kIOReturnSuccess;
}

kern_return_t Registry::release(io_object_t object)
{
    if (object == IO_OBJECT_NULL)
        return kIOReturnSuccess;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (auto it = m_services.find(object); it != m_services.end()) {
        if (it->second.references == 0)
            return kIOReturnBadArgument;
        --it->second.references;
        dropIfUnused(it);
        return kIOReturnSuccess;
    }
    if (auto it = m_iterators.find(object); it != m_iterators.end()) {
        for (io_service_t pending : it->second) {
            auto service = m_services.find(pending);
            --service->second.references;
            dropIfUnused(service);
        }
        m_iterators.erase(it);
        return kIOReturnSuccess;
    }
    return kIOReturnBadArgument;
}

io_iterator_t Registry::makeIterator(std::vector<io_service_t> const& retainedServices)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    io_iterator_t const id = m_nextId++;
    m_iterators.emplace(id, std::deque<io_service_t>(retainedServices.begin(), retainedServices.end()));
    return id;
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
    std::size_t count = m_iterators.size() + m_connections.size() + static_cast<std::size_t>(m_others.load());
    for (auto const& [id, service] : m_services)
        count += static_cast<std::size_t>(service.references);
    return count;
}

void Registry::dropIfUnused(std::map<io_service_t, Service>::iterator it)
{
    if (!it->second.attached && it->second.references == 0)
        m_services.erase(it);
}

} // namespace platform::iokit::core
