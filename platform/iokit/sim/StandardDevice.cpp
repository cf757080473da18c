/*
 * Answers a simulated device's control requests. A standard GET_DESCRIPTOR is looked up by
 * descriptor type (the high byte of wValue) and index (the low byte). The lookup tries the answers
 * set with setDescriptorAnswer first, then the device, configuration and string descriptors built
 * from the device's strings and configurations. A descriptor found is copied into the data stage,
 * cut to the data stage's length; one not found stalls. Every other request goes to
 * onOtherRequest.
 */
#include "platform/iokit/sim/StandardDevice.h"

#include <algorithm>
#include <cstring>

namespace platform::iokit::sim {
namespace {
constexpr std::uint8_t kGetDescriptor = 6;
constexpr std::uint8_t kDevice = 1, kConfiguration = 2, kString = 3;
} // namespace

StandardDevice::StandardDevice(Strings strings, std::vector<Bytes> configurations)
    : m_strings(std::move(strings)), m_configurations(std::move(configurations))
{
}

void StandardDevice::setDescriptorAnswer(std::uint8_t type, std::uint8_t index, Bytes bytes)
{
    m_answers[{type, index}] = std::move(bytes);
}

std::optional<Bytes> StandardDevice::descriptor(Device& device, std::uint8_t type, std::uint8_t index) const
{
    if (auto answer = m_answers.find({type, index}); answer != m_answers.end())
        return answer->second;
    std::u16string const* texts[] = {&m_strings.manufacturer, &m_strings.product, &m_strings.serialNumber};
    // A text's string index is its position plus one (manufacturer 1, product 2, serial number 3),
    // or 0 when the text is empty, so the device descriptor never names a string that would stall.
    auto indexOf = [&](int i) { return static_cast<std::uint8_t>(texts[i]->empty() ? 0 : i + 1); };
    switch (type) {
    case kDevice:
        if (index == 0)
            return deviceDescriptor(device.identity(), indexOf(0), indexOf(1), indexOf(2));
        break;
    case kConfiguration:
        // The index is the position in the vector given, so index 0 is the first configuration;
        // any index past the end stalls.
        if (index < m_configurations.size())
            return m_configurations[index];
        break;
    case kString:
        if (index == 0)
            return Bytes{4, 3, 0x09, 0x04}; // US English only
        // Indexes 1 to 3 pick texts[0] to texts[2]; index 4 or more, or an empty text, falls
        // through to the stall.
        if (index <= 3 && !texts[index - 1]->empty())
            return stringDescriptor(*texts[index - 1]);
        break;
    default: break;
    }
    return std::nullopt;
}

Reply StandardDevice::onControlRequest(Device& device, ControlSetup const& setup, std::span<std::uint8_t> data)
{
    // Only 0x80 (IN, standard, to the device) is answered here; a GET_DESCRIPTOR addressed to an
    // interface also goes to onOtherRequest.
    if (setup.bmRequestType != 0x80 || setup.bRequest != kGetDescriptor)
        return onOtherRequest(device, setup, data);
    auto const bytes = descriptor(device, static_cast<std::uint8_t>(setup.wValue >> 8),
                                  static_cast<std::uint8_t>(setup.wValue & 0xFF));
    if (!bytes)
        return Reply::stall();
    // A device sends at most what the host asked for (USB 2.0, 9.3.5).
    std::size_t const length = std::min(bytes->size(), data.size());
    // An empty answer or a zero-length data stage copies nothing and still succeeds with a length
    // of 0.
    if (length)
        std::memcpy(data.data(), bytes->data(), length);
    return Reply::ok(static_cast<std::uint32_t>(length));
}

Reply StandardDevice::onOtherRequest(Device&, ControlSetup const&, std::span<std::uint8_t>) { return Reply::stall(); }

} // namespace platform::iokit::sim
