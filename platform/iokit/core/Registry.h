#pragma once
// The core's table of IOKit objects, shared by every IOKit function of the stand-in. Services
// live while their back-end entry is attached or a caller holds a reference; iterators and
// connections until they are released. One numbering for all of them, never reused.
//
// Matching notifications: every listing (whoever asks for it, from any thread) hands the services
// that arrived or terminated since the last one to the notifications that want them and signals
// their ports' run-loop sources; each such notification's callback then runs when its port's
// source is performed, on the thread of the loop the source is in (the thread that made the
// notification, in the discovery code), unless it has ended by then. A port in no loop, or in a
// loop that never runs, keeps the services in its iterators until they are read.
//
// The bus is watched only while some notification's port is served: its source's loop has
// turned with it (RunLoopSource's first turn). A one-shot scan, which adds its source and takes
// it out again before its loop turns, therefore never starts a watch, and the watch (with its
// descriptor and helper thread) ends with the last served notification. A watch that starts
// lists the bus once, so that nothing that came since the registrations is missed. The watch's
// own reports come from the main run loop (Backend.h): later changes are seen while the main
// thread runs its loop, or else at the next listing that any thread makes (a one-shot scan).

#include "platform/iokit/Backend.h"
#include "platform/iokit/IOKitLib.h"

#include "platform/foundation/runloop/RunLoop.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform::iokit::core {

// What a matching dictionary asks for: the class, and properties with equal numbers.
struct Criteria {
    std::string className;
    std::map<std::string, std::int64_t> numbers;

    bool matches(backend::Node const& node) const;
};

class Registry {
public:
    static Registry& instance();

    // Lists the bus and brings the services up to date: a new entry gets a new service, an
    // entry no longer listed terminates its service. Blocks for the listing.
    void sync();

    // Registers a matching notification and returns its iterator: for first matches it lists
    // the bus and holds the services that match now (each with one reference); for
    // terminations it holds nothing yet. The notification ends when its iterator is released or
    // its port is destroyed.
    io_iterator_t addNotification(IONotificationPortRef port, bool firstMatch, Criteria criteria,
                                  IOServiceMatchingCallback callback, void* refcon);
    // A new port's number (core/NotificationPort.h).
    std::uint64_t openPort();
    // Ends every notification of the port and forgets it (before the port is freed).
    void closePort(std::uint64_t port);
    // The port's run-loop source, on its loop's thread: `deliver` runs the callbacks of the
    // port's notifications that have services waiting; `served` (its first turn) starts the
    // watch if none stands. Nothing for a port that is closed.
    void deliver(std::uint64_t port);
    void served(std::uint64_t port);

    // A copy of a service's entry; nothing for an unknown or terminated service.
    std::optional<backend::Node> attachedNode(io_service_t service);

    kern_return_t retain(io_object_t object);
    kern_return_t release(io_object_t object);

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

    using Signals = std::vector<std::shared_ptr<platform::foundation::RunLoopSource>>;
    struct Notification {
        std::uint64_t port;
        std::shared_ptr<platform::foundation::RunLoopSource> source; // the port's
        bool firstMatch;
        Criteria criteria;
        IOServiceMatchingCallback callback;
        void* refcon;
        bool pending = false; // services offered since its port last delivered
    };

    void dropIfUnused(std::map<io_service_t, Service>::iterator it);
    // Under m_mutex: gives a service to the notifications of the kind that want it and adds
    // their iterators to `notified`.
    void offerLocked(io_service_t id, Service& service, bool firstMatch, std::vector<io_iterator_t>& notified);
    // Lists the bus (m_syncMutex held) and returns the sources to signal.
    Signals syncLocked();
    static void signal(Signals const& sources);
    // Runs a notification's callback if it is still registered (its port's loop's thread).
    void deliverTo(io_iterator_t iterator);
    // Starts or stops watching the bus as served notifications come and go, deciding and acting
    // under m_watchMutex so that concurrent changes cannot leave a served notification without a
    // watch; lists the bus after a start. Outside m_mutex and m_syncMutex.
    void updateWatch();

    std::mutex m_watchMutex; // taken before m_syncMutex and m_mutex
    bool m_watching = false;
    std::unique_ptr<backend::BusWatch> m_watch; // null when the bus cannot tell

    std::mutex m_syncMutex; // one listing at a time, so an older listing never undoes a newer one
    std::mutex m_mutex;
    io_object_t m_nextId = 1;
    std::map<std::string, io_service_t> m_attachedByKey;
    std::map<io_service_t, Service> m_services;
    std::map<io_iterator_t, std::deque<io_service_t>> m_iterators;
    std::map<io_connect_t, std::shared_ptr<backend::UserClient>> m_connections;
    std::map<io_iterator_t, Notification> m_notifications; // by their iterator
    std::uint64_t m_nextPort = 1;
    std::set<std::uint64_t> m_openPorts;
    std::set<std::uint64_t> m_servedPorts; // open ports whose source's loop has turned with it
    std::atomic<long> m_others{0};
};

} // namespace platform::iokit::core
