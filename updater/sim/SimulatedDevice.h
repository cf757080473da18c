#pragma once
// The Vireo Pilota Q7 that the updater plugs into the simulated bus (ZV_USB_BUS=sim) itself, so
// that every page of the wizard can be reached on a machine without the device. Its behaviour
// comes from the environment:
//
//   ZV_SIM_DEVICE=none          no device at all (default: one device)
//   ZV_SIM_DELAY_MS=<ms>        the device appears only this long after start (default 0)
//   ZV_SIM_INSTALLED=<x.y.z>    the installed firmware version (default 0.3.6)
//   ZV_SIM_TOLERANT=1|0         1: manifestation tolerant, switched by the XMOS requests
//                               (default); 0: detaches by itself and resets after manifestation
//   ZV_SIM_FAULTS=<a,b,...>     faults, each once:
//       no-update-mode   the first switch into update mode brings it back in its normal mode
//       other-serial     it comes back from that switch with another serial number
//       write-error      the tenth block of the download ends in an error status
//       stay-busy        from the tenth block on it answers busy to every status poll
//       never-returns    after the download it never comes back to the bus
//       old-version      after the download it comes back running its old firmware
//   ZV_SIM_REPORT=<file>        at exit the device's state is written there (see report())

#include "platform/iokit/sim/Device.h"

#include <memory>
#include <optional>
#include <string>

namespace ZV::sim {

class SimulatedDevice {
public:
    // The device the environment describes, plugged in (or due after its delay); none on any
    // bus but the simulated one or with ZV_SIM_DEVICE=none. A setting that cannot be read
    // leaves `error` set and plugs nothing.
    static std::unique_ptr<SimulatedDevice> plugFromEnvironment(std::string& error);

    explicit SimulatedDevice(std::shared_ptr<platform::iokit::sim::Device> device) : m_device(std::move(device)) {}

    // One "name=value" line each: attached (0/1), mode (application/dfu), version (x.y.z of
    // the firmware it runs), image (whole: it runs the carried image; none: its factory
    // firmware; other: anything else), serial.
    std::string report() const;
    // Writes report() to the file named by ZV_SIM_REPORT, if set; false when that fails.
    bool writeReportIfAsked() const;

    platform::iokit::sim::Device& device() { return *m_device; }

private:
    std::shared_ptr<platform::iokit::sim::Device> m_device;
};

// "x.y.z" as a bcdDevice (major in bits 8-15, minor 4-7, patch 0-3); none when malformed or
// out of range.
std::optional<std::uint16_t> parseVersion(std::string const& text);

} // namespace ZV::sim
