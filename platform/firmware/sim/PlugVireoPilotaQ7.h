#pragma once
// A simulated Vireo Pilota Q7 as a program on the simulated bus meets one: the firmware with the
// given settings, its HID face as the system's HID registry would describe it, plugged in now or
// once the process clock has moved on by a delay. Shared by the device scan and the updater.

#include "platform/darwin/Clock.h"
#include "platform/firmware/sim/VireoPilotaQ7.h"
#include "platform/iokit/sim/Device.h"

#include <memory>

namespace platform::firmware::sim {

// Any thread. The caller keeps the device; the bus holds it too while it is plugged in.
std::shared_ptr<iokit::sim::Device> plugVireoPilotaQ7(VireoPilotaQ7::Settings const& settings,
                                                       darwin::Duration delay = darwin::Duration::zero());

} // namespace platform::firmware::sim
