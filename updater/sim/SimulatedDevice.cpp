/*
 * Turns the ZV_SIM_* environment variables into a simulated firmware device on the simulated USB
 * bus and, at exit, writes that device's state as name=value lines. plugFromEnvironment reads each
 * variable in turn and stops at the first bad one with a message in error and a null result;
 * otherwise it plugs the device and then injects the fault rules. report reads the firmware's
 * mode, running version, serial and installed image, comparing the image with the bundled
 * firmware, and writeReportIfAsked writes that text to the ZV_SIM_REPORT path. Versions are packed
 * with the major part in the high byte and minor and patch in one nibble each.
 */
#include "updater/sim/SimulatedDevice.h"

#include "platform/firmware/sim/PlugVireoPilotaQ7.h"
#include "platform/iokit/Backends.h"
#include "updater/VPQ7_ALL/VireoPilotaQ7Firmware.h"
#include "usb/db/USBDeviceDB.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace ZV::sim {

namespace fw = platform::firmware::sim;

namespace {

// An unset variable reads as empty, so every caller treats unset and set-to-empty alike.
std::string environment(char const* name)
{
    char const* value = std::getenv(name);
    return value ? value : "";
}

// Accepts only a whole non-empty run of decimal digits: "12" gives 12, while "", "1a", "-1" or a
// value past unsigned long give nullopt.
std::optional<unsigned long> parseNumber(std::string const& text)
{
    unsigned long value = 0;
    auto const [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// Unknown names give nullopt; the caller lists the accepted names in its message, so a name added
// here belongs in that message too.
std::optional<fw::FaultRule> faultNamed(std::string const& name)
{
    // The switch into update mode is the first reset after the first request that reaches the
    // firmware; the download's blocks are its DFU_DNLOAD requests.
    if (name == "no-update-mode")
        return fw::FaultRule{fw::Fault::NoDfuMode, std::nullopt, 1};
    if (name == "other-serial")
        return fw::FaultRule{fw::Fault::OtherSerial, std::nullopt, 1};
    if (name == "write-error")
        return fw::FaultRule{fw::Fault::ErrorStatus, fw::dfu::DNLOAD, 10};
    if (name == "stay-busy")
        return fw::FaultRule{fw::Fault::StayBusy, fw::dfu::DNLOAD, 10};
    if (name == "never-returns")
        return fw::FaultRule{fw::Fault::NeverReturns, fw::dfu::DNLOAD, 1};
    if (name == "old-version")
        return fw::FaultRule{fw::Fault::OldVersion, fw::dfu::DNLOAD, 1};
    return std::nullopt;
}

std::string versionText(std::uint16_t bcd)
{
    // Unpacks the layout parseVersion packs: 0x0036 gives "0.3.6".
    return std::to_string(bcd >> 8) + "." + std::to_string((bcd >> 4) & 0xF) + "." + std::to_string(bcd & 0xF);
}

} // namespace

std::optional<std::uint16_t> parseVersion(std::string const& text)
{
    std::istringstream in(text);
    std::string part;
    unsigned long parts[3] = {};
    int count = 0;
    // Splits on dots; a fourth part fails at once, and an empty part such as in "1..2" fails in
    // parseNumber.
    while (std::getline(in, part, '.')) {
        auto const value = parseNumber(part);
        if (!value || count == 3)
            return std::nullopt;
        parts[count++] = *value;
    }
    // The major part must fit a byte and minor and patch a nibble: "0.3.6" packs to 0x0036, while
    // "1.16.0" is rejected.
    if (count != 3 || parts[0] > 0xFF || parts[1] > 0xF || parts[2] > 0xF)
        return std::nullopt;
    return static_cast<std::uint16_t>(parts[0] << 8 | parts[1] << 4 | parts[2]);
}

std::unique_ptr<SimulatedDevice> SimulatedDevice::plugFromEnvironment(std::string& error)
{
    error.clear();
    // Off the simulated bus no device is plugged and error stays empty, so main goes on normally.
    if (std::strcmp(platform::iokit::currentBusName(), "sim") != 0)
        return nullptr;
    std::string const kind = environment("ZV_SIM_DEVICE");
    if (kind == "none")
        return nullptr;
    // An unset ZV_SIM_DEVICE means vpq7.
    if (!kind.empty() && kind != "vpq7") {
        error = "ZV_SIM_DEVICE=" + kind + ": expected vpq7 or none";
        return nullptr;
    }

    fw::VireoPilotaQ7::Settings settings;
    settings.vendorId = ZHL2::USBDeviceDB::kVendorId;
    settings.productId = ZHL2::USBDeviceDB::kVireoPilotaQ7ProductId;
    // The bundled firmware is given as the valid image, and report compares the installed image
    // with the same bytes.
    settings.dfu.validImage.assign(FW::VireoPilotaQ7.begin(), FW::VireoPilotaQ7.end());

    if (std::string const installed = environment("ZV_SIM_INSTALLED"); !installed.empty()) {
        auto const version = parseVersion(installed);
        if (!version) {
            error = "ZV_SIM_INSTALLED=" + installed + ": expected a version such as 0.3.6";
            return nullptr;
        }
        settings.installedVersion = *version;
    }

    std::string const tolerant = environment("ZV_SIM_TOLERANT");
    // Unset means tolerant; 0 instead pairs bitCanDnload with bitWillDetach.
    if (tolerant.empty() || tolerant == "1")
        settings.dfu.bmAttributes = fw::dfu::bitCanDnload | fw::dfu::bitManifestationTolerant;
    else if (tolerant == "0")
        settings.dfu.bmAttributes = fw::dfu::bitCanDnload | fw::dfu::bitWillDetach;
    else {
        error = "ZV_SIM_TOLERANT=" + tolerant + ": expected 1 or 0";
        return nullptr;
    }

    std::vector<fw::FaultRule> faults;
    std::istringstream names(environment("ZV_SIM_FAULTS"));
    // Names are comma-separated; empty entries such as in "write-error,,stay-busy" are skipped,
    // and a repeated name adds its rule twice.
    for (std::string name; std::getline(names, name, ',');) {
        if (name.empty())
            continue;
        auto const rule = faultNamed(name);
        if (!rule) {
            error = "ZV_SIM_FAULTS: unknown fault " + name +
                    " (no-update-mode, other-serial, write-error, stay-busy, never-returns, old-version)";
            return nullptr;
        }
        faults.push_back(*rule);
    }

    platform::darwin::Duration delay{};
    if (std::string const text = environment("ZV_SIM_DELAY_MS"); !text.empty()) {
        auto const ms = parseNumber(text);
        // 3'600'000 ms is one hour.
        if (!ms || *ms > 3'600'000) {
            error = "ZV_SIM_DELAY_MS=" + text + ": expected milliseconds up to one hour";
            return nullptr;
        }
        delay = std::chrono::milliseconds(*ms);
    }

    // Only this process sends requests, and not before this returns: the faults miss none.
    auto device = fw::plugVireoPilotaQ7(settings, delay);
    // Rules are injected in the order they were listed.
    for (auto const& rule : faults)
        fw::VireoPilotaQ7::of(*device).inject(rule);
    return std::make_unique<SimulatedDevice>(std::move(device));
}

std::string SimulatedDevice::report() const
{
    auto& firmware = fw::VireoPilotaQ7::of(*m_device);
    auto const image = firmware.installedImage();
    // other means an image that is present but differs from the bundled firmware.
    char const* held = "other";
    if (image.empty())
        held = "none";
    else if (std::equal(image.begin(), image.end(), FW::VireoPilotaQ7.begin(), FW::VireoPilotaQ7.end()))
        held = "whole";
    std::ostringstream out;
    out << "attached=" << (m_device->attached() ? 1 : 0) << "\n"
        << "mode=" << (firmware.mode() == fw::Mode::Dfu ? "dfu" : "application") << "\n"
        << "version=" << versionText(firmware.runningVersion()) << "\n"
        << "image=" << held << "\n"
        << "serial=" << firmware.serialNumber() << "\n";
    return out.str();
}

bool SimulatedDevice::writeReportIfAsked() const
{
    std::string const path = environment("ZV_SIM_REPORT");
    // No report asked for counts as success, so main prints nothing.
    if (path.empty())
        return true;
    std::ofstream file(path, std::ios::trunc);
    file << report();
    // A path that could not be opened leaves the stream failed, so this returns false and main
    // prints its message.
    return static_cast<bool>(file.flush());
}

} // namespace ZV::sim
