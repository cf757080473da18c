#pragma once
// The DFU-mode half of the simulated firmware: the state machine of USB DFU 1.1 (section 6 and
// appendix A) for download and manifestation, with the block checks and the image kept and
// verified at the end. Time-driven transitions (dfuDNBUSY, dfuMANIFEST) follow the process
// clock (platform/darwin/Clock.h), so tests run it on a virtual clock.
//
// Not thread-safe: the owning device serialises every call.

#include "platform/darwin/Clock.h"
#include "platform/firmware/sim/Dfu.h"
#include "platform/iokit/Backend.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform::firmware::sim {

using iokit::backend::ControlSetup;

class DfuStateMachine {
public:
    struct Settings {
        // Functional descriptor values the machine enforces (DFU 1.1, 4.1.3).
        std::uint8_t bmAttributes = dfu::bitCanDnload | dfu::bitManifestationTolerant;
        std::uint16_t wTransferSize = 4096;
        // bwPollTimeout answered with dfuDNBUSY, and how many such answers each block gets.
        std::uint32_t pollTimeoutMs = 1;
        unsigned busyPollsPerBlock = 1;
        // How long the device really stays busy per dfuDNBUSY answer; the poll time-out when
        // unset. A request before it has passed is a protocol error (stall, dfuERROR).
        std::optional<darwin::Duration> busyTime;
        // bwPollTimeout answered with dfuMANIFEST, and how long manifestation takes.
        std::uint32_t manifestTimeoutMs = 500;
        // Largest image the device's flash takes.
        std::size_t capacity = 512 * 1024;
        // The one image that passes verification at the end of the download.
        std::vector<unsigned char> validImage;
        // False for a device that does not verify the image: it manifests whatever arrived.
        bool verifiesImage = true;
    };

    enum class Answer { Ack, Stall };
    struct Reply {
        Answer answer = Answer::Stall;
        std::uint32_t length = 0; // bytes written into data for an IN request
    };

    // Starts in dfuIDLE with nothing received: the device has just entered DFU mode.
    explicit DfuStateMachine(Settings settings);

    // One DFU class request (the caller has checked recipient and interface). data holds
    // setup.wLength bytes.
    Reply handle(ControlSetup const& setup, std::uint8_t* data);

    // Injected faults: enter dfuERROR with a status; answer dfuDNBUSY to every later poll.
    void fail(dfu::Status status);
    void keepBusy(bool busy = true) { m_keepBusy = busy; }
    // Ends a running manifestation now (a device about to reset commits to finishing it).
    void finishManifestation();

    dfu::State state();
    dfu::Status status() const { return m_status; }
    // The image of the last download that was verified and manifested: what the device runs
    // after its next reset. Null while there is none.
    std::vector<unsigned char> const* manifestedImage() const
    {
        return m_manifestedImage ? &*m_manifestedImage : nullptr;
    }
    // A device that is not manifestation tolerant has finished and waits for a reset.
    bool waitingForReset();
    // When the last manifestation ended (or ends).
    darwin::TimePoint manifestEnd() const { return m_manifestUntil; }
    std::vector<unsigned char> const& received() const { return m_received; }
    // Sum of the bwPollTimeout values answered with dfuDNBUSY, in milliseconds.
    std::uint64_t demandedPollMs() const { return m_demandedPollMs; }

private:
    void advance();
    Reply stall(dfu::Status status);
    Reply download(ControlSetup const& setup, std::uint8_t const* data);
    Reply getStatus(ControlSetup const& setup, std::uint8_t* data);
    bool tolerant() const { return (m_settings.bmAttributes & dfu::bitManifestationTolerant) != 0; }
    void discard();

    Settings m_settings;
    dfu::State m_state = dfu::dfuIDLE;
    dfu::Status m_status = dfu::OK;
    std::uint16_t m_nextBlock = 0;
    unsigned m_busyLeft = 0;
    bool m_keepBusy = false;
    enum class Manifestation { NotStarted, Running, Done } m_manifestation = Manifestation::NotStarted;
    std::optional<std::vector<unsigned char>> m_manifestedImage;
    darwin::TimePoint m_busyUntil{};
    darwin::TimePoint m_manifestUntil{};
    std::vector<unsigned char> m_received;
    std::uint64_t m_demandedPollMs = 0;
};

} // namespace platform::firmware::sim
