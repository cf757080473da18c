#pragma once
// Connects a DFU device object to the Vireo Pilota Q7 on whatever bus the IOKit core uses, in
// its application or its update (DFU) mode, with one synchronous scan.

#include "platform/firmware/sim/VireoPilotaQ7.h"
#include "usb/db/USBDeviceDB.h"
#include "usb/dfu/DFUDevice.h"
#include "usb/discovery/USBDeviceFactory.h"

namespace ZV::ZHL2::test {

inline void connectVireo(DFUDevice& dfu, platform::firmware::sim::Mode mode)
{
    USBDeviceFilter filter = USBDeviceDB::VireoPilotaQ7DFU;
    if (mode == platform::firmware::sim::Mode::Dfu)
        filter.m_productId = USBDeviceDB::dfuProductIdOf(filter.m_productId);
    USBDeviceFactory factory;
    factory.setCallbacks([&](USBDeviceOSHandle const& handle, USBDeviceFilter const&) { dfu.connect(handle); }, nullptr);
    factory.initWithDeviceFilter(filter, false);
    factory.deInit();
}

} // namespace ZV::ZHL2::test
