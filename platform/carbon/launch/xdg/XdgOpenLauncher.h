#pragma once
// The desktop's opener: xdg-open (found on PATH) started with posix_spawnp and the argument
// vector {"xdg-open", url}; no shell ever sees the URL. A short-lived intermediate child starts
// it, so the opener belongs to init and the caller waits only for the start, never for the
// browser; no thread is left per launch. kLaunchFailedError when the opener cannot be started.

#include "platform/carbon/launch/Launcher.h"

namespace platform::carbon::launch {

class XdgOpenLauncher final : public ILauncher {
public:
    int open(std::string const& url) override;
};

} // namespace platform::carbon::launch
