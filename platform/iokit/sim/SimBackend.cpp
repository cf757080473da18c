#include "platform/iokit/sim/SimBackend.h"

#include "platform/iokit/sim/Bus.h"

namespace platform::iokit::sim {
namespace {

class Backend final : public backend::Bus {
public:
    std::vector<backend::Node> nodes() override { return sim::Bus::instance().nodes(); }
};

} // namespace

std::unique_ptr<backend::Bus> makeBus(bool chosenByName)
{
    // Opt-in only: a machine without devices must not silently show simulated ones.
    return chosenByName ? std::make_unique<Backend>() : nullptr;
}

} // namespace platform::iokit::sim
