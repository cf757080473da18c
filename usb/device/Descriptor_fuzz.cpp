// Device answers from the fuzzer: the configuration walk and the device and string descriptor
// reads must never leave their buffers, whatever a device sends.

#include "usb/device/Descriptor.h"
#include "usb/device/USBDevice_MACOS.h"

#include "platform/iokit/Backends.h"
#include "platform/iokit/IOKitLib.h"
#include "platform/iokit/sim/Bus.h"
#include "platform/iokit/sim/StandardDevice.h"

#include <cstdio>
#include <vector>

namespace iokit = platform::iokit;
namespace sim = platform::iokit::sim;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    iokit::chooseBus("sim");
    // The walk's messages would drown the fuzzer's output.
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

namespace {

unsigned onlyService()
{
    iokit::mach_port_t master = 0;
    iokit::IOMasterPort(iokit::MACH_PORT_NULL, &master);
    auto* port = iokit::IONotificationPortCreate(master);
    iokit::io_iterator_t iterator = 0;
    iokit::IOServiceAddMatchingNotification(port, iokit::kIOFirstMatchNotification, iokit::IOServiceMatching("IOUSBDevice"),
                                            nullptr, nullptr, &iterator);
    unsigned const service = iokit::IOIteratorNext(iterator);
    iokit::IOObjectRelease(service);
    iokit::IOObjectRelease(iterator);
    iokit::IONotificationPortDestroy(port);
    iokit::mach_port_deallocate(iokit::mach_task_self(), master);
    return service;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // The walk over the bytes as they are, in a buffer of exactly their size.
    std::vector<std::uint8_t> const bytes(data, data + size);
    unsigned remaining = static_cast<unsigned>(bytes.size());
    auto const* descriptor = reinterpret_cast<ZV::ZHL2::USB::DescriptorHeader const*>(bytes.data());
    while ((descriptor = ZV::ZHL2::USB::Descriptor::getNext(descriptor, remaining))) {
    }

    // The same bytes answered as device descriptor, as every string and as configuration 0.
    auto device = sim::makeStandardDevice({1, 2, 3});
    auto& behaviour = static_cast<sim::StandardDevice&>(device->behaviour());
    sim::Bytes deviceAnswer(bytes);
    if (deviceAnswer.size() >= 18) {
        deviceAnswer[14] = 1; // let every string index be read
        deviceAnswer[15] = 2;
        deviceAnswer[16] = 3;
    }
    behaviour.setDescriptorAnswer(1, 0, deviceAnswer);
    for (std::uint8_t index = 1; index <= 3; ++index)
        behaviour.setDescriptorAnswer(3, index, bytes);
    behaviour.setDescriptorAnswer(2, 0, bytes);
    device->plug();
    auto usb = ZV::ZHL2::USBDevice::OSImpl::getUSBDeviceInterfaceFor(onlyService());
    ZV::ZHL2::USBDeviceInfo info;
    ZV::ZHL2::USBDevice::OSImpl::getDeviceInfo(usb.get(), info, true);
    iokit::IOUSBConfigurationDescriptorPtr configuration = nullptr;
    if (usb && usb->GetConfigurationDescriptorPtr(0, &configuration) == iokit::kIOReturnSuccess) {
        unsigned left = configuration->wTotalLength;
        auto const* walk = reinterpret_cast<ZV::ZHL2::USB::DescriptorHeader const*>(configuration);
        while ((walk = ZV::ZHL2::USB::Descriptor::getNext(walk, left))) {
        }
    }
    usb.reset();
    sim::Bus::instance().removeAll();
    return 0;
}
