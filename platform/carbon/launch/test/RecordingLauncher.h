#pragma once
// A launcher for tests: records every URL it is asked to open and answers with a set result.
// Install it with setLauncher (or ScopedLauncher) for the test's duration.

#include "platform/carbon/launch/Launcher.h"

#include <mutex>
#include <string>
#include <vector>

namespace platform::carbon::launch {

class RecordingLauncher final : public ILauncher {
public:
    explicit RecordingLauncher(int result = kNoError) : m_result(result) {}

    int open(std::string const& url) override
    {
        std::lock_guard lock(m_mutex);
        m_opened.push_back(url);
        return m_result;
    }

    std::vector<std::string> opened() const
    {
        std::lock_guard lock(m_mutex);
        return m_opened;
    }

private:
    int const m_result;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_opened;
};

// Installs a launcher for a scope and puts the xdg-open one back after.
class ScopedLauncher {
public:
    explicit ScopedLauncher(ILauncher& launcher) { setLauncher(&launcher); }
    ~ScopedLauncher() { setLauncher(nullptr); }
    ScopedLauncher(ScopedLauncher const&) = delete;
    ScopedLauncher& operator=(ScopedLauncher const&) = delete;
};

} // namespace platform::carbon::launch
