#pragma once
// The simulated bus as a back end: runs only when chosen by name (ZV_USB_BUS=sim).

#include "platform/iokit/Backend.h"

namespace platform::iokit::sim {

std::unique_ptr<backend::Bus> makeBus(bool chosenByName);

} // namespace platform::iokit::sim
