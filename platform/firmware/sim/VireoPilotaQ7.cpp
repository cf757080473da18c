/*
 * Implements the simulated firmware as a StandardDevice behaviour. Standard requests go to the
 * base class, except one configuration read that a fault can stall. Class requests on the DFU
 * interface go to applicationRequest, or in DFU mode to a DfuStateMachine that lives for one DFU
 * session. Every mode switch goes through resetInto, which applies queued faults, installs a
 * manifested image on return to the application, rebuilds descriptors and identity, and takes the
 * device off the bus. Injected rules are matched in faultFor before each class request is handled,
 * and all shared state sits under m_mutex, which the queries also take.
 */
#include "platform/firmware/sim/VireoPilotaQ7.h"

#include "platform/iokit/sim/Descriptors.h"

#include <algorithm>
#include <cstring>

namespace platform::firmware::sim {

using namespace dfu;
using iokit::sim::ControlSetup;
using iokit::sim::Device;
using iokit::sim::Reply;

namespace {

// Widens each char to one UTF-16 unit, which is only correct for ASCII input.
std::u16string utf16(std::string const& ascii) { return {ascii.begin(), ascii.end()}; }

// Copies as much of the reply as the host's buffer holds and reports that length. For example, a
// six-byte status read into a one-byte buffer returns one byte.
Reply answer(std::initializer_list<std::uint8_t> bytes, std::span<std::uint8_t> data)
{
    std::size_t const length = std::min(bytes.size(), data.size());
    std::copy_n(bytes.begin(), length, data.begin());
    return Reply::ok(static_cast<std::uint32_t>(length));
}

} // namespace

std::shared_ptr<Device> VireoPilotaQ7::create(Settings settings)
{
    auto firmware = std::make_unique<VireoPilotaQ7>(std::move(settings));
    // The identity is read before the firmware is moved into the device, because the pointer is
    // empty after the move.
    auto const identity = firmware->identity();
    return Device::create(identity, std::move(firmware));
}

// A dynamic_cast to a reference throws std::bad_cast when the device's behaviour is not this
// firmware.
VireoPilotaQ7& VireoPilotaQ7::of(Device& device) { return dynamic_cast<VireoPilotaQ7&>(device.behaviour()); }

VireoPilotaQ7::VireoPilotaQ7(Settings settings)
    : m_settings(std::move(settings)), m_mode(m_settings.mode), m_version(m_settings.installedVersion),
      m_serial(m_settings.serialNumber)
{
    // The DFU state machine exists only in DFU mode, so a device that starts in that mode gets a
    // fresh one here.
    if (m_mode == Mode::Dfu)
        m_dfu.emplace(m_settings.dfu);
    describe();
}

iokit::sim::Identity VireoPilotaQ7::identity() const
{
    // DFU mode keeps the vendor id but uses the DFU product id and the boot loader's release. For
    // example, product 0x0120 becomes (0x0120 & 0xFFF0) | 2 = 0x0122.
    if (m_mode == Mode::Dfu)
        return {m_settings.vendorId, static_cast<std::uint16_t>((m_settings.productId & 0xFFF0) | 2),
                m_settings.dfuModeRelease};
    return {m_settings.vendorId, m_settings.productId, m_version};
}

// The strings and the configuration descriptor of the current mode.
void VireoPilotaQ7::describe()
{
    bool const dfuMode = m_mode == Mode::Dfu;
    setStrings({u"Zavel", dfuMode ? u"Vireo Pilota Q7 DFU" : u"Vireo Pilota Q7", utf16(m_serial)});
    iokit::sim::ConfigurationBuilder configuration;
    if (!dfuMode) // the device's own vendor interface comes first in application mode
        configuration.interface(0, 0xFF, 0, 0);
    // DFU interface (DFU 1.1, 4.1.2 and 4.2.3): protocol 1 at run time, 2 in DFU mode, and
    // its functional descriptor (4.1.3).
    configuration.interface(interfaceNumber(), 0xFE, 1, dfuMode ? 2 : 1);
    // wDetachTimeOut and wTransferSize go into the functional descriptor low byte first. The final
    // two bytes encode bcdDFUVersion 0x0110.
    std::uint16_t const detach = m_settings.wDetachTimeOut;
    std::uint16_t const transfer = m_settings.dfu.wTransferSize;
    configuration.descriptor({9, 0x21, m_settings.dfu.bmAttributes, static_cast<std::uint8_t>(detach & 0xFF),
                              static_cast<std::uint8_t>(detach >> 8), static_cast<std::uint8_t>(transfer & 0xFF),
                              static_cast<std::uint8_t>(transfer >> 8), 0x10, 0x01});
    setConfigurations({configuration.build()});
}

void VireoPilotaQ7::resetInto(Device& device, Mode target, darwin::Duration offBus)
{
    bool keepOld = false;
    bool gone = false;
    // Applies every fault queued by onOtherRequest, then clears the queue, so each fault affects
    // only this one reset.
    for (Fault fault : m_atNextReset) {
        switch (fault) {
        case Fault::NeverReturns: gone = true; break;
        case Fault::OtherSerial: m_serial += "-OTHER"; break;
        // OldVersion only matters on a reset into application mode; on a reset into DFU mode it is
        // consumed without effect.
        case Fault::OldVersion: keepOld = keepOld || target == Mode::Application; break;
        case Fault::NoDfuMode:
            if (target == Mode::Dfu)
                target = Mode::Application;
            break;
        case Fault::NoConfigurationOnce: m_refuseConfiguration = true; break;
        default: break;
        }
    }
    m_atNextReset.clear();

    // Leaving a DFU session drops its state machine. A manifested image is installed only on a
    // return to application mode without OldVersion. The session's busy-poll total is carried into
    // m_demandedPollMs first.
    if (m_dfu) {
        if (target == Mode::Application && m_dfu->manifestedImage() && !keepOld) {
            m_installed = *m_dfu->manifestedImage();
            m_version = m_settings.validImageVersion;
        }
        m_demandedPollMs += m_dfu->demandedPollMs();
        m_dfu.reset();
    }
    if (target == Mode::Dfu) {
        m_dfu.emplace(m_settings.dfu);
        // A StayBusy fault seen earlier also keeps every later DFU session busy, until
        // clearFaults.
        if (m_keepBusy)
            m_dfu->keepBusy();
    }
    // The mode is set before describe() and identity(), because both read it. A serial changed by
    // OtherSerial also shows up in the new strings.
    m_mode = target;
    describe();
    device.setIdentity(identity());
    // NeverReturns still switches the mode and descriptors; it only skips the replug.
    if (gone)
        device.unplug();
    else
        device.replugAfter(offBus);
}

std::optional<Fault> VireoPilotaQ7::faultFor(ControlSetup const& setup)
{
    // Rules are checked in insertion order. Each rule with no bRequest, or a matching one, counts
    // this request. The first rule to reach its occurrence fires and is removed, so rules after it
    // are not counted for this request. For example, a rule for DNLOAD with occurrence 2 fires on
    // the second DNLOAD.
    for (auto it = m_rules.begin(); it != m_rules.end(); ++it) {
        if (it->rule.bRequest && *it->rule.bRequest != setup.bRequest)
            continue;
        if (++it->seen == it->rule.occurrence) {
            Fault const fault = it->rule.fault;
            m_rules.erase(it);
            return fault;
        }
    }
    return std::nullopt;
}

Reply VireoPilotaQ7::onControlRequest(Device& device, ControlSetup const& setup, std::span<std::uint8_t> data)
{
    constexpr std::uint8_t kGetDescriptor = 6, kConfiguration = 2;
    // Matches a standard device-to-host GET_DESCRIPTOR (request 6) for a configuration descriptor
    // (type 2 in the high byte of wValue). The flag is cleared as it stalls, so only the first
    // such read stalls.
    if (setup.bmRequestType == 0x80 && setup.bRequest == kGetDescriptor && (setup.wValue >> 8) == kConfiguration) {
        std::lock_guard lock(m_mutex);
        if (m_refuseConfiguration) {
            m_refuseConfiguration = false;
            return Reply::stall();
        }
    }
    return StandardDevice::onControlRequest(device, setup, data);
}

Reply VireoPilotaQ7::onOtherRequest(Device& device, ControlSetup const& setup, std::span<std::uint8_t> data)
{
    std::lock_guard lock(m_mutex);
    // Rules are counted before the request type and interface are checked, so even a request that
    // ends up stalled can fire one. ErrorStatus and StayBusy act now; the other faults wait for
    // the next reset.
    if (auto const fault = faultFor(setup)) {
        switch (*fault) {
        case Fault::ErrorStatus:
            if (!m_dfu)
                return Reply::stall();
            m_dfu->fail(errPROG);
            break;
        case Fault::StayBusy:
            m_keepBusy = true;
            if (m_dfu)
                m_dfu->keepBusy();
            break;
        default: m_atNextReset.push_back(*fault); break;
        }
    }
    // Only class requests addressed to the DFU interface are handled: interface 1 in application
    // mode, interface 0 in DFU mode.
    if ((setup.bmRequestType != kClassOut && setup.bmRequestType != kClassIn) || setup.wIndex != interfaceNumber())
        return Reply::stall();
    return m_mode == Mode::Application ? applicationRequest(device, setup, data) : dfuRequest(device, setup, data);
}

Reply VireoPilotaQ7::applicationRequest(Device& device, ControlSetup const& setup, std::span<std::uint8_t> data)
{
    bool const in = setup.isIn();
    switch (setup.bRequest) {
    case DETACH:
        if (in)
            break;
        // DFU 1.1, 5.1: a device with bitWillDetach detaches and re-attaches by itself; the
        // other kind waits for a USB reset, which this host never sends, and stays.
        if (m_settings.dfu.bmAttributes & bitWillDetach)
            resetInto(device, Mode::Dfu, m_settings.reenumerationDelay);
        return Reply::ok();
    case XMOS_RESETINTODFU:
        if (in)
            break;
        // The vendor reset request switches to DFU mode whatever the attributes say.
        resetInto(device, Mode::Dfu, m_settings.reenumerationDelay);
        return Reply::ok();
    case GETSTATUS:
        if (in)
            return answer({OK, 0, 0, 0, appIDLE, 0}, data);
        break;
    case GETSTATE:
        if (in)
            return answer({appIDLE}, data);
        break;
    default: break;
    }
    return Reply::stall();
}

Reply VireoPilotaQ7::dfuRequest(Device& device, ControlSetup const& setup, std::span<std::uint8_t> data)
{
    bool const out = !setup.isIn();
    // The XMOS boot loader leaves DFU mode on its vendor request, and on DFU_DETACH when it
    // detaches by itself.
    if (out && (setup.bRequest == XMOS_RESETFROMDFU ||
                (setup.bRequest == DETACH && (m_settings.dfu.bmAttributes & bitWillDetach)))) {
        resetInto(device, Mode::Application, m_settings.reenumerationDelay);
        return Reply::ok();
    }
    // Reached only in DFU mode, where the constructor or resetInto has created m_dfu.
    auto const reply = m_dfu->handle(setup, data.data());
    // A device that is not manifestation tolerant resets itself once manifestation is over,
    // as the XMOS boot loader does, rather than wait for a USB reset (DFU 1.1, A.2.9).
    if (m_dfu->state() == dfuMANIFEST && !(m_settings.dfu.bmAttributes & bitManifestationTolerant)) {
        // The device stays off the bus for the rest of manifestation plus the re-enumeration
        // delay. For example, with 500 ms of manifestation left and a 1 s delay, it comes back
        // after 1.5 s. finishManifestation runs before resetInto reads manifestedImage().
        auto const offBus = m_dfu->manifestEnd() - darwin::now() + m_settings.reenumerationDelay;
        m_dfu->finishManifestation();
        resetInto(device, Mode::Application, offBus);
    }
    // The request's own answer is still returned after any reset. A non-Ack becomes a bus stall,
    // and an Ack carries the length the state machine filled.
    if (reply.answer != DfuStateMachine::Answer::Ack)
        return Reply::stall();
    return Reply::ok(reply.length);
}

void VireoPilotaQ7::inject(FaultRule rule)
{
    std::lock_guard lock(m_mutex);
    m_rules.push_back({rule, 0});
}

void VireoPilotaQ7::clearFaults()
{
    std::lock_guard lock(m_mutex);
    m_rules.clear();
    m_atNextReset.clear();
    m_keepBusy = false;
    m_refuseConfiguration = false;
    // Also tells the current state machine to stop staying busy.
    if (m_dfu)
        m_dfu->keepBusy(false);
}

Mode VireoPilotaQ7::mode() const
{
    std::lock_guard lock(m_mutex);
    return m_mode;
}

std::uint16_t VireoPilotaQ7::runningVersion() const
{
    std::lock_guard lock(m_mutex);
    return m_version;
}

std::string VireoPilotaQ7::serialNumber() const
{
    std::lock_guard lock(m_mutex);
    return m_serial;
}

std::vector<unsigned char> VireoPilotaQ7::installedImage() const
{
    std::lock_guard lock(m_mutex);
    return m_installed;
}

std::vector<unsigned char> VireoPilotaQ7::pendingImage() const
{
    std::lock_guard lock(m_mutex);
    auto const* image = m_dfu ? m_dfu->manifestedImage() : nullptr;
    // Returns a copy, which is empty in application mode or while nothing has been manifested.
    return image ? *image : std::vector<unsigned char>{};
}

dfu::State VireoPilotaQ7::dfuState()
{
    std::lock_guard lock(m_mutex);
    // Reports appIDLE outside DFU mode.
    return m_dfu ? m_dfu->state() : appIDLE;
}

std::uint64_t VireoPilotaQ7::demandedPollMs() const
{
    std::lock_guard lock(m_mutex);
    // Adds the total of the finished DFU sessions to that of the current one.
    return m_demandedPollMs + (m_dfu ? m_dfu->demandedPollMs() : 0);
}

} // namespace platform::firmware::sim
