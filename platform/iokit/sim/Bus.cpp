/*
 * Runs the process-wide simulated USB bus. Devices are plugged in now or after a delay, and get a
 * fresh attachment number on each plug. They are listed as registry nodes whose pipes and legacy
 * clients hold only a weak device reference plus that number. Delayed plugs are promoted lazily
 * when nodes() lists the bus. One mutex guards bus state and another guards listeners, and
 * listeners are told of each change after the state lock is released.
 */
#include "platform/iokit/sim/Bus.h"

#include <algorithm>

namespace platform::iokit::sim {

// An attachment's default pipe: the device is not kept alive by the services that name it.
class Bus::Pipe final : public backend::UsbDevice {
public:
    // A weak reference, so a listed node does not keep a released device alive; lock() failing
    // yields kIOReturnNoDevice.
    Pipe(std::weak_ptr<Device> device, std::uint64_t attachment) : m_device(std::move(device)), m_attachment(attachment) {}
    IOReturn controlTransfer(backend::ControlSetup const& setup, std::uint8_t* data, std::uint32_t& done) override;
    // Read from the bus at each call, so a later setMaxControlTransferLength also applies to pipes
    // already handed out.
    std::uint32_t maxControlTransferLength() const override { return Bus::instance().maxControlTransferLength(); }
    bool simulated() const override { return true; }

private:
    std::weak_ptr<Device> m_device;
    std::uint64_t m_attachment;
};

class Bus::LegacyClient final : public backend::UserClient {
public:
    LegacyClient(std::weak_ptr<Device> device, std::uint64_t attachment)
        : m_device(std::move(device)), m_attachment(attachment)
    {
    }
    IOReturn callMethod(std::uint32_t selector, void* outStruct, std::size_t& outSize) override;

private:
    std::weak_ptr<Device> m_device;
    std::uint64_t m_attachment;
};

IOReturn Bus::Pipe::controlTransfer(backend::ControlSetup const& setup, std::uint8_t* data, std::uint32_t& done)
{
    auto device = m_device.lock();
    // The device gets the attachment this pipe was made for, so transfers of an earlier attachment
    // can fail after a replug.
    return device ? Bus::transfer(*device, m_attachment, setup, data, done) : kIOReturnNoDevice;
}

IOReturn Bus::LegacyClient::callMethod(std::uint32_t selector, void* outStruct, std::size_t& outSize)
{
    auto device = m_device.lock();
    return device ? Bus::callLegacy(*device, m_attachment, selector, outStruct, outSize) : kIOReturnNoDevice;
}

IOReturn Bus::transfer(Device& device, std::uint64_t attachment, ControlSetup const& setup, std::uint8_t* data,
                       std::uint32_t& done)
{
    return device.transfer(attachment, setup, data, done);
}

IOReturn Bus::callLegacy(Device& device, std::uint64_t attachment, std::uint32_t selector, void* out,
                         std::size_t& outSize)
{
    return device.callLegacy(attachment, selector, out, outSize);
}

Bus& Bus::instance()
{
    static Bus bus;
    return bus;
}

void Bus::attachLocked(std::shared_ptr<Device> const& device)
{
    // Plugging now cancels any delayed plug of the same device, even when the device is already
    // attached.
    std::erase_if(m_pending, [&](Pending const& p) { return p.device == device; });
    // An attached device keeps its number, so plugging it twice changes nothing.
    if (device->m_attachment.load() != 0)
        return;
    // Numbers only grow, so a replug after unplug gets a new one (3, then 4), and pipes still
    // holding 3 no longer match.
    device->m_attachment.store(++m_lastAttachment);
    m_plugged.push_back(device);
}

void Bus::promoteDueLocked()
{
    auto const now = platform::darwin::now();
    // Collected first because attachLocked erases from m_pending, which would invalidate the loop
    // over it.
    std::vector<std::shared_ptr<Device>> due;
    for (auto const& pending : m_pending) {
        if (pending.due <= now)
            due.push_back(pending.device);
    }
    for (auto const& device : due)
        attachLocked(device);
}

void Bus::plug(std::shared_ptr<Device> const& device)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        attachLocked(device);
    }
    tell(platform::darwin::now());
}

