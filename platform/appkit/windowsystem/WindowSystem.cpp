/*
 * Picks the process's window-system back end on first use and replaces it on request. The back end
 * lives in a function-local static reached through current(); install hands it to the run loop and
 * to CoreGraphics' pointer mover as it takes ownership.
 */
#include "platform/appkit/windowsystem/WindowSystem.h"

#include "platform/appkit/headless/HeadlessWindowSystem.h"
#include "platform/appkit/x11/X11WindowSystem.h"
#include "platform/coregraphics/Display.h"

#include <cstdlib>
#include <cstring>

namespace platform::appkit {

namespace {

std::unique_ptr<IWindowSystem>& current()
{
    static std::unique_ptr<IWindowSystem> s_system;
    return s_system;
}

// The back ends in order of preference; a back end that cannot run here gives null.
std::unique_ptr<IWindowSystem> openBackEnd(std::string const& name)
{
    if (name == "x11")
        return x11::X11WindowSystem::open();
    if (name == "headless")
        return std::make_unique<headless::HeadlessWindowSystem>();
    return nullptr;
}
char const* const kPreference[] = {"x11", "headless"};

void install(std::unique_ptr<IWindowSystem> system)
{
    // The run loop is pointed at the new back end before the assignment below destroys the old
    // one.
    foundation::RunLoop::main().setEventSource(system.get());
    current() = std::move(system);
    // The lambda looks up current() at each call, so it follows later switches.
    coregraphics::setPointerWarp([](int x, int y) { return current()->warpPointer(x, y); });
}

} // namespace

IWindowSystem& windowSystem()
{
    if (!current()) {
        char const* forced = std::getenv("ZV_WINDOW_SYSTEM");
        std::unique_ptr<IWindowSystem> chosen;
        // An unknown or failing forced name leaves chosen null, and the preference list is tried.
        if (forced && *forced)
            chosen = openBackEnd(forced);
        for (char const* name : kPreference) {
            if (chosen)
                break;
            chosen = openBackEnd(name);
        }
        install(std::move(chosen));
    }
    return *current();
}

bool selectWindowSystem(std::string const& name)
{
    if (current() && name == current()->name())
        return true;
    std::unique_ptr<IWindowSystem> system = openBackEnd(name);
    if (!system)
        return false;
    install(std::move(system));
    return true;
}

} // namespace platform::appkit
