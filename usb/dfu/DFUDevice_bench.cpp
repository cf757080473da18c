// Download speed of the DFU host: writes a 327,680-byte image to the simulated Vireo Pilota Q7
// on the real clock, for wTransferSize 64 and 4096, with the device answering each block once
// with dfuDNBUSY and a poll time-out of 1 ms and no other delay. Prints the wall time of
// writeImage (first DFU_DNLOAD to the end of manifestation), the time the device demanded (the
// sum of its poll time-outs), the manifestation steps the protocol prescribes, and the host's
// overhead: (wall - prescribed - demanded) / demanded, split into what the status-poll sleeps
// overran (the operating system's wake-up latency) and the host's own work (requests, copies);
// then the CPU time the process used meanwhile. Each size runs twice: on the process clock,
// and on a clock that sleeps the way the process clock once did (to 300 us short of the end,
// then yielding in a loop), to compare the CPU time the download phase costs. Run by hand (a
// release build); the goal is an overhead below 1% at both sizes and a small fraction of the
// spinning clock's CPU time.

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
#include <ctime>
#include <thread>

using namespace std::chrono_literals;
namespace fw = platform::firmware::sim;
using namespace ZV::ZHL2;

namespace {

// The way the process clock used to sleep: to just short of the deadline, then yielding until
// it has passed. Kept here only as the benchmark's baseline.
class SpinningClock final : public platform::darwin::IClock {
public:
    platform::darwin::TimePoint now() const override { return std::chrono::steady_clock::now(); }
    void sleepFor(platform::darwin::Duration duration) override
    {
        auto const deadline = now() + duration;
        constexpr platform::darwin::Duration spinMargin = 300us;
        if (duration > spinMargin)
            std::this_thread::sleep_for(duration - spinMargin);
        while (now() < deadline)
            std::this_thread::yield();
    }
};

// A clock that sleeps with another, counting the waits of a second or more (the prescribed
// manifestation steps) and the real time the shorter ones (the status polls) took.
class CountingClock final : public platform::darwin::IClock {
public:
    explicit CountingClock(platform::darwin::IClock& sleeper) : m_sleeper(sleeper) {}
    platform::darwin::TimePoint now() const override { return m_sleeper.now(); }
    void sleepFor(platform::darwin::Duration duration) override
    {
        auto const start = m_sleeper.now();
        m_sleeper.sleepFor(duration);
        (duration >= 1s ? m_prescribed : m_polls) += m_sleeper.now() - start;
    }
    platform::darwin::Duration prescribed() const { return m_prescribed; }
    platform::darwin::Duration polls() const { return m_polls; }

private:
    platform::darwin::IClock& m_sleeper;
    platform::darwin::Duration m_prescribed{};
    platform::darwin::Duration m_polls{};
};

double processCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

constexpr std::size_t kImageSize = 327680;
auto const s_image = platform::firmware::makePlaceholderImage(kImageSize, 0x0037);

void run(std::uint16_t transferSize, platform::darwin::IClock& sleeper, char const* clockName)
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

    CountingClock clock(sleeper);
    platform::darwin::setClock(&clock);
    DFU::GetStatus status;
    double const cpuStart = processCpuMs();
    auto const start = std::chrono::steady_clock::now();
    bool const written = dfu.writeImage(s_image.data(), kImageSize, status);
    auto const wall = std::chrono::steady_clock::now() - start;
    double const cpu = processCpuMs() - cpuStart;
    platform::darwin::setClock(nullptr);

    using ms = std::chrono::duration<double, std::milli>;
    double const demanded = static_cast<double>(fw::VireoPilotaQ7::of(*device).demandedPollMs());
    double const prescribed = ms(clock.prescribed()).count();
    double const polls = ms(clock.polls()).count();
    double const wallMs = ms(wall).count();
    double const overhead = wallMs - prescribed - demanded;
    std::printf("%-9s clock, wTransferSize %4u: %s, %zu blocks, wall %7.1f ms, device demanded %6.1f ms, "
                "prescribed manifestation waits %6.1f ms; host overhead %5.1f ms = %5.2f%% (poll sleeps overran "
                "%5.1f ms, host work %5.1f ms); CPU time %7.1f ms\n",
                clockName, transferSize, written ? "written" : "FAILED", (kImageSize + transferSize - 1) / transferSize,
                wallMs, demanded, prescribed, overhead, 100.0 * overhead / demanded, polls - demanded,
                wallMs - prescribed - polls, cpu);
    dfu.disconnect();
    platform::iokit::sim::Bus::instance().removeAll();
}

} // namespace

int main()
{
    platform::iokit::chooseBus("sim");
    SpinningClock spinning;
    for (std::uint16_t transferSize : {64, 4096}) {
        run(transferSize, platform::darwin::clock(), "process");
        run(transferSize, spinning, "spinning");
    }
    return 0;
}
