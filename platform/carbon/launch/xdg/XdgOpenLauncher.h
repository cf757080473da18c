#pragma once
// The desktop's opener: xdg-open (found on PATH) started with posix_spawnp and the argument
// vector {"xdg-open", url}; no shell ever sees the URL. The child is reaped by a detached
// thread, so the caller never waits for the browser.

#include "platform/carbon/launch/Launcher.h"

namespace platform::carbon::launch {

class XdgOpenLauncher final : public ILauncher {
public:
    int open(std::string const& url) override;
};

} // namespace platform::carbon::launch
