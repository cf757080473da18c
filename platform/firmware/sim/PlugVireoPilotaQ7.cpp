/*
 * Creates a simulated device from the settings and gives it HID properties. The vendor id, product
 * id, version and serial number come from the settings; the manufacturer and product strings are
 * fixed. The device then goes on the bus now, or after the delay.
 */
#include "platform/firmware/sim/PlugVireoPilotaQ7.h"

#include <string>

namespace platform::firmware::sim {

std::shared_ptr<iokit::sim::Device> plugVireoPilotaQ7(VireoPilotaQ7::Settings const& settings, darwin::Duration delay)
{
    auto device = VireoPilotaQ7::create(settings);
    device->setHidProperties(iokit::backend::Properties{
        {"VendorID", settings.vendorId},
        {"ProductID", settings.productId},
        {"VersionNumber", settings.installedVersion},
        {"Manufacturer", std::string("Zavel")},
        {"Product", std::string("Vireo Pilota Q7")},
        {"SerialNumber", settings.serialNumber},
    });
    // A zero or negative delay plugs the device at once.
    if (delay > darwin::Duration::zero())
        device->replugAfter(delay);
    else
        device->plug();
    return device;
}

} // namespace platform::firmware::sim
