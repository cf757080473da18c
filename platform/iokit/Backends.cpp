#include "platform/iokit/Backends.h"

#include "platform/iokit/sim/SimBackend.h"
#include "platform/iokit/usbfs/UsbfsBackend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace platform::iokit {
namespace {

backend::Entry const s_backends[] = {
    {"usbfs", &usbfs::makeBus},
    {"sim", &sim::makeBus},
};

struct Chosen {
    char const* name = nullptr;
    std::unique_ptr<backend::Bus> bus;
};

Chosen choose()
{
    char const* wanted = std::getenv(kBusVariable);
    if (wanted && *wanted) {
        for (auto const& entry : s_backends) {
            if (std::strcmp(entry.name, wanted) != 0)
                continue;
            if (auto bus = entry.make(true))
                return {entry.name, std::move(bus)};
        }
        std::fprintf(stderr, "%s=%s: no such USB bus back end here; choosing by preference\n", kBusVariable, wanted);
    }
    for (auto const& entry : s_backends) {
        if (auto bus = entry.make(false))
            return {entry.name, std::move(bus)};
    }
    // usbfs never declines, so the list always yields a bus.
    std::abort();
}

Chosen& chosen()
{
    static Chosen s_chosen = choose();
    return s_chosen;
}

} // namespace

backend::Bus& currentBus() { return *chosen().bus; }

char const* currentBusName() { return chosen().name; }

} // namespace platform::iokit
