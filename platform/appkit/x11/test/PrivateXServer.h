#pragma once
// For end-to-end tests: a private Xvfb of 1280 by 1024 pixels, so that no other test's windows,
// focus changes or pointer moves get in the way. The test points DISPLAY at it and must close
// its own connections before the server goes (the destructor ends it).

#include "platform/darwin/test/WaitUntil.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform::appkit::x11::test {

class PrivateXServer {
public:
    PrivateXServer()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        std::string const fd = std::to_string(fds[1]);
        char const* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr};
        if (posix_spawnp(&m_pid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            m_pid = 0;
        close(fds[1]);
        char number[16] = {};
        ssize_t const n = m_pid ? read(fds[0], number, sizeof number - 1) : 0;
        close(fds[0]);
        if (n > 0)
            m_display = ":" + std::string(number, number + n - (number[n - 1] == '\n' ? 1 : 0));
    }
    ~PrivateXServer()
    {
        if (m_pid) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    std::string const& display() const { return m_display; }

private:
    pid_t m_pid = 0;
    std::string m_display;
};

// Points DISPLAY at another server (a private one) for its lifetime, so that the tests after
// it find the display they were started with.
class ScopedDisplay {
public:
    explicit ScopedDisplay(std::string const& display)
        : m_had(std::getenv("DISPLAY") != nullptr)
        , m_saved(m_had ? std::getenv("DISPLAY") : "")
    {
        setenv("DISPLAY", display.c_str(), 1);
    }
    ScopedDisplay(ScopedDisplay const&) = delete;
    ScopedDisplay& operator=(ScopedDisplay const&) = delete;
    ~ScopedDisplay()
    {
        if (m_had)
            setenv("DISPLAY", m_saved.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

private:
    bool m_had;
    std::string m_saved;
};

// Serves the main run loop until the condition holds or the limit has passed (real time: the X
// server is another process); whether it holds.
inline bool spinUntil(std::function<bool()> const& done, std::chrono::milliseconds limit = platform::darwin::test::kWaitLimit)
{
    return platform::darwin::test::waitUntil(done, limit, [] {
        foundation::RunLoop::main().runMode(foundation::kCFRunLoopDefaultMode, platform::darwin::now() + std::chrono::milliseconds(10), false);
    });
}

// Runs xdotool with the arguments while the main run loop keeps serving the program's windows;
// true when it succeeded within the time (it is ended otherwise).
inline bool xdotool(std::vector<std::string> args)
{
    args.insert(args.begin(), "xdotool");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, "xdotool", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    pid_t ended = 0;
    bool const done = spinUntil([&] { return (ended = waitpid(child, &status, WNOHANG)) != 0; });
    if (!done) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return done && ended == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace platform::appkit::x11::test
