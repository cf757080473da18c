#pragma once
// Faults that the simulated bus injects into the requests of one device, in place of or on top
// of the device's own answer.

#include "platform/darwin/Clock.h"
#include "platform/iokit/Backend.h"

#include <functional>
#include <optional>

namespace platform::iokit::sim {

struct Fault {
    enum class Kind {
        // STALL handshake; the request does not reach the device (kIOUSBPipeStalled).
        Stall,
        // No answer: the transfer takes the full time-out on the process clock, then fails with
        // kIOUSBTransactionTimeout; the request does not reach the device.
        Timeout,
        // The device handles the request but moves at most shortLength bytes (status success).
        ShortTransfer,
        // The device drops off the bus before answering (kIOReturnNoDevice); with replugAfter it
        // comes back after that delay as a new attachment.
        Vanish,
        // The transfer fails with `status`; the request does not reach the device.
        Status,
    };

    using Matcher = std::function<bool(backend::ControlSetup const&)>;

    static Fault stall() { return Fault(Kind::Stall); }
    static Fault timeout() { return Fault(Kind::Timeout); }
    static Fault shortTransfer(std::uint32_t length)
    {
        Fault fault(Kind::ShortTransfer);
        fault.shortLength = length;
        return fault;
    }
    static Fault vanish(std::optional<platform::darwin::Duration> replugAfter = std::nullopt)
    {
        Fault fault(Kind::Vanish);
        fault.replugAfter = replugAfter;
        return fault;
    }
    static Fault failWith(IOReturn code)
    {
        Fault fault(Kind::Status);
        fault.status = code;
        return fault;
    }
    // Only requests that `matcher` accepts.
    Fault& when(Matcher matcher)
    {
        matches = std::move(matcher);
        return *this;
    }
    // Strikes after letting `count` matching requests through.
    Fault& after(int count)
    {
        skip = count;
        return *this;
    }
    // Strikes `count` times; a negative count never ends.
    Fault& repeat(int count)
    {
        times = count;
        return *this;
    }

    explicit Fault(Kind faultKind) : kind(faultKind) {}

    Kind kind;
    // Which requests the fault applies to; empty means every request.
    Matcher matches;
    // Matching requests let through untouched before the fault strikes. A request counts for
    // every fault it reaches: faults are tried in the order injected and the first that strikes
    // ends the search.
    int skip = 0;
    // Matching requests the fault strikes after the skipped ones; a negative count never ends.
    int times = 1;
    std::uint32_t shortLength = 0;
    IOReturn status = kIOReturnError;
    std::optional<platform::darwin::Duration> replugAfter;
};

} // namespace platform::iokit::sim
