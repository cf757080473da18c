#include "tools/usbscan/SimulatedVireo.h"

#include "platform/iokit/sim/StandardDevice.h"
#include "usb/db/USBDeviceDB.h"

namespace usbscan {

namespace sim = platform::iokit::sim;
namespace db = ZV::ZHL2::USBDeviceDB;

std::shared_ptr<sim::Device> plugSimulatedVireo()
{
    sim::Identity const identity{db::kVendorId, db::kVireoPilotaQ7ProductId, 0x0306};
    // A DFU run-time interface with its functional descriptor (DFU 1.1, 4.1.3): will-detach,
    // manifestation tolerant, can download; 1000 ms detach time-out; 4096-byte blocks.
    auto configuration = sim::ConfigurationBuilder()
                             .interface(0, 0x03, 0, 0)
                             .interface(1, 0xFE, 0x01, 0x01)
                             .descriptor({9, 0x21, 0x0D, 0xE8, 0x03, 0x00, 0x10, 0x10, 0x01})
                             .build();
    auto device = sim::makeStandardDevice(identity, {u"Zavel", u"Vireo Pilota Q7", u"PQ7-SIM-0001"}, {configuration});
    device->setHidProperties(platform::iokit::backend::Properties{
        {"VendorID", identity.vendorId},
        {"ProductID", identity.productId},
        {"VersionNumber", identity.releaseNumber},
        {"Manufacturer", std::string("Zavel")},
        {"Product", std::string("Vireo Pilota Q7")},
        {"SerialNumber", std::string("PQ7-SIM-0001")},
    });
    device->plug();
    return device;
}

} // namespace usbscan
