#pragma once
// The simulated bus of the process. The sim back end lists its devices (Device::plug and the
// operations below put them on it); tests and tools fill it. All operations may be called from
// any thread; a behaviour may call them from inside a request.

#include "platform/darwin/Clock.h"
#include "platform/iokit/Backend.h"
#include "platform/iokit/sim/Device.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::iokit::sim {

class Bus {
public:
    static Bus& instance();

    // Plugs a device in now, as a new attachment; nothing when it is plugged in already. A
    // pending delayed plug of it is cancelled.
    void plug(std::shared_ptr<Device> const& device);
    // Plugs a device in once the process clock has reached now + delay. A device that is
    // plugged in stays so.
    void plugAfter(std::shared_ptr<Device> const& device, platform::darwin::Duration delay);
    // Takes a device off the bus now and cancels a pending plug. Its services terminate at the
    // next listing; transfers of its old attachment fail with kIOReturnNoDevice.
    void unplug(Device& device);
    // Takes every device off and forgets them, and carries control transfers of any length
    // again (a test's clean start).
    void removeAll();

    // The largest data stage of one control transfer, as a real bus has one (Linux usbfs:
    // 4,096 bytes); 65,535 (any wLength) unless set.
    void setMaxControlTransferLength(std::uint32_t length) { m_maxControlTransferLength = length; }
    std::uint32_t maxControlTransferLength() const { return m_maxControlTransferLength; }

    // Tells of changes to the listing: `changed` runs with the time at which the listing changes
    // (now for plug, unplug and removeAll, the due time for plugAfter), on the thread that
    // changed the bus, outside its lock; at once for each delayed plug pending when the listener
    // is added. Returns an id for removeListener.
    int addListener(std::function<void(platform::darwin::TimePoint)> changed);
    // After it returns the listener is not called again.
    void removeListener(int id);
    // The listeners there are now: whether something watches the bus.
    std::size_t listenerCount();

    // The registry entries of the devices plugged in now: an "IOUSBDevice" for each, plus its
    // HID and legacy-driver entries when it has them.
    std::vector<backend::Node> nodes();

private:
    class Pipe;
    class LegacyClient;
    static IOReturn transfer(Device& device, std::uint64_t attachment, ControlSetup const& setup, std::uint8_t* data,
                             std::uint32_t& done);
    static IOReturn callLegacy(Device& device, std::uint64_t attachment, std::uint32_t selector, void* out,
                               std::size_t& outSize);

    struct Pending {
        std::shared_ptr<Device> device;
        platform::darwin::TimePoint due;
    };

    void attachLocked(std::shared_ptr<Device> const& device);
    void tell(platform::darwin::TimePoint when);
    void promoteDueLocked();

    static constexpr std::uint32_t kAnyLength = 0xFFFF;

    std::atomic<std::uint32_t> m_maxControlTransferLength{kAnyLength};
    std::mutex m_mutex;
    std::uint64_t m_lastAttachment = 0;
    std::vector<std::shared_ptr<Device>> m_plugged;
    std::vector<Pending> m_pending;

    std::mutex m_listenersMutex; // held while listeners run, so that removal waits for them
    std::map<int, std::function<void(platform::darwin::TimePoint)>> m_listeners;
    int m_nextListener = 1;
};

} // namespace platform::iokit::sim
