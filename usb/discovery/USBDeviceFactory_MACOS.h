#pragma once
// The IOKit back end of discovery: registers first-match and termination notifications for a
// filter through a port whose source is in the run loop's default mode, drains them at once
// (and again whenever the run loop delivers them), compares ids by hand where the matching
// dictionary cannot, and holds one reference on every service it has seen. No lock: it is
// started, fed and stopped on one thread.

#include "platform/iokit/IOKitLib.h"
#include "usb/discovery/USBDeviceFactory.h"

#include <map>

namespace ZV::ZHL2 {

class USBDeviceFactory::OSImpl {
public:
    explicit OSImpl(USBDeviceFactory& factory);
    ~OSImpl();
    OSImpl(OSImpl const&) = delete;
    OSImpl& operator=(OSImpl const&) = delete;

    bool initWithDeviceFilter(USBDeviceFilter const& filter);
    // Safe at any time and more than once.
    void deInit();

    static void onDeviceAdded(void* refcon, platform::iokit::io_iterator_t iterator);
    static void onDeviceRemoved(void* refcon, platform::iokit::io_iterator_t iterator);

private:
    bool isWanted(platform::iokit::io_service_t service) const;
    // Drops what a termination iterator yields while it is being armed.
    void dropTerminated(platform::iokit::io_iterator_t iterator);

    USBDeviceFactory& m_factory;
    USBDeviceFilter m_filter;
    bool m_filterByIds = false;
    platform::iokit::IONotificationPortRef m_notificationPort = nullptr;
    platform::iokit::io_iterator_t m_firstMatchIterator = 0;
    platform::iokit::io_iterator_t m_terminateIterator = 0;
    // Service -> accepted and reported; one reference held on each key.
    std::map<platform::iokit::io_service_t, bool> m_seenServices;
};

} // namespace ZV::ZHL2
