#include "platform/iokit/usbfs/UsbfsBackend.h"

#include "platform/iokit/usbfs/ErrorMap.h"

#include "platform/foundation/runloop/RunLoop.h"

#include <cstdio>
#include <libudev.h>
#include <libusb.h>
#include <mutex>
#include <string>

namespace platform::iokit::usbfs {
namespace {

// One libusb context, shared by the bus and every device opened through it, so that it ends
// only after the last of them.
class Context {
public:
    Context()
    {
        int const result = libusb_init(&m_context);
        if (result < 0) {
            mapError(result, "libusb_init");
            m_context = nullptr;
        }
    }
    ~Context()
    {
        if (m_context)
            libusb_exit(m_context);
    }
    Context(Context const&) = delete;
    Context& operator=(Context const&) = delete;

    libusb_context* get() const { return m_context; }

private:
    libusb_context* m_context = nullptr;
};

class Device final : public backend::UsbDevice {
public:
    Device(std::shared_ptr<Context> context, libusb_device* device, std::uint16_t vendorId)
        : m_context(std::move(context)), m_device(libusb_ref_device(device)), m_vendorId(vendorId)
    {
    }
    ~Device() override
    {
        if (m_handle)
            libusb_close(m_handle);
        libusb_unref_device(m_device);
    }

    IOReturn controlTransfer(backend::ControlSetup const& setup, std::uint8_t* data, std::uint32_t& done) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Opened on first use: listing devices must not need access rights to them.
        if (!m_handle) {
            int const opened = libusb_open(m_device, &m_handle);
            if (opened < 0) {
                m_handle = nullptr;
                return opened == LIBUSB_ERROR_ACCESS ? reportNoAccess() : mapError(opened, "libusb_open");
            }
        }
        // A request to an interface needs that interface claimed (a kernel driver bound to the
        // device's other interfaces stays bound); it is released again at once, so that the
        // device is never held between requests.
        bool const toInterface = (setup.bmRequestType & kRecipientMask) == kRecipientInterface;
        int const interface = setup.wIndex & 0xFF;
        if (toInterface) {
            int const claimed = libusb_claim_interface(m_handle, interface);
            if (claimed < 0)
                return mapError(claimed, "libusb_claim_interface");
        }
        int const result = libusb_control_transfer(
            m_handle, setup.bmRequestType, setup.bRequest, setup.wValue, setup.wIndex, data, setup.wLength,
            static_cast<unsigned>(backend::kControlTransferTimeout.count()));
        if (toInterface)
            libusb_release_interface(m_handle, interface);
        if (result < 0)
            return mapError(result, "libusb_control_transfer");
        done = static_cast<std::uint32_t>(result);
        return kIOReturnSuccess;
    }

    // libusb refuses a longer control transfer on Linux: usbfs copies the data stage through one
    // page.
    std::uint32_t maxControlTransferLength() const override { return kLongestControlTransfer; }

private:
    static constexpr std::uint32_t kLongestControlTransfer = 4096;
    static constexpr std::uint8_t kRecipientMask = 0x1F;
    static constexpr std::uint8_t kRecipientInterface = 0x01; // USB 2.0, 9.3.1

    // The one message for a device node the user may not open, once per device: it names the
    // node and how to get access without root.
    IOReturn reportNoAccess()
    {
        if (!m_accessReported) {
            m_accessReported = true;
            char node[32];
            std::snprintf(node, sizeof node, "/dev/bus/usb/%03u/%03u", libusb_get_bus_number(m_device),
                          libusb_get_device_address(m_device));
            std::fprintf(stderr,
                         "usbfs: no permission to open %s (USB vendor id %04x). To use the device without root, "
                         "add a udev rule such as\n  SUBSYSTEM==\"usb\", ATTR{idVendor}==\"%04x\", "
                         "TAG+=\"uaccess\"\nin /etc/udev/rules.d/70-zv-usb.rules, then run "
                         "\"sudo udevadm control --reload\" and plug the device in again (see the README).\n",
                         node, m_vendorId, m_vendorId);
        }
        return kIOReturnNotPrivileged;
    }

