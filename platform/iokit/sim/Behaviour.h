#pragma once
// What a simulated device does with the control requests that reach it. A device of a kind of
// its own (the DFU target) is a subclass; StandardDevice answers the standard descriptors and
// is the usual base.

#include "platform/iokit/Backend.h"

#include <cstdint>
#include <span>

namespace platform::iokit::sim {

using backend::ControlSetup;

class Device;

// The outcome of one request at the device.
struct Reply {
    IOReturn status = kIOReturnSuccess;
    std::uint32_t length = 0; // bytes moved: written into data for IN, taken from it for OUT

    static Reply ok(std::uint32_t length = 0) { return {kIOReturnSuccess, length}; }
    // The device answers with a STALL handshake (USB 2.0, 8.5.3.4).
    static Reply stall() { return {kIOUSBPipeStalled, 0}; }
};

class Behaviour {
public:
    virtual ~Behaviour() = default;
    // One request that reached the device. Runs on the requesting thread with the device's
    // request lock held, so calls for one device never overlap; it may use its device (for
    // example take it off the bus and plug it in again later) and may sleep on the process
    // clock. data is setup.wLength bytes: the OUT data, or the buffer to fill for IN. A length
    // beyond wLength is cut to wLength by the bus.
    virtual Reply onControlRequest(Device& device, ControlSetup const& setup, std::span<std::uint8_t> data) = 0;
};

} // namespace platform::iokit::sim
