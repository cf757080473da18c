#pragma once
// One simulated USB device. It lives in the process, owned by shared pointers (the test, the
// bus while it is plugged in); it can be plugged in, taken off, and plugged in again after a
// delay on the process clock, each time as a new attachment with a new service. Its answers
// come from its Behaviour; faults injected here act on top of them; every request it receives
// is logged. All operations may be called from any thread.

#include "platform/darwin/Clock.h"
#include "platform/iokit/Backend.h"
#include "platform/iokit/sim/Behaviour.h"
#include "platform/iokit/sim/Fault.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::iokit::sim {

// The ids the host reads from the device descriptor at enumeration.
struct Identity {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t releaseNumber = 0; // bcdDevice
};

// One request as the device saw it.
struct LoggedRequest {
    ControlSetup setup;
    std::vector<std::uint8_t> data; // OUT: the bytes sent; IN: the bytes answered
    IOReturn status = kIOReturnSuccess;
    std::uint32_t length = 0;
    platform::darwin::TimePoint at;
};

class Device : public std::enable_shared_from_this<Device> {
public:
    static std::shared_ptr<Device> create(Identity identity, std::unique_ptr<Behaviour> behaviour);
    ~Device();
    Device(Device const&) = delete;
    Device& operator=(Device const&) = delete;

    // The ids; a change is seen by the host from the next attachment on (re-enumeration).
    Identity identity() const;
    void setIdentity(Identity identity);

    // The behaviour, owned by the device. Use it only from the behaviour itself or while no
    // request runs (a test setting it up).
    Behaviour& behaviour() { return *m_behaviour; }

    // The device also appears as an "IOHIDDevice" service with these registry properties
    // ("VendorID", "ProductID", "VersionNumber" as numbers; "Manufacturer", "Product",
    // "SerialNumber" as texts), from the next listing on. Without properties it has none.
    void setHidProperties(std::optional<backend::Properties> properties);
    // The device also appears as a service of the legacy audio driver, served by this user
    // client; null removes it.
    void setLegacyDriver(std::shared_ptr<backend::UserClient> client);

    // Faults act in the order injected; a spent fault is dropped.
    void injectFault(Fault fault);
    void clearFaults();

    std::vector<LoggedRequest> requestLog() const;
    void clearRequestLog();

    // On the bus: plugs in now (nothing when already plugged in), takes off now, or takes off
    // now and plugs in again once the process clock has moved on by `delay` (the bus checks
    // whenever it is listed).
    void plug();
    void unplug();
    void replugAfter(platform::darwin::Duration delay);
    bool attached() const { return m_attachment.load() != 0; }

    // Live devices in the process, so tests can prove that none leaks.
    static long liveCount();

private:
    friend class Bus;
    Device(Identity identity, std::unique_ptr<Behaviour> behaviour);

    // A transfer or user-client call of one attachment; kIOReturnNoDevice once the device has
    // left that attachment.
    IOReturn transfer(std::uint64_t attachment, ControlSetup const& setup, std::uint8_t* data, std::uint32_t& done);
    IOReturn callLegacy(std::uint64_t attachment, std::uint32_t selector, void* out, std::size_t& outSize);

    std::optional<Fault> takeFault(ControlSetup const& setup);
    void log(ControlSetup const& setup, std::uint8_t const* data, IOReturn status, std::uint32_t length);

    std::unique_ptr<Behaviour> m_behaviour;
    std::atomic<std::uint64_t> m_attachment{0}; // 0 while off the bus; set by the bus

    std::mutex m_requestMutex; // one request at a time, held while the behaviour answers
    mutable std::mutex m_stateMutex; // guards what follows; never held while calling out
    Identity m_identity;
    std::optional<backend::Properties> m_hidProperties;
    std::shared_ptr<backend::UserClient> m_legacyDriver;
    std::deque<Fault> m_faults;
    std::vector<LoggedRequest> m_log;
};

} // namespace platform::iokit::sim
