#pragma once
// A simulated Vireo Pilota Q7 in application mode, for scans on the simulated bus.

#include "platform/iokit/sim/Device.h"

#include <memory>

namespace usbscan {

// Plugs the device in (ids from the device table) and returns it.
std::shared_ptr<platform::iokit::sim::Device> plugSimulatedVireo();

} // namespace usbscan
