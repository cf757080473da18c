#pragma once
// The device-specific part of the updater: finds the Vireo Pilota Q7, reads its firmware
// version, switches it into DFU mode and writes the carried image to it on a worker thread.
// Knows nothing of the user interface; the app module binds its operations into the
// configuration's callbacks.
//
// Every operation but flashFirmwares runs on the main thread. The worker uses the device alone
// while it runs; meanwhile the main thread calls only isUpdateRunning and
// applicationCloseRequest, which touch the thread object, not the device.

#include "usb/device/USBDeviceFilter.h"
#include "usb/device/USBDeviceInfo.h"
#include "usb/device/USBDeviceOSHandle.h"
#include "usb/dfu/DFUDevice.h"

#include <atomic>
#include <cstdint>
#include <string>

#include <boost/thread/thread.hpp>

namespace ZV {

namespace UIA {
class StandaloneWindow;
}
namespace ZWL {
template <class WindowBase>
class Window;
}

class VPQ7UpdaterUpgradeLogic {
public:
    // Result codes of a download, stored once at the worker's end.
    enum : std::int32_t {
        kResultRunning = 0,
        kResultWritten = 1,
        kResultNotInUpdateMode = -1,
        kResultWriteFailed = -2,
    };

    VPQ7UpdaterUpgradeLogic() = default;
    // Waits for a worker that still runs: the device and the result integer must outlive it.
    ~VPQ7UpdaterUpgradeLogic();
    VPQ7UpdaterUpgradeLogic(VPQ7UpdaterUpgradeLogic const&) = delete;
    VPQ7UpdaterUpgradeLogic& operator=(VPQ7UpdaterUpgradeLogic const&) = delete;

    // One-shot scans for the target in application mode, then in DFU mode; connects the
    // device to what they find. Returns the device's connected flag. Blocks for the scans.
    bool connectInNormalMode();
    // Device-added callback of those scans.
    void onDeviceFound(ZHL2::USBDeviceOSHandle const& handle, ZHL2::USBDeviceFilter const& filter);
    // Brings a connected device into DFU mode (detach, 2.5 s wait, search by serial number).
    bool resetIntoUpdateMode();
    // Finds the device again in DFU mode.
    bool connectInUpdateMode();
    // Starts the download worker when the device is connected in DFU mode (result 0), else
    // stores -1. True when a worker was started; never while another one still runs.
    bool performUpdate(std::atomic<std::int32_t>& result);
    // The worker's body: write, abort on failure, back to application mode, disconnect, 5 s
    // wait (its only interruption point), then the result.
    void flashFirmwares(std::atomic<std::int32_t>& result);
    // The device's identity and installed version, the carried version, and whether the
    // installed one is older.
    void getDeviceInfo(ZHL2::USBDeviceInfo& info, std::string& installed, std::string& newest, bool& updateAvailable);
    // True while a worker runs; joins a finished one. Blocks for up to 500 ms.
    bool isUpdateRunning();
    // At quit: waits up to 500 ms more for the worker, then asks it to stop at its final wait.
    void applicationCloseRequest();
    // Bound into the configuration for a debug window; this product has none.
    void createDebugWindow(ZWL::Window<UIA::StandaloneWindow>* window) {}

    ZHL2::DFUDevice const& device() const { return m_device; }

private:
    bool connectedInDFUMode() const;
    // Joins the worker if it ends within the duration on the process clock.
    bool joinWorkerWithin(std::chrono::milliseconds duration);

    ZHL2::DFUDevice m_device;
    boost::thread m_worker;
};

} // namespace ZV
