#pragma once
// For the tests of a watching factory: records what its callbacks report, and on which thread,
// and runs the main run loop until the report a test waits for has come.

#include "usb/discovery/USBDeviceFactory.h"

#include "platform/foundation/runloop/RunLoop.h"

#include <chrono>
#include <functional>
#include <vector>

namespace ZV::ZHL2::test {

struct WatchRecorder {
    std::vector<unsigned> added;
    std::vector<unsigned> removed;
    int offMainThread = 0;

    void attach(USBDeviceFactory& factory)
    {
        factory.setCallbacks(
            [this](USBDeviceOSHandle const& handle, USBDeviceFilter const&) { note(added, handle); },
            [this](USBDeviceOSHandle const& handle, USBDeviceFilter const&) { note(removed, handle); });
    }

    // Runs the main run loop in its default mode until `done` holds; false when it still does
    // not after `patience` of real time. Each run is short in process time (the clock may be a
    // virtual one, which these runs move on), so a report from another thread is seen soon.
    static bool runUntil(std::function<bool()> const& done, std::chrono::seconds patience = std::chrono::seconds(20))
    {
        auto const giveUp = std::chrono::steady_clock::now() + patience;
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            platform::foundation::RunLoop::main().runMode(platform::foundation::kCFRunLoopDefaultMode,
                                                          platform::darwin::now() + std::chrono::milliseconds(50),
                                                          true);
        }
        return true;
    }

private:
    void note(std::vector<unsigned>& list, USBDeviceOSHandle const& handle)
    {
        if (!platform::foundation::isMainThread())
            ++offMainThread;
        list.push_back(handle.m_service);
    }
};

} // namespace ZV::ZHL2::test