    std::shared_ptr<Context> m_context;
    libusb_device* m_device;
    std::uint16_t m_vendorId;
    std::mutex m_mutex;
    libusb_device_handle* m_handle = nullptr;
    bool m_accessReported = false;
};

// The key names the port and the address: a device that re-enumerates gets a new address and
// so a new key.
std::string keyOf(libusb_device* device)
{
    std::uint8_t ports[8];
    int const depth = libusb_get_port_numbers(device, ports, sizeof ports);
    std::string key = "usbfs:" + std::to_string(libusb_get_bus_number(device)) + "-";
    for (int i = 0; i < depth; ++i)
        key += (i ? "." : "") + std::to_string(ports[i]);
    return key + "@" + std::to_string(libusb_get_device_address(device));
}

// Arrivals and departures of USB devices as udev announces them (after its rules have run, so
// that a new device node is ready to open). The monitor's socket is read by the main run loop;
// the messages only say that the listing may have changed. The socket is closed when the watch
// ends, after the run loop has let go of it.
class Watch final : public backend::BusWatch {
public:
    explicit Watch(std::function<void()> changed)
    {
        udev* context = udev_new();
        if (!context) {
            reportFailure("udev_new failed");
            return;
        }
        udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
        udev_unref(context); // the monitor keeps its own reference
        if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor, "usb", "usb_device") < 0
            || udev_monitor_enable_receiving(monitor) < 0) {
            reportFailure("no udev monitor");
            if (monitor)
                udev_monitor_unref(monitor);
            return;
        }
        // Shared with the reader's closure, which the main run loop may let go of only after the
        // watch has ended on another thread.
        auto shared = std::shared_ptr<udev_monitor>(monitor, &udev_monitor_unref);
        m_monitor = shared;
        m_readable = platform::foundation::RunLoop::main().addFileDescriptor(
            udev_monitor_get_fd(monitor),
            [shared, changed = std::move(changed)] {
                // The socket does not block: read every message there is, then list once.
                while (udev_device* device = udev_monitor_receive_device(shared.get()))
                    udev_device_unref(device);
                changed();
            },
            platform::foundation::kCFRunLoopCommonModes);
        if (!m_readable) {
            reportFailure("the run loop cannot wait for its socket");
            m_monitor.reset();
        }
    }
    ~Watch() override
    {
        if (m_readable)
            platform::foundation::RunLoop::main().removeFileDescriptor(m_readable);
    }
    Watch(Watch const&) = delete;
    Watch& operator=(Watch const&) = delete;

private:
    // Once per process: a watch starts again whenever a watching factory starts, and the reason
    // does not change.
    static void reportFailure(char const* reason)
    {
        static std::once_flag s_reported;
        std::call_once(s_reported, [reason] {
            std::fprintf(stderr, "usbfs: cannot watch for USB devices (%s): arrivals and departures are seen by the "
                                 "next scan only\n", reason);
        });
    }

    // Keeps the socket open until the run loop no longer watches it (removeFileDescriptor waits
    // for a read in progress on the main thread).
    std::shared_ptr<udev_monitor> m_monitor;
    int m_readable = 0;
};

class Bus final : public backend::Bus {
public:
    Bus() : m_context(std::make_shared<Context>()) {}

    std::unique_ptr<backend::BusWatch> watch(std::function<void()> changed) override
    {
        return std::make_unique<Watch>(std::move(changed));
    }

    std::vector<backend::Node> nodes() override
    {
        std::vector<backend::Node> nodes;
        if (!m_context->get())
            return nodes;
        libusb_device** list = nullptr;
        ssize_t const count = libusb_get_device_list(m_context->get(), &list);
        if (count < 0) {
            mapError(static_cast<int>(count), "libusb_get_device_list");
            return nodes;
        }
        for (ssize_t i = 0; i < count; ++i) {
            libusb_device_descriptor descriptor{};
            int const result = libusb_get_device_descriptor(list[i], &descriptor);
            if (result < 0) {
                mapError(result, "libusb_get_device_descriptor");
                continue;
            }
            backend::Node node;
            node.key = keyOf(list[i]);
            node.className = "IOUSBDevice";
            node.properties = {{"idVendor", descriptor.idVendor},
                               {"idProduct", descriptor.idProduct},
                               {"bcdDevice", descriptor.bcdDevice}};
            node.usbDevice = std::make_shared<Device>(m_context, list[i], descriptor.idVendor);
            nodes.push_back(std::move(node));
        }
        libusb_free_device_list(list, 1);
        return nodes;
    }

private:
    std::shared_ptr<Context> m_context;
};

} // namespace

std::unique_ptr<backend::Bus> makeBus(bool) { return std::make_unique<Bus>(); }

} // namespace platform::iokit::usbfs
