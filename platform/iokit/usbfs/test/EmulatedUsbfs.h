#pragma once
// For test programs only: USB devices emulated at the kernel interface, under the real libusb.
// umockdev's preload library (the test program runs under it, see runUnderUmockdev) diverts
// /sys and /dev into a test bed; each device added here gets a sysfs entry (the descriptors
// libusb reads at enumeration) and a /dev/bus/usb node whose usbfs ioctls are answered here:
// control URBs go to a simulated device's behaviour (platform/iokit/sim), so the same device
// models serve the simulated bus and the real usbfs back end.
//
// The ioctl handler runs on a thread of its own (a GLib main loop); answers are given at
// submission, so a reap finds the URB at once. A device can be made to vanish (every later
// URB fails with ENODEV) or to stop answering (its URBs stay in flight until libusb discards
// them at its time-out).

#include "platform/darwin/test/WaitUntil.h"
#include "platform/iokit/sim/Device.h"

#include <umockdev.h>

#include <sys/ioctl.h>
#include <sys/stat.h>

#include <linux/usbdevice_fs.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <future>
#include <link.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform::iokit::usbfs::test {

// Runs the test program again under umockdev's preload library unless it already runs under
// it. Under AddressSanitizer the sanitizer's run-time must stay first in the list of preloaded
// libraries, so it is named before umockdev's. Call first thing in main (or from a static
// initialiser of the test that needs it). Any other test of the program runs under it too:
// without a test bed the library lets every access through.
inline void runUnderUmockdev()
{
    char const* preload = std::getenv("LD_PRELOAD");
    if (preload && std::strstr(preload, "libumockdev-preload"))
        return;
    std::string libraries;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "libasan."))
                *static_cast<std::string*>(out) = std::string(info->dlpi_name) + ":";
            return 0;
        },
        &libraries);
    libraries += "libumockdev-preload.so.0";
    if (preload && *preload)
        libraries += std::string(":") + preload;
    ::setenv("LD_PRELOAD", libraries.c_str(), 1);
    // The same arguments again.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> words;
    for (std::string word; std::getline(in, word, '\0');)
        words.push_back(word);
    std::vector<char*> args;
    for (auto& word : words)
        args.push_back(word.data());
    args.push_back(nullptr);
    ::execv("/proc/self/exe", args.data());
    std::fprintf(stderr, "cannot run the tests under umockdev's preload library: %s\n", std::strerror(errno));
    std::exit(1);
}

class EmulatedUsbfs {
public:
    EmulatedUsbfs() : m_testbed(newTestbed())
    {
        m_loopThread = std::thread([this] { runLoop(); });
        m_context = answered(m_contextReady.get_future());
    }

    ~EmulatedUsbfs()
    {
        invoke([this] {
            for (auto const& [node, entry] : m_nodes) {
                umockdev_testbed_detach_ioctl(m_testbed, node.c_str(), nullptr);
                g_object_unref(entry->handler);
            }
            g_main_loop_quit(m_loop);
        });
        m_loopThread.join();
        g_object_unref(m_testbed);
    }

    EmulatedUsbfs(EmulatedUsbfs const&) = delete;
    EmulatedUsbfs& operator=(EmulatedUsbfs const&) = delete;

