/*
 * Simulates one USB device's side of control transfers and legacy user-client calls. Each request
 * first passes a check that the caller's attachment is still the current one. It is then either
 * answered by an injected fault or handed to the Behaviour on a private buffer, clamped, copied
 * back and logged. Two mutexes split the work: m_requestMutex runs one request at a time, and
 * m_stateMutex guards the settings, faults and log for short critical sections only. Bus owns
 * attachment numbers and reaches the private transfer entry points as a friend.
 */
#include "platform/iokit/sim/Device.h"

#include "platform/iokit/sim/Bus.h"

#include <algorithm>
#include <cstring>

namespace platform::iokit::sim {
namespace {
// Counts Devices constructed and not yet destroyed, process-wide; atomic because devices are made
// and dropped on any thread.
std::atomic<long> s_live{0};
}

std::shared_ptr<Device> Device::create(Identity identity, std::unique_ptr<Behaviour> behaviour)
{
    // Plain new, because the constructor is private to make_shared; the result must be
    // shared-owned since plug and replugAfter call shared_from_this.
    return std::shared_ptr<Device>(new Device(identity, std::move(behaviour)));
}

Device::Device(Identity identity, std::unique_ptr<Behaviour> behaviour)
    : m_behaviour(std::move(behaviour)), m_identity(identity)
{
    ++s_live;
}

Device::~Device() { --s_live; }

long Device::liveCount() { return s_live.load(); }

Identity Device::identity() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_identity;
}

void Device::setIdentity(Identity identity)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_identity = identity;
}

void Device::setHidProperties(std::optional<backend::Properties> properties)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_hidProperties = std::move(properties);
}

void Device::setLegacyDriver(std::shared_ptr<backend::UserClient> client)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_legacyDriver = std::move(client);
}

void Device::injectFault(Fault fault)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_faults.push_back(std::move(fault));
}

void Device::clearFaults()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_faults.clear();
}

std::vector<LoggedRequest> Device::requestLog() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_log;
}

void Device::clearRequestLog()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_log.clear();
}

void Device::plug() { Bus::instance().plug(shared_from_this()); }

// Takes the device off by reference: the bus needs no ownership to drop it.
void Device::unplug() { Bus::instance().unplug(*this); }

void Device::replugAfter(platform::darwin::Duration delay)
{
    // Held so the device stays alive across the unplug even if the bus held the only other owner,
    // and can be handed to plugAfter.
    auto self = shared_from_this();
    Bus::instance().unplug(*this);
    Bus::instance().plugAfter(self, delay);
}

std::optional<Fault> Device::takeFault(ControlSetup const& setup)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    // A request counts against every skipping fault it reaches. For example, after(1).repeat(2)
    // lets the first matching request through and strikes the next two; the second strike erases
    // it.
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        // An empty matcher accepts every request.
        if (it->matches && !it->matches(setup))
            continue;
        if (it->skip > 0) {
            --it->skip;
            continue;
        }
        // Copied before the erase, which invalidates it; times of zero or less is never
        // decremented here, so such a fault never ends.
        Fault fault = *it;
        if (it->times > 0 && --it->times == 0)
            m_faults.erase(it);
        return fault;
    }
    return std::nullopt;
}

void Device::log(ControlSetup const& setup, std::uint8_t const* data, IOReturn status, std::uint32_t length)
{
    LoggedRequest entry{setup, {}, status, length, platform::darwin::now()};
    // OUT data is what the host sent; IN data is what the device answered.
    std::uint32_t const bytes = setup.isIn() ? (status == kIOReturnSuccess ? length : 0) : setup.wLength;
    if (data && bytes)
        entry.data.assign(data, data + bytes);
    // The entry is built before locking, so the state mutex covers only the push.
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_log.push_back(std::move(entry));
}

IOReturn Device::transfer(std::uint64_t attachment, ControlSetup const& setup, std::uint8_t* data, std::uint32_t& done)
{
    // Serialises whole requests per device; concurrent transfers from several threads queue here.
    std::lock_guard<std::mutex> lock(m_requestMutex);
    // A handle from an earlier attachment fails even after a replug, because every plug gives a
    // new number.
    if (m_attachment.load() != attachment)
        return kIOReturnNoDevice;

    std::optional<Fault> const fault = takeFault(setup);
    IOReturn status = kIOReturnSuccess;
    std::uint32_t length = 0;
    // These kinds replace the answer: the behaviour is not called, zero length is logged and done
    // is left untouched.
    if (fault && fault->kind != Fault::Kind::ShortTransfer) {
        switch (fault->kind) {
        case Fault::Kind::Stall: status = kIOUSBPipeStalled; break;
        case Fault::Kind::Status: status = fault->status; break;
        case Fault::Kind::Timeout:
            // Sleeps on the process clock, so under a virtual clock the test's time moves by
            // exactly the time-out.
            platform::darwin::sleepFor(backend::kControlTransferTimeout);
            status = kIOUSBTransactionTimeout;
            break;
        case Fault::Kind::Vanish:
            if (fault->replugAfter)
                replugAfter(*fault->replugAfter);
            else
                unplug();
            status = kIOReturnNoDevice;
            break;
        case Fault::Kind::ShortTransfer: break;
        }
        log(setup, data, status, 0);
        return status;
    }

    // The behaviour works on a buffer of its own, so that whatever it claims to have moved the
    // caller's buffer is never touched beyond wLength.
    std::vector<std::uint8_t> buffer(setup.wLength);
    // The behaviour sees the host's OUT bytes; for IN the buffer starts zeroed.
    if (!setup.isIn() && setup.wLength)
        std::memcpy(buffer.data(), data, setup.wLength);
    Reply const reply = m_behaviour->onControlRequest(*this, setup, buffer);
    status = reply.status;
    // A behaviour claiming 300 bytes for wLength 20 yields 20; a ShortTransfer fault with
    // shortLength 5 then yields 5.
    length = std::min<std::uint32_t>(reply.length, setup.wLength);
    if (fault)
        length = std::min(length, fault->shortLength);
    // done is written only on success, so a failed request leaves the caller's value as it was.
    if (status == kIOReturnSuccess) {
        if (setup.isIn() && length)
            std::memcpy(data, buffer.data(), length);
        done = length;
    }
    log(setup, setup.isIn() ? buffer.data() : data, status, length);
    return status;
}

IOReturn Device::callLegacy(std::uint64_t attachment, std::uint32_t selector, void* out, std::size_t& outSize)
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    if (m_attachment.load() != attachment)
        return kIOReturnNoDevice;
    std::shared_ptr<backend::UserClient> client;
    {
        std::lock_guard<std::mutex> state(m_stateMutex);
        // The client is copied under the state mutex and called with it released, so it can be
        // replaced meanwhile while this call keeps its own reference.
        client = m_legacyDriver;
    }
    return client ? client->callMethod(selector, out, outSize) : kIOReturnNoDevice;
}

} // namespace platform::iokit::sim
