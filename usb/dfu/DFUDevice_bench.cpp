// Download speed of the DFU host: writes a 327,680-byte image to the simulated Vireo Pilota Q7
// on the real clock, for wTransferSize 64 and 4096, with the device answering each block once
// with dfuDNBUSY and a poll time-out of 1 ms and no other delay. Prints the wall time of
// writeImage (first DFU_DNLOAD to the end of manifestation), the time the device demanded (the
// sum of its poll time-outs), the manifestation steps the protocol prescribes, and the host's
// overhead: (wall - prescribed - demanded) / demanded, split into what the status-poll sleeps
// overran (the operating system's wake-up latency) and the host's own work (requests, copies).
// Run by hand; the goal is below 5%.

#include "platform/darwin/Clock.h"
#include "platform/firmware/PlaceholderImage.h"
#include "platform/firmware/sim/VireoPilotaQ7.h"
#include "platform/iokit/Backends.h"
#include "platform/iokit/sim/Bus.h"
#include "usb/db/USBDeviceDB.h"
#include "usb/dfu/DFUDevice.h"
#include "usb/discovery/USBDeviceFactory.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace std::chrono_literals;
namespace fw = platform::firmware::sim;
using namespace ZV::ZHL2;

namespace {

// The real clock, counting the waits of a second or more (the prescribed manifestation steps)
// and the real time the shorter ones (the status polls) took.
class CountingClock final : public platform::darwin::IClock {
public:
    platform::darwin::TimePoint now() const override { return m_real.now(); }
    void sleepFor(platform::darwin::Duration duration) override
    {
        auto const start = m_real.now();
        m_real.sleepFor(duration);
        (duration >= 1s ? m_prescribed : m_polls) += m_real.now() - start;
    }
    platform::darwin::Duration prescribed() const { return m_prescribed; }
    platform::darwin::Duration polls() const { return m_polls; }

private:
    platform::darwin::IClock& m_real = platform::darwin::clock();
    platform::darwin::Duration m_prescribed{};
    platform::darwin::Duration m_polls{};
};

constexpr std::size_t kImageSize = 327680;
auto const s_image = platform::firmware::makePlaceholderImage<kImageSize>(0x0037);

void run(std::uint16_t transferSize)
{
    platform::iokit::sim::Bus::instance().removeAll();
    fw::VireoPilotaQ7::Settings settings;
    settings.vendorId = USBDeviceDB::VireoPilotaQ7DFU.m_vendorId;
    settings.productId = USBDeviceDB::VireoPilotaQ7DFU.m_productId;
    settings.mode = fw::Mode::Dfu;
    settings.dfu.bmAttributes = 0x05; // can download, manifestation tolerant
    settings.dfu.wTransferSize = transferSize;
    settings.dfu.pollTimeoutMs = 1;
    settings.dfu.busyPollsPerBlock = 1;
    settings.dfu.manifestTimeoutMs = 0;
    settings.dfu.validImage.assign(s_image.begin(), s_image.end());
    auto device = fw::VireoPilotaQ7::create(settings);
    device->plug();

    DFUDevice dfu;
    USBDeviceFilter filter = USBDeviceDB::VireoPilotaQ7DFU;
    filter.m_productId = USBDeviceDB::dfuProductIdOf(filter.m_productId);
    USBDeviceFactory factory;
    factory.setCallbacks([&](USBDeviceOSHandle const& handle, USBDeviceFilter const&) { dfu.connect(handle); },
                         nullptr);
    factory.initWithDeviceFilter(filter, false);

    CountingClock clock;
    platform::darwin::setClock(&clock);
    DFU::GetStatus status;
    auto const start = std::chrono::steady_clock::now();
    bool const written = dfu.writeImage(s_image.data(), kImageSize, status);
    auto const wall = std::chrono::steady_clock::now() - start;
    platform::darwin::setClock(nullptr);

    using ms = std::chrono::duration<double, std::milli>;
    double const demanded = static_cast<double>(fw::VireoPilotaQ7::of(*device).demandedPollMs());
    double const prescribed = ms(clock.prescribed()).count();
    double const polls = ms(clock.polls()).count();
    double const wallMs = ms(wall).count();
    double const overhead = wallMs - prescribed - demanded;
    std::printf("wTransferSize %4u: %s, %zu blocks, wall %7.1f ms, device demanded %6.1f ms, prescribed "
                "manifestation waits %6.1f ms; host overhead %5.1f ms = %5.2f%% (poll sleeps overran %5.1f ms, "
                "host work %5.1f ms)\n",
                transferSize, written ? "written" : "FAILED", (kImageSize + transferSize - 1) / transferSize, wallMs,
                demanded, prescribed, overhead, 100.0 * overhead / demanded, polls - demanded,
                wallMs - prescribed - polls);
    dfu.disconnect();
    platform::iokit::sim::Bus::instance().removeAll();
}

} // namespace

int main()
{
    ::setenv(platform::iokit::kBusVariable, "sim", 1);
    for (std::uint16_t transferSize : {64, 4096})
        run(transferSize);
    return 0;
}