void Bus::plugAfter(std::shared_ptr<Device> const& device, platform::darwin::Duration delay)
{
    platform::darwin::TimePoint const due = platform::darwin::now() + delay;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An attached device ignores the delayed plug; an earlier pending plug is replaced, so
        // only the newest due time stays.
        if (device->m_attachment.load() != 0)
            return;
        std::erase_if(m_pending, [&](Pending const& p) { return p.device == device; });
        m_pending.push_back({device, due});
    }
    // Listeners learn the due time now; the device appears only in a listing taken at or after it.
    tell(due);
}

void Bus::unplug(Device& device)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Compared by address, because only a reference to the device is given.
        std::erase_if(m_pending, [&](Pending const& p) { return p.device.get() == &device; });
        // Zeroing the attachment lets Device reject transfers through pipes of the old attachment
        // that callers still hold.
        device.m_attachment.store(0);
        std::erase_if(m_plugged, [&](std::shared_ptr<Device> const& d) { return d.get() == &device; });
    }
    tell(platform::darwin::now());
}

void Bus::removeAll()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto const& device : m_plugged)
            device->m_attachment.store(0);
        m_plugged.clear();
        m_pending.clear();
        // Also resets the transfer limit, so one test's setting does not carry into the next.
        m_maxControlTransferLength = kAnyLength;
    }
    tell(platform::darwin::now());
}

int Bus::addListener(std::function<void(platform::darwin::TimePoint)> changed)
{
    // Due times are copied under m_mutex and reported after it is released, so the two locks are
    // never held together here.
    std::vector<platform::darwin::TimePoint> pending;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto const& p : m_pending)
            pending.push_back(p.due);
    }
    std::lock_guard<std::mutex> lock(m_listenersMutex);
    // The new listener hears each pending plug before it joins the map for later changes.
    for (auto due : pending)
        changed(due);
    int const id = m_nextListener++;
    m_listeners.emplace(id, std::move(changed));
    return id;
}

void Bus::removeListener(int id)
{
    std::lock_guard<std::mutex> lock(m_listenersMutex);
    m_listeners.erase(id);
}

std::size_t Bus::listenerCount()
{
    std::lock_guard<std::mutex> lock(m_listenersMutex);
    return m_listeners.size();
}

void Bus::tell(platform::darwin::TimePoint when)
{
    std::lock_guard<std::mutex> lock(m_listenersMutex);
    // Listeners run with m_listenersMutex held, so a listener must not call an operation that
    // takes it again (plug, unplug, removeAll, addListener, removeListener).
    for (auto const& [id, changed] : m_listeners)
        changed(when);
}

std::vector<backend::Node> Bus::nodes()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Delayed plugs whose due time has passed join the bus here, at the first listing after that
    // time.
    promoteDueLocked();
    std::vector<backend::Node> nodes;
    for (auto const& device : m_plugged) {
        std::uint64_t const attachment = device->m_attachment.load();
        // The key comes from the attachment, such as "sim:4", so a replugged device shows up as a
        // new entry.
        std::string const key = "sim:" + std::to_string(attachment);
        // The device's state lock is held while its identity, HID properties and legacy flag are
        // copied into the nodes.
        std::lock_guard<std::mutex> state(device->m_stateMutex);

        backend::Node usb;
        usb.key = key;
        usb.className = "IOUSBDevice";
        usb.properties = {{"idVendor", device->m_identity.vendorId},
                          {"idProduct", device->m_identity.productId},
                          {"bcdDevice", device->m_identity.releaseNumber}};
        usb.usbDevice = std::make_shared<Pipe>(device, attachment);
        nodes.push_back(std::move(usb));

        if (device->m_hidProperties)
            nodes.push_back({key + ":hid", "IOHIDDevice", *device->m_hidProperties, nullptr, nullptr});
        if (device->m_legacyDriver) {
            nodes.push_back({key + ":legacy", "de_quorv_driver_ZVUSBAudioDevice", {}, nullptr,
                             std::make_shared<LegacyClient>(device, attachment)});
        }
    }
    return nodes;
}

} // namespace platform::iokit::sim