    // Plugs in a device on bus 1 at the address; its descriptors are read from its behaviour.
    // Returns its node, "/dev/bus/usb/001/<address>".
    std::string add(std::shared_ptr<sim::Device> device, int address)
    {
        char node[64];
        std::snprintf(node, sizeof node, "/dev/bus/usb/001/%03d", address);
        std::vector<std::uint8_t> descriptors = descriptor(*device, 0x0100, 18);
        std::vector<std::uint8_t> configuration = descriptor(*device, 0x0200, 9);
        if (configuration.size() >= 4)
            configuration = descriptor(*device, 0x0200, configuration[2] | configuration[3] << 8);
        descriptors.insert(descriptors.end(), configuration.begin(), configuration.end());

        // A device in umockdev-record's format: sysfs path, device node, udev properties,
        // attributes, and the binary "descriptors" attribute in hex.
        std::string const sysPath = "/devices/1-" + std::to_string(address);
        std::string record = "P: " + sysPath + "\nN: " + (node + 5) + "\nE: DEVNAME=" + node +
                             "\nE: DEVTYPE=usb_device\nE: SUBSYSTEM=usb\nA: busnum=1\\n\nA: devnum=" +
                             std::to_string(address) + "\\n\nA: speed=480\\n\nA: bConfigurationValue=1\\n\nH: descriptors=";
        for (std::uint8_t byte : descriptors) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", byte);
            record += hex;
        }
        record += "\n";
        GError* error = nullptr;
        if (!umockdev_testbed_add_from_string(m_testbed, record.c_str(), &error)) {
            std::fprintf(stderr, "EmulatedUsbfs: cannot add %s: %s\n", node, error ? error->message : "?");
            g_clear_error(&error);
        }
        auto entry = std::make_shared<Entry>();
        entry->device = std::move(device);
        bool attached = false;
        invoke([&] {
            entry->handler = umockdev_ioctl_base_new();
            g_signal_connect(entry->handler, "handle-ioctl", G_CALLBACK(&EmulatedUsbfs::onIoctl), entry.get());
            attached = umockdev_testbed_attach_ioctl(m_testbed, node, entry->handler, nullptr);
        });
        if (!attached)
            std::fprintf(stderr, "EmulatedUsbfs: cannot attach an ioctl handler to %s\n", node);
        std::lock_guard lock(m_mutex);
        m_nodes[node] = entry;
        return node;
    }

    // Unplugs a device added before: udev monitors (libusb's and any other of the process) hear
    // its "remove" uevent, then its sysfs entry and node go.
    void remove(std::string const& node)
    {
        std::shared_ptr<Entry> removed;
        {
            std::lock_guard lock(m_mutex);
            removed = m_nodes.at(node);
            m_nodes.erase(node);
        }
        std::string const sysPath = "/sys/devices/1-" + std::to_string(std::stoi(node.substr(node.rfind('/') + 1)));
        umockdev_testbed_uevent(m_testbed, sysPath.c_str(), "remove");
        umockdev_testbed_remove_device(m_testbed, sysPath.c_str());
        invoke([&] {
            umockdev_testbed_detach_ioctl(m_testbed, node.c_str(), nullptr);
            g_object_unref(removed->handler);
        });
    }

    // The device node may be opened by nobody (mode 000), as a node of a device that udev gave
    // no access to; only a process that overrides file permissions still opens it.
    void denyAccess(std::string const& node)
    {
        std::string const path = std::string(std::getenv("UMOCKDEV_DIR")) + node;
        if (::chmod(path.c_str(), 0) != 0)
            std::fprintf(stderr, "EmulatedUsbfs: cannot change the mode of %s: %s\n", path.c_str(), std::strerror(errno));
    }
    // After `urbs` more control URBs, the device's URBs fail with ENODEV, as those of a device
    // that was unplugged.
    void vanish(std::string const& node, int urbs = 0) { entry(node).urbsBeforeVanishing = urbs; }
    // From now on the device never answers: its URBs stay in flight until discarded.
    void stopAnswering(std::string const& node) { entry(node).silent = true; }
    // The interfaces claimed now, and how many claims there were in all.
    std::set<unsigned> claimedInterfaces(std::string const& node)
    {
        Entry& e = entry(node);
        std::lock_guard lock(e.mutex);
        return e.claimed;
    }
    int claims(std::string const& node)
    {
        Entry& e = entry(node);
        std::lock_guard lock(e.mutex);
        return e.claimCount;
    }
    // The SETUP packets of the control URBs the device received, in order.
    std::vector<sim::ControlSetup> requests(std::string const& node)
    {
        Entry& e = entry(node);
        std::lock_guard lock(e.mutex);
        return e.requests;
    }

