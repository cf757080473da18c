#pragma once
// The IOKit back end of discovery: registers termination and then first-match notifications for
// a filter (in that order, so that a departure listed while the first matches are reported is
// kept for it) through a port whose source is in the run loop's default mode, drains them at once
// (and again whenever the run loop delivers them), compares ids by hand where the matching
// dictionary cannot, and holds one reference on every service it has seen. No lock: it is
// started, fed and stopped on one thread, the thread that started the match (the port's source
// is in that thread's run loop, which alone calls it back). A callback may stop or restart the
// factory: no further call comes from the match it ended.

#include "platform/iokit/IOKitLib.h"
#include "usb/discovery/USBDeviceFactory.h"

#include <cstdint>
#include <map>

namespace ZV::ZHL2 {

class USBDeviceFactory::OSImpl {
public:
    explicit OSImpl(USBDeviceFactory& factory);
    ~OSImpl();
    OSImpl(OSImpl const&) = delete;
    OSImpl& operator=(OSImpl const&) = delete;

    // Stops a match in progress first.
    bool initWithDeviceFilter(USBDeviceFilter const& filter);
    // Safe at any time and more than once, from a callback too.
    void deInit();
    // Whether the initWithDeviceFilter that returned last was cut short by a callback that
    // stopped or restarted the factory.
    bool wasInterrupted() const { return m_interrupted; }

    static void onDeviceAdded(void* refcon, platform::iokit::io_iterator_t iterator);
    static void onDeviceRemoved(void* refcon, platform::iokit::io_iterator_t iterator);

private:
    bool isWanted(platform::iokit::io_service_t service) const;
    // Calls a callback, if set, for a service.
    void report(Callback const& callback, platform::iokit::io_service_t service);

    USBDeviceFactory& m_factory;
    USBDeviceFilter m_filter;
    bool m_filterByIds = false;
    platform::iokit::IONotificationPortRef m_notificationPort = nullptr;
    platform::iokit::io_iterator_t m_firstMatchIterator = 0;
    platform::iokit::io_iterator_t m_terminateIterator = 0;
    // Service -> accepted and reported; one reference held on each key.
    std::map<platform::iokit::io_service_t, bool> m_seenServices;
    std::uint64_t m_match = 0; // counts stops: a start sees whether a callback stopped it
    bool m_interrupted = false;
};

} // namespace ZV::ZHL2
