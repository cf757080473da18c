#pragma once
// The usual base of a simulated device's behaviour: answers GET_DESCRIPTOR (USB 2.0, 9.4.3)
// for the device, configuration and string descriptors and hands every other request to
// onOtherRequest, which stalls unless a subclass answers it (as the DFU target does).

#include "platform/iokit/sim/Behaviour.h"
#include "platform/iokit/sim/Descriptors.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace platform::iokit::sim {

class StandardDevice : public Behaviour {
public:
    // The texts the device names itself with; an empty text has no string (index 0).
    struct Strings {
        std::u16string manufacturer;
        std::u16string product;
        std::u16string serialNumber;
    };

    explicit StandardDevice(Strings strings = {}, std::vector<Bytes> configurations = {});

    void setStrings(Strings strings) { m_strings = std::move(strings); }
    void setConfigurations(std::vector<Bytes> configurations) { m_configurations = std::move(configurations); }
    // Answers `bytes` to GET_DESCRIPTOR of (type, index) in place of the built descriptor: for
    // devices that answer badly. An empty answer is a zero-length success.
    void setDescriptorAnswer(std::uint8_t type, std::uint8_t index, Bytes bytes);

    Reply onControlRequest(Device& device, ControlSetup const& setup, std::span<std::uint8_t> data) override;

protected:
    virtual Reply onOtherRequest(Device& device, ControlSetup const& setup, std::span<std::uint8_t> data);

private:
    std::optional<Bytes> descriptor(Device& device, std::uint8_t type, std::uint8_t index) const;

    Strings m_strings;
    std::vector<Bytes> m_configurations;
    std::map<std::pair<std::uint8_t, std::uint8_t>, Bytes> m_answers;
};

} // namespace platform::iokit::sim

namespace platform::iokit::sim {

// A device with standard descriptors only, not yet plugged in.
inline std::shared_ptr<Device> makeStandardDevice(Identity identity, StandardDevice::Strings strings = {},
                                                  std::vector<Bytes> configurations = {})
{
    return Device::create(identity, std::make_unique<StandardDevice>(std::move(strings), std::move(configurations)));
}

} // namespace platform::iokit::sim
