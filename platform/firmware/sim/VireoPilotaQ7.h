#pragma once
// The simulated Vireo Pilota Q7: the device's firmware as a device behaviour on the simulated
// USB bus (platform/iokit/sim). In application mode it runs its installed firmware
// (bcdDevice = the firmware version) with a DFU run-time interface; DFU_DETACH (when it
// detaches by itself) or the XMOS reset request takes it off the bus, and after a
// re-enumeration delay it comes back in DFU mode under the DFU product id ((id & 0xFFF0) | 2)
// with the same serial number. In DFU mode the DFU 1.1 state machine (DfuStateMachine) takes
// the image; the device runs the new firmware only once the image arrived whole, was verified
// and manifested, and the device was reset into application mode (by itself at the end of
// manifestation when it is not manifestation tolerant, else by the XMOS request or DFU_DETACH).
//
// Faults of the transfer itself (stall, time-out, vanishing) are the bus's
// (Device::injectFault); the firmware adds its own: an error status, a device that stays busy,
// and resets that go wrong. Time comes from the process clock.
//
// Thread-safe: requests arrive under the device's request lock; the queries below take the
// firmware's own lock and may be called from any thread.

#include "platform/darwin/Clock.h"
#include "platform/firmware/sim/Dfu.h"
#include "platform/firmware/sim/DfuStateMachine.h"
#include "platform/iokit/sim/Device.h"
#include "platform/iokit/sim/StandardDevice.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::firmware::sim {

enum class Fault {
    // At the request itself:
    ErrorStatus, // DFU mode: dfuERROR with errPROG before the request is handled; else a stall
    StayBusy,    // every later status poll of a block answers dfuDNBUSY
    // At the device's next reset at or after the request:
    NeverReturns, // it leaves the bus and never comes back
    OtherSerial,  // it comes back with another serial number
    OldVersion,   // it comes back in application mode still running its old firmware
    NoDfuMode,    // a reset into DFU mode brings it back in application mode
    NoConfigurationOnce, // it comes back and stalls its first request for its configuration descriptor
};

struct FaultRule {
    Fault fault = Fault::ErrorStatus;
    // Which requests are counted (by bRequest); every request that reaches the firmware when
    // unset.
    std::optional<std::uint8_t> bRequest;
    // The n-th counted request (1-based) gets the fault.
    unsigned occurrence = 1;
};

enum class Mode { Application, Dfu };

class VireoPilotaQ7 final : public iokit::sim::StandardDevice {
public:
    struct Settings {
        // Application-mode ids; DFU mode uses (productId & 0xFFF0) | 2.
        std::uint16_t vendorId = 0;
        std::uint16_t productId = 0;
        std::string serialNumber = "VPQ7-000001";
        // bcdDevice of the installed firmware in application mode.
        std::uint16_t installedVersion = 0x0036;
        // bcdDevice of the boot loader in DFU mode.
        std::uint16_t dfuModeRelease = 0x0500;
        // The version the device runs after installing dfu.validImage.
        std::uint16_t validImageVersion = 0x0037;
        std::uint16_t wDetachTimeOut = 1000;
        // Time off the bus between leaving one mode and appearing in the other.
        darwin::Duration reenumerationDelay = std::chrono::seconds(1);
        Mode mode = Mode::Application;
        // bmAttributes, wTransferSize, timing and the valid image.
        DfuStateMachine::Settings dfu;
    };

    // A device on the simulated bus with this firmware, not plugged in yet.
    static std::shared_ptr<iokit::sim::Device> create(Settings settings);
    // The firmware of a device made by create.
    static VireoPilotaQ7& of(iokit::sim::Device& device);

    explicit VireoPilotaQ7(Settings settings);

    // Faults for later requests; each rule fires once.
    void inject(FaultRule rule);
    // Forgets the rules that have not fired, the faults waiting for the next reset and a busy
    // state that would never end: the device works again.
    void clearFaults();

    // What a test checks afterwards.
    Mode mode() const;
    std::uint16_t runningVersion() const;
    std::string serialNumber() const;
    // The image the device runs: empty while it runs its factory firmware.
    std::vector<unsigned char> installedImage() const;
    // The image manifested in DFU mode that the device runs after its next reset into
    // application mode; empty when there is none.
    std::vector<unsigned char> pendingImage() const;
    dfu::State dfuState();
    // Sum of the bwPollTimeout values it has answered with dfuDNBUSY, in milliseconds.
    std::uint64_t demandedPollMs() const;

    iokit::sim::Reply onControlRequest(iokit::sim::Device& device, iokit::sim::ControlSetup const& setup,
                                       std::span<std::uint8_t> data) override;

protected:
    iokit::sim::Reply onOtherRequest(iokit::sim::Device& device, iokit::sim::ControlSetup const& setup,
                                     std::span<std::uint8_t> data) override;

private:
    struct Armed {
        FaultRule rule;
        unsigned seen = 0;
    };

    iokit::sim::Identity identity() const;
    void describe();
    void resetInto(iokit::sim::Device& device, Mode target, darwin::Duration offBus);
    std::optional<Fault> faultFor(iokit::sim::ControlSetup const& setup);
    iokit::sim::Reply applicationRequest(iokit::sim::Device& device, iokit::sim::ControlSetup const& setup,
                                         std::span<std::uint8_t> data);
    iokit::sim::Reply dfuRequest(iokit::sim::Device& device, iokit::sim::ControlSetup const& setup,
                                 std::span<std::uint8_t> data);
    std::uint8_t interfaceNumber() const { return m_mode == Mode::Dfu ? 0 : 1; }

    mutable std::mutex m_mutex;
    Settings m_settings;
    Mode m_mode;
    std::uint16_t m_version;
    std::string m_serial;
    std::vector<unsigned char> m_installed;
    std::optional<DfuStateMachine> m_dfu;
    bool m_keepBusy = false;
    bool m_refuseConfiguration = false;
    std::vector<Armed> m_rules;
    std::vector<Fault> m_atNextReset;
    std::uint64_t m_demandedPollMs = 0;
};

} // namespace platform::firmware::sim
