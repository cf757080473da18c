#include "platform/iokit/sim/SimBackend.h"

#include "platform/foundation/runloop/RunLoop.h"
#include "platform/iokit/sim/Bus.h"

namespace platform::iokit::sim {
namespace {

namespace fd = platform::foundation;

// Turns the simulated bus's changes into calls from the main run loop: at once for a plug or
// unplug, by a run-loop timer for a delayed plug, so that it comes when the process clock (a
// virtual one in tests) reaches it.
class Watch final : public backend::BusWatch {
public:
    explicit Watch(std::function<void()> changed) : m_state(std::make_shared<State>(std::move(changed)))
    {
        m_listener = sim::Bus::instance().addListener([state = m_state](platform::darwin::TimePoint when) {
            state->schedule(state, when);
        });
    }
    ~Watch() override
    {
        sim::Bus::instance().removeListener(m_listener);
        m_state->stop();
    }
    Watch(Watch const&) = delete;
    Watch& operator=(Watch const&) = delete;

private:
    struct State {
        explicit State(std::function<void()> changed) : changed(std::move(changed)) {}

        void schedule(std::shared_ptr<State> const& self, platform::darwin::TimePoint when)
        {
            auto call = [self] { self->run(); };
            if (when <= platform::darwin::now()) {
                fd::RunLoop::main().perform(call, fd::kCFRunLoopCommonModes);
                return;
            }
            auto timer = std::make_shared<fd::RunLoopTimer>(when, call);
            {
                std::lock_guard lock(mutex);
                std::erase_if(timers, [](auto const& t) { return !t->isValid(); });
                timers.push_back(timer);
            }
            fd::RunLoop::main().addTimer(timer, fd::kCFRunLoopCommonModes);
        }
        void run()
        {
            {
                std::lock_guard lock(mutex);
                if (!alive)
                    return;
            }
            changed();
        }
        void stop()
        {
            std::vector<std::shared_ptr<fd::RunLoopTimer>> pending;
            {
                std::lock_guard lock(mutex);
                alive = false;
                pending.swap(timers);
            }
            for (auto const& timer : pending)
                fd::RunLoop::main().removeTimer(timer);
        }

        std::function<void()> const changed;
        std::mutex mutex;
        bool alive = true;
        std::vector<std::shared_ptr<fd::RunLoopTimer>> timers;
    };

    std::shared_ptr<State> m_state;
    int m_listener = 0;
};

class Backend final : public backend::Bus {
public:
    std::vector<backend::Node> nodes() override { return sim::Bus::instance().nodes(); }
    std::unique_ptr<backend::BusWatch> watch(std::function<void()> changed) override
    {
        return std::make_unique<Watch>(std::move(changed));
    }
};

} // namespace

std::unique_ptr<backend::Bus> makeBus(bool chosenByName)
{
    // Opt-in only: a machine without devices must not silently show simulated ones.
    return chosenByName ? std::make_unique<Backend>() : nullptr;
}

} // namespace platform::iokit::sim
