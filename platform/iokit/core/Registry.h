#pragma once
// The core's table of IOKit objects, shared by every IOKit function of the stand-in. Services
// live while their back-end entry is attached or a caller holds a reference; iterators and
// connections until they are released. One numbering for all of them, never reused.

#include "platform/iokit/Backend.h"
#include "platform/iokit/IOKitLib.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::iokit::core {

class Registry {
public:
    static Registry& instance();

    // Lists the bus and brings the services up to date: a new entry gets a new service, an
    // entry no longer listed terminates its service. Blocks for the listing.
    void sync();

    // Services attached now whose class is className and whose properties carry every number
    // of required, each with one reference for the caller.
    std::vector<io_service_t> retainMatching(std::string const& className,
                                             std::map<std::string, std::int64_t> const& required);

    // A copy of a service's entry; nothing for an unknown or terminated service.
    std::optional<backend::Node> attachedNode(io_service_t service);

    kern_return_t retain(io_object_t object);
    kern_return_t release(io_object_t object);

    io_iterator_t makeIterator(std::vector<io_service_t> const& retainedServices);
    io_object_t next(io_iterator_t iterator);

    io_connect_t openConnection(std::shared_ptr<backend::UserClient> client);
    std::shared_ptr<backend::UserClient> connection(io_connect_t connect);
    kern_return_t closeConnection(io_connect_t connect);

    // Counts of the objects that live outside the tables (ports, plug-ins, interfaces).
    void countOther(int delta) { m_others.fetch_add(delta); }
    std::size_t outstanding();

private:
    struct Service {
        backend::Node node;
        bool attached = true;
        int references = 0;
    };

    void dropIfUnused(std::map<io_service_t, Service>::iterator it);

    std::mutex m_syncMutex; // one listing at a time, so an older listing never undoes a newer one
    std::mutex m_mutex;
    io_object_t m_nextId = 1;
    std::map<std::string, io_service_t> m_attachedByKey;
    std::map<io_service_t, Service> m_services;
    std::map<io_iterator_t, std::deque<io_service_t>> m_iterators;
    std::map<io_connect_t, std::shared_ptr<backend::UserClient>> m_connections;
    std::atomic<long> m_others{0};
};

} // namespace platform::iokit::core
