#include "updater/VPQ7_ALL/VPQ7UpdaterUpgradeLogic.h"

#include "platform/darwin/Clock.h"
#include "updater/VPQ7_ALL/VireoPilotaQ7Firmware.h"
#include "usb/db/USBDeviceDB.h"
#include "usb/discovery/USBDeviceFactory.h"

#include <chrono>
#include <cstdio>

#include <fmt/printf.h>

namespace ZV {

using namespace std::chrono_literals;

namespace {

std::string versionText(std::uint16_t bcd) { return fmt::sprintf("%d.%d.%d", bcd >> 8, (bcd >> 4) & 0xF, bcd & 0xF); }

} // namespace

VPQ7UpdaterUpgradeLogic::~VPQ7UpdaterUpgradeLogic()
{
    if (m_worker.joinable())
        m_worker.join();
}

bool VPQ7UpdaterUpgradeLogic::connectedInDFUMode() const
{
    return m_device.isConnected() && m_device.dfuMode() == ZHL2::DFUDevice::kModeDFU;
}

bool VPQ7UpdaterUpgradeLogic::connectInNormalMode()
{
    ZHL2::USBDeviceFactory factory;
    factory.setCallbacks([this](ZHL2::USBDeviceOSHandle const& handle,
                                ZHL2::USBDeviceFilter const& filter) { onDeviceFound(handle, filter); },
                         nullptr);
    ZHL2::USBDeviceFilter filter = ZHL2::USBDeviceDB::VireoPilotaQ7DFU;
    factory.initWithDeviceFilter(filter, false);
    if (!m_device.isConnected()) {
        // The same device in DFU mode.
        filter.m_productId = ZHL2::USBDeviceDB::dfuProductIdOf(filter.m_productId);
        factory.initWithDeviceFilter(filter, false);
    }
    factory.deInit();
    return m_device.isConnected();
}

void VPQ7UpdaterUpgradeLogic::onDeviceFound(ZHL2::USBDeviceOSHandle const& handle,
                                            ZHL2::USBDeviceFilter const& filter)
{
    if (m_device.isConnected()) {
        if (handle.m_service == m_device.osHandle())
            return;
        // A device already connected is replaced only by itself under a new service (it has
        // re-enumerated); a second target on the bus never takes its place.
        ZHL2::USBDeviceInfo found;
        if (!ZHL2::USBDeviceFactory::getDeviceInfoForOSHandleWithFilter(handle, filter, found, true) ||
            found.m_serialNumber != m_device.deviceInfo().m_serialNumber) {
            std::fprintf(stderr, "VPQ7UpdaterUpgradeLogic: ignoring a second device (serial number \"%s\"); "
                                 "keeping \"%s\"\n",
                         found.m_serialNumber.c_str(), m_device.deviceInfo().m_serialNumber.c_str());
            return;
        }
        m_device.disconnect();
    }
    m_device.connect(handle);
}

bool VPQ7UpdaterUpgradeLogic::resetIntoUpdateMode()
{
    if (!m_device.isConnected())
        return false;
    if (m_device.dfuMode() == ZHL2::DFUDevice::kModeDFU)
        return true;
    return m_device.sendDFUDetach() && m_device.reconnectInDFUMode() && m_device.wTransferSize() != 0;
}

bool VPQ7UpdaterUpgradeLogic::connectInUpdateMode()
{
    if (connectedInDFUMode())
        return true;
    return m_device.reconnectInDFUMode() && m_device.wTransferSize() != 0;
}

bool VPQ7UpdaterUpgradeLogic::performUpdate(std::atomic<std::int32_t>& result)
{
    // A worker that still runs owns the device and the result: it is never replaced (nor
    // detached). A finished one is joined here.
    if (m_worker.joinable()) {
        if (!m_worker.try_join_for(boost::chrono::milliseconds(0)))
            return false;
    }
    if (!connectedInDFUMode()) {
        result.store(kResultNotInUpdateMode, std::memory_order_release);
        return false;
    }
    result.store(kResultRunning, std::memory_order_release);
    m_worker = boost::thread([this, &result] { flashFirmwares(result); });
    return true;
}

void VPQ7UpdaterUpgradeLogic::flashFirmwares(std::atomic<std::int32_t>& result)
{
    std::int32_t outcome = kResultNotInUpdateMode;
    if (connectedInDFUMode()) {
        {
            // The transfer, the abort and the return to application mode run to their end
            // even when the application asks the worker to stop.
            boost::this_thread::disable_interruption uninterruptible;
            ZHL2::DFU::GetStatus status;
            if (m_device.writeImage(FW::VireoPilotaQ7.data(), FW::VireoPilotaQ7Size, status)) {
                outcome = kResultWritten;
            } else {
                m_device.sendDFUAbort();
                outcome = kResultWriteFailed;
            }
            m_device.returnToAPPMode();
            m_device.disconnect();
        }
        // The one interruption point: an interruption ends the worker here without a result.
        platform::darwin::sleepFor(5000ms);
    }
    result.store(outcome, std::memory_order_release);
}

void VPQ7UpdaterUpgradeLogic::getDeviceInfo(ZHL2::USBDeviceInfo& info, std::string& installed, std::string& newest,
                                            bool& updateAvailable)
{
    newest = versionText(FW::VireoPilotaQ7Version);
    if (!m_device.isConnected()) {
        info.m_releaseNumber = 0;
        updateAvailable = false;
        return;
    }
    ZHL2::USBDeviceInfo const& device = m_device.deviceInfo();
    info.m_vendorId = device.m_vendorId;
    info.m_productId = device.m_productId;
    info.m_releaseNumber = device.m_releaseNumber;
    info.m_manufacturer = device.m_manufacturer;
    info.m_product = device.m_product;
    info.m_serialNumber = device.m_serialNumber;
    // A device in update mode reports its boot loader's release (0x0500 or more): it counts as
    // version 0.0.1.
    if (m_device.dfuMode() == ZHL2::DFUDevice::kModeDFU && info.m_releaseNumber >= 0x0500)
        info.m_releaseNumber = 1;
    installed = versionText(info.m_releaseNumber);
    updateAvailable = info.m_releaseNumber < FW::VireoPilotaQ7Version;
}

bool VPQ7UpdaterUpgradeLogic::joinWorkerWithin(std::chrono::milliseconds duration)
{
    // Polled on the process clock so that tests on a virtual clock do not wait in real time.
    auto const end = platform::darwin::now() + duration;
    for (;;) {
        if (m_worker.try_join_for(boost::chrono::milliseconds(0)))
            return true;
        auto const now = platform::darwin::now();
        if (now >= end)
            return false;
        platform::darwin::sleepFor(std::min<platform::darwin::Duration>(end - now, 10ms));
    }
}

bool VPQ7UpdaterUpgradeLogic::isUpdateRunning()
{
    if (!m_worker.joinable())
        return false;
    return !joinWorkerWithin(500ms);
}

void VPQ7UpdaterUpgradeLogic::applicationCloseRequest()
{
    if (m_worker.joinable() && !joinWorkerWithin(500ms))
        m_worker.interrupt();
}

} // namespace ZV
