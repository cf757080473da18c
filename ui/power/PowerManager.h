#pragma once
// Registers the application for the system's sleep and wake notices and calls two callbacks.
// One power manager exists at a time; notices arrive on the main thread while the run loop
// runs in its default mode. The application never refuses sleep.

#include <functional>

namespace ZV::UIA {

class PowerManager {
public:
    PowerManager(std::function<void()> onSleep, std::function<void()> onWake);
    ~PowerManager();
    PowerManager(PowerManager const&) = delete;
    PowerManager& operator=(PowerManager const&) = delete;
};

} // namespace ZV::UIA
