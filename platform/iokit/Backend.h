#pragma once
// The contract between the IOKit stand-in's core and a bus back end (usbfs/, sim/). The core
// keeps every IOKit object (service ids, references, iterators, ports, interfaces, connections)
// and validates calls; a back end only lists what is attached and moves bytes. Everything here
// may be called from any thread; a back end guards its own state.

#include "platform/iokit/IOReturn.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace platform::iokit::backend {

// How long a control transfer may take before the back end gives up on it. IOKit's
// DeviceRequest without a time-out could wait for ever on a device that never answers.
constexpr std::chrono::milliseconds kControlTransferTimeout{5000};

// The eight bytes of a USB SETUP packet (USB 2.0, 9.3).
struct ControlSetup {
    std::uint8_t bmRequestType = 0;
    std::uint8_t bRequest = 0;
    std::uint16_t wValue = 0;
    std::uint16_t wIndex = 0;
    std::uint16_t wLength = 0;

    bool isIn() const { return (bmRequestType & 0x80) != 0; }
};

// The default control pipe of one attached USB device.
class UsbDevice {
public:
    virtual ~UsbDevice() = default;
    // One control transfer. data holds setup.wLength bytes: filled for IN, sent for OUT. Blocks
    // until the device answers or the back end's finite time-out has passed (then
    // kIOUSBTransactionTimeout). On success sets done to the bytes moved (at most wLength) and
    // returns kIOReturnSuccess; otherwise returns an IOReturn code and leaves done alone. A
    // device that has gone away answers kIOReturnNoDevice. Transfers from several threads are
    // serialised by the back end.
    virtual IOReturn controlTransfer(ControlSetup const& setup, std::uint8_t* data, std::uint32_t& done) = 0;
    // The largest data stage of one control transfer that the back end carries (Linux usbfs:
    // 4,096 bytes); the core refuses a longer request before it reaches the back end. Never
    // blocks.
    virtual std::uint32_t maxControlTransferLength() const = 0;
    // True for a device of the simulated bus, which takes any firmware image; the core refuses
    // a placeholder image to every other device (core/FirmwareGuard.h).
    virtual bool simulated() const { return false; }
};

// The user client of the maker's legacy audio driver: method calls with a structure output.
class UserClient {
public:
    virtual ~UserClient() = default;
    // Calls a method; outStruct holds outSize bytes; outSize becomes the bytes written. Blocks
    // for the duration of the call; returns an IOReturn code.
    virtual IOReturn callMethod(std::uint32_t selector, void* outStruct, std::size_t& outSize) = 0;
};

// A registry property: a number or a UTF-8 text.
using PropertyValue = std::variant<std::int64_t, std::string>;
using Properties = std::map<std::string, PropertyValue>;

// One registry entry that a back end reports.
struct Node {
    // Unique among the entries attached now and never given to another attachment: the core
    // keeps one service id per key while the key is listed.
    std::string key;
    // "IOUSBDevice", "IOHIDDevice" or the legacy driver's class name.
    std::string className;
    // Matching and registry properties. USB devices carry "idVendor", "idProduct" and
    // "bcdDevice"; HID devices "VendorID", "ProductID", "VersionNumber", "Manufacturer",
    // "Product", "SerialNumber" as far as they have them.
    Properties properties;
    std::shared_ptr<UsbDevice> usbDevice;   // set for "IOUSBDevice"
    std::shared_ptr<UserClient> userClient; // set for the legacy driver's class
};

// A bus telling of attachments and detachments while it lives; destroying it ends the telling.
class BusWatch {
public:
    virtual ~BusWatch() = default;
};

class Bus {
public:
    virtual ~Bus() = default;
    // The entries attached now. Blocks for the enumeration only; never fails: a bus that
    // cannot be read lists nothing.
    virtual std::vector<Node> nodes() = 0;
    // Calls `changed` whenever the entries may have changed, from the main run loop (common
    // modes), until the watch is destroyed. Null when the bus cannot tell.
    virtual std::unique_ptr<BusWatch> watch(std::function<void()> changed) = 0;
};

// A back end as the chooser sees it: its name and a maker that declines (returns null) when
// the back end cannot or should not run.
struct Entry {
    char const* name;
    std::unique_ptr<Bus> (*make)(bool chosenByName);
};

} // namespace platform::iokit::backend
