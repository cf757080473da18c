#pragma once
// For tests that talk to another process, an X server or another thread: they wait in real time
// for exactly the condition they then assert, never longer than a deadline, so that a machine
// under load only makes them slower and a fault makes them fail instead of hang.

#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

#include <sys/types.h>
#include <sys/wait.h>

namespace platform::darwin::test {

// Generous: a loaded machine (sanitizers, parallel builds) may take seconds for a step that
// takes milliseconds when idle.
inline constexpr std::chrono::milliseconds kWaitLimit = std::chrono::seconds(20);

// Calls `between` (which serves whatever has to happen meanwhile: a run loop, a short sleep)
// until the condition holds or the limit has passed; whether the condition holds.
template <class Condition, class Between>
bool waitUntil(Condition&& holds, std::chrono::milliseconds limit, Between&& between)
{
    auto const end = std::chrono::steady_clock::now() + limit;
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= end)
            return holds();
        between();
    }
    return true;
}

template <class Condition>
bool waitUntil(Condition&& holds, std::chrono::milliseconds limit = kWaitLimit)
{
    return waitUntil(holds, limit, [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
}

// Waits for the child process to end; its wait status, or nothing when it was still running at
// the limit (it is then killed and reaped, so that no test leaves a process behind).
inline std::optional<int> waitForChild(pid_t child, std::chrono::milliseconds limit = kWaitLimit)
{
    int status = 0;
    pid_t ended = 0;
    if (waitUntil([&] { return (ended = waitpid(child, &status, WNOHANG)) != 0; }, limit))
        return ended == child ? std::optional<int>(status) : std::nullopt;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return std::nullopt;
}

} // namespace platform::darwin::test
