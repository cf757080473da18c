// usbscan: lists the maker's USB and HID devices through the USB layer, one line each, with the
// identity read the way the device's kind requires. Exit status 0 when a device was found, 1
// when none was. With ZV_USB_BUS=sim it scans the simulated bus, on which it first plugs a
// simulated Vireo Pilota Q7 in application mode.

#include "platform/firmware/sim/PlugVireoPilotaQ7.h"
#include "platform/iokit/Backends.h"
#include "usb/db/USBDeviceDB.h"
#include "usb/discovery/USBDeviceFactory.h"

#include <cstdio>
#include <cstring>

namespace {

using namespace ZV::ZHL2;
namespace db = ZV::ZHL2::USBDeviceDB;

char const* kindName(eUSBDeviceType type)
{
    switch (type) {
    case eUSBDeviceTypeGeneric: return "USB";
    case eUSBDeviceTypeLegacyDriver: return "legacy";
    case eUSBDeviceTypeHID: return "HID";
    case eUSBDeviceTypeVendor: return "DFU";
    }
    return "?";
}

// What the device table knows of a found device.
char const* modeOf(USBDeviceInfo const& info)
{
    if (db::dfuFilterForApplicationMode(info.m_vendorId, info.m_productId))
        return "application mode";
    if ((info.m_productId & 0x000F) == 2 && db::dfuFilterForDFUMode(info.m_productId))
        return "DFU mode";
    return "not in the device table";
}

int scan(USBDeviceFilter const& filter)
{
    int found = 0;
    USBDeviceFactory factory;
    factory.setCallbacks(
        [&](USBDeviceOSHandle const& handle, USBDeviceFilter const& reported) {
            ++found;
            USBDeviceInfo info;
            if (!USBDeviceFactory::getDeviceInfoForOSHandleWithFilter(handle, reported, info, true)) {
                std::printf("%-4s service %u: identity not readable\n", kindName(reported.m_type), handle.m_service);
                return;
            }
            std::printf("%-4s %04x:%04x release %x.%02x  \"%s\" \"%s\" serial \"%s\"  (%s)\n", kindName(reported.m_type),
                        info.m_vendorId, info.m_productId, info.m_releaseNumber >> 8, info.m_releaseNumber & 0xFF,
                        info.m_manufacturer.c_str(), info.m_product.c_str(), info.m_serialNumber.c_str(), modeOf(info));
        },
        {});
    if (!factory.initWithDeviceFilter(filter, false))
        std::fprintf(stderr, "usbscan: could not match %s\n", filter.m_className.c_str());
    return found;
}

} // namespace

int main()
{
    char const* bus = platform::iokit::currentBusName();
    std::shared_ptr<platform::iokit::sim::Device> simulated;
    if (std::strcmp(bus, "sim") == 0) {
        // The same simulated firmware the update tests drive, in application mode.
        platform::firmware::sim::VireoPilotaQ7::Settings settings;
        settings.vendorId = db::kVendorId;
        settings.productId = db::kVireoPilotaQ7ProductId;
        simulated = platform::firmware::sim::plugVireoPilotaQ7(settings);
    }

    std::printf("Scanning the %s bus for vendor %04x (Vireo Pilota Q7: product %04x, DFU mode %04x)\n", bus,
                db::kVendorId, db::kVireoPilotaQ7ProductId, db::dfuProductIdOf(db::kVireoPilotaQ7ProductId));
    int const found = scan(db::ZVUSBDevices) + scan(db::ZVHIDDevices);
    if (found == 0) {
        std::printf("No matching device found.\n");
        return 1;
    }
    return 0;
}
