#pragma once
// Discovery: finds the devices that match a filter and reports each to a device-added callback
// (and, while watching, each that goes away to a device-removed callback). Every use in this
// program is a one-shot synchronous scan: initWithDeviceFilter(filter, false) reports every
// matching device present, on the calling thread, before it returns, and then watches nothing.
// A watching factory (keepWatching true) reports later arrivals and departures from the run
// loop of the thread that started it (CFRunLoopGetCurrent), while that thread runs it in its
// default mode. They are found by listings of the bus: the bus watch's, on the main thread's
// loop (which must run for changes to be seen promptly), and any thread's scan. Each device
// that a watching factory reported is reported gone exactly once when it leaves, whoever lists
// the bus meanwhile (also while its arrival is being reported). A factory
// is called back on the thread that started it and no other, and is used (started, fed, stopped,
// destroyed) on that one thread; factories on different threads are independent. A callback may
// stop or restart its own factory (deInit, initWithDeviceFilter): no further call comes from the
// match it ended.

#include "usb/device/USBDeviceFilter.h"
#include "usb/device/USBDeviceInfo.h"
#include "usb/device/USBDeviceOSHandle.h"

#include <functional>
#include <memory>

namespace ZV::ZHL2 {

class USBDeviceFactory {
public:
    using Callback = std::function<void(USBDeviceOSHandle const&, USBDeviceFilter const&)>;
    class OSImpl;

    USBDeviceFactory();
    virtual ~USBDeviceFactory();
    USBDeviceFactory(USBDeviceFactory const&) = delete;
    USBDeviceFactory& operator=(USBDeviceFactory const&) = delete;

    // Replaces both callbacks; either may be empty (an empty one is never called).
    void setCallbacks(Callback added, Callback removed);

    // Starts matching; false for a filter without a class name (nothing else happens) or a
    // failed registration. A factory that was matching stops first. Every matching device
    // present is reported before this returns. With keepWatching false the factory stops again
    // at once; with keepWatching true it goes on matching until deInit or destruction, and
    // devices that arrive or go away are reported from the calling thread's run loop.
    bool initWithDeviceFilter(USBDeviceFilter const& filter, bool keepWatching);
    // Stops matching and releases what it held; no callback runs afterwards. Harmless when idle.
    void deInit();

    bool isInitialised() const { return m_initialised; }

    // A found device's information, read the way the filter's kind requires (0 and 3: the USB
    // device interface; 1: the legacy driver; 2: the HID registry properties); false for any
    // other kind or when it cannot be read. Blocks for the reads.
    static bool getDeviceInfoForOSHandleWithFilter(USBDeviceOSHandle const& handle, USBDeviceFilter const& filter,
                                                   USBDeviceInfo& info, bool withStrings);

private:
    std::unique_ptr<OSImpl> m_osImpl;
    bool m_initialised = false;
    Callback m_deviceAdded;
    Callback m_deviceRemoved;
};

} // namespace ZV::ZHL2
