#include "tools/usbscan/SimulatedVireo.h"

#include "platform/firmware/sim/VireoPilotaQ7.h"
#include "usb/db/USBDeviceDB.h"

namespace usbscan {

namespace sim = platform::iokit::sim;
namespace db = ZV::ZHL2::USBDeviceDB;

std::shared_ptr<sim::Device> plugSimulatedVireo()
{
    // The same simulated firmware the update tests drive, in application mode.
    platform::firmware::sim::VireoPilotaQ7::Settings settings;
    settings.vendorId = db::kVendorId;
    settings.productId = db::kVireoPilotaQ7ProductId;
    auto device = platform::firmware::sim::VireoPilotaQ7::create(settings);
    // Its HID face, as the system's HID registry would describe it.
    device->setHidProperties(platform::iokit::backend::Properties{
        {"VendorID", settings.vendorId},
        {"ProductID", settings.productId},
        {"VersionNumber", settings.installedVersion},
        {"Manufacturer", std::string("Zavel")},
        {"Product", std::string("Vireo Pilota Q7")},
        {"SerialNumber", settings.serialNumber},
    });
    device->plug();
    return device;
}

} // namespace usbscan