private:
    // GLib starts its worker thread, and the descriptor that wakes it, when GTask's type is first
    // used. umockdev's own thread uses it once it starts listening, some time after the testbed
    // is made; used here first, the two are there when the testbed is, and a test that counts
    // the process's threads and descriptors does not see them come in the middle.
    static UMockdevTestbed* newTestbed()
    {
        g_type_ensure(G_TYPE_TASK);
        return umockdev_testbed_new();
    }

    struct Entry {
        std::shared_ptr<sim::Device> device;
        UMockdevIoctlBase* handler = nullptr;
        std::atomic<bool> vanished{false};
        std::atomic<int> urbsBeforeVanishing{-1}; // none: stays
        std::atomic<bool> silent{false};
        std::mutex mutex;
        std::deque<usbdevfs_urb*> done;
        std::set<usbdevfs_urb*> inFlight;
        std::set<unsigned> claimed;
        int claimCount = 0;
        std::vector<sim::ControlSetup> requests;
    };

    // A standard GET_DESCRIPTOR answered by the device's behaviour directly.
    static std::vector<std::uint8_t> descriptor(sim::Device& device, std::uint16_t value, std::uint16_t length)
    {
        std::vector<std::uint8_t> bytes(length);
        sim::Reply const reply = device.behaviour().onControlRequest(device, {0x80, 6, value, 0, length}, bytes);
        bytes.resize(reply.status == kIOReturnSuccess ? std::min<std::uint32_t>(reply.length, length) : 0);
        return bytes;
    }

    Entry& entry(std::string const& node)
    {
        std::lock_guard lock(m_mutex);
        return *m_nodes.at(node);
    }

    // Runs the call on the handler's thread and waits for it.
    template <typename F>
    void invoke(F call)
    {
        std::promise<void> done;
        auto task = [&] {
            call();
            done.set_value();
        };
        g_main_context_invoke(
            m_context,
            [](gpointer data) -> gboolean {
                (*static_cast<decltype(task)*>(data))();
                return G_SOURCE_REMOVE;
            },
            &task);
        answered(done.get_future());
    }

    // The handler's thread answers at once; one that does not within the limit is a fault, and
    // the test program ends with a message rather than hang (the call may still run, and must
    // not find its caller gone).
    template <typename T>
    static T answered(std::future<T> future)
    {
        if (future.wait_for(platform::darwin::test::kWaitLimit) != std::future_status::ready) {
            std::fprintf(stderr, "EmulatedUsbfs: the ioctl handler's thread did not answer\n");
            std::abort();
        }
        return future.get();
    }

    void runLoop()
    {
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        m_loop = g_main_loop_new(context, FALSE);
        m_contextReady.set_value(context);
        g_main_loop_run(m_loop);
        g_main_loop_unref(m_loop);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    // One usbfs ioctl. The client is this process, so the pointers it passes are used as they
    // stand.
    static gboolean onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data)
    {
        auto& e = *static_cast<Entry*>(data);
        UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
        // The argument as the client passed it: a pointer into this very process.
        void* address = nullptr;
        if (arg && arg->data && arg->data_len >= static_cast<gint>(sizeof address))
            std::memcpy(&address, arg->data, sizeof address);
        switch (umockdev_ioctl_client_get_request(client)) {
        case USBDEVFS_GET_CAPABILITIES:
            *static_cast<std::uint32_t*>(address) = USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_NO_PACKET_SIZE_LIM |
                                                    USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
            umockdev_ioctl_client_complete(client, 0, 0);
            return TRUE;
        case USBDEVFS_CLAIMINTERFACE:
        case USBDEVFS_RELEASEINTERFACE: {
            if (e.vanished || e.urbsBeforeVanishing == 0) {
                umockdev_ioctl_client_complete(client, -1, ENODEV);
                return TRUE;
            }
            unsigned const interface = *static_cast<unsigned*>(address);
            std::lock_guard lock(e.mutex);
            if (umockdev_ioctl_client_get_request(client) == USBDEVFS_CLAIMINTERFACE) {
                e.claimed.insert(interface);
                ++e.claimCount;
            } else {
                e.claimed.erase(interface);
            }
            umockdev_ioctl_client_complete(client, 0, 0);
            return TRUE;
        }
        case USBDEVFS_SUBMITURB:
            submit(e, client, static_cast<usbdevfs_urb*>(address));
            return TRUE;
        case USBDEVFS_DISCARDURB: {
            std::lock_guard lock(e.mutex);
            auto* urb = static_cast<usbdevfs_urb*>(address);
            if (!e.inFlight.erase(urb)) {
                umockdev_ioctl_client_complete(client, -1, EINVAL);
                return TRUE;
            }
            urb->status = -ENOENT;
            urb->actual_length = 0;
            e.done.push_back(urb);
            umockdev_ioctl_client_complete(client, 0, 0);
            return TRUE;
        }
        case USBDEVFS_REAPURB:
        case USBDEVFS_REAPURBNDELAY: {
            std::lock_guard lock(e.mutex);
            if (e.done.empty()) {
                umockdev_ioctl_client_complete(client, -1, e.vanished && e.inFlight.empty() ? ENODEV : EAGAIN);
                return TRUE;
            }
            *static_cast<void**>(address) = e.done.front();
            e.done.pop_front();
            umockdev_ioctl_client_complete(client, 0, 0);
            return TRUE;
        }
        default:
            umockdev_ioctl_client_complete(client, -1, ENOTTY);
            return TRUE;
        }
    }

    // A control URB (USB 2.0, 9.3: eight bytes of SETUP, then the data stage) goes to the
    // device's behaviour; the answer is ready for the next reap.
    static void submit(Entry& e, UMockdevIoctlClient* client, usbdevfs_urb* urb)
    {
        if (e.urbsBeforeVanishing == 0)
            e.vanished = true;
        else if (e.urbsBeforeVanishing > 0)
            --e.urbsBeforeVanishing;
        if (e.vanished) {
            umockdev_ioctl_client_complete(client, -1, ENODEV);
            return;
        }
        if (urb->type != USBDEVFS_URB_TYPE_CONTROL || urb->buffer_length < 8) {
            umockdev_ioctl_client_complete(client, -1, EINVAL);
            return;
        }
        std::lock_guard lock(e.mutex);
        umockdev_ioctl_client_complete(client, 0, 0);
        if (e.silent) {
            e.inFlight.insert(urb);
            return;
        }
        auto* const bytes = static_cast<std::uint8_t*>(urb->buffer);
        sim::ControlSetup const setup{bytes[0], bytes[1], static_cast<std::uint16_t>(bytes[2] | bytes[3] << 8),
                                      static_cast<std::uint16_t>(bytes[4] | bytes[5] << 8),
                                      static_cast<std::uint16_t>(bytes[6] | bytes[7] << 8)};
        e.requests.push_back(setup);
        std::span<std::uint8_t> data(bytes + 8, std::min<std::size_t>(setup.wLength, urb->buffer_length - 8));
        sim::Reply const reply = e.device->behaviour().onControlRequest(*e.device, setup, data);
        urb->status = reply.status == kIOReturnSuccess ? 0 : reply.status == kIOUSBPipeStalled ? -EPIPE : -EPROTO;
        urb->actual_length = reply.status == kIOReturnSuccess
                                 ? static_cast<int>(std::min<std::size_t>(reply.length, data.size()))
                                 : 0;
        e.done.push_back(urb);
    }

    UMockdevTestbed* m_testbed;
    std::promise<GMainContext*> m_contextReady;
    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    std::thread m_loopThread;
    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<Entry>> m_nodes;
};

} // namespace platform::iokit::usbfs::test
