#pragma once
// For the end-to-end tests (test code only, hence the file name): the VPQ7 Updater program started as a user would start it, on a
// private X server and the simulated USB bus, watched and driven from outside through the X
// server (window pixels, xdotool clicks and keys, window_tool) and its simulated device's report.
// Include it after GoogleTest: Xlib defines macros (None, Bool) that clash with its names.

#include "cmake/TestPaths.h"

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

namespace ZV::e2e {

using Environment = std::vector<std::pair<std::string, std::string>>;

// A program run in its own folder: its standard output and error go to files there, and its
// simulated device reports into report.txt at exit.
class UpdaterProcess {
public:
    // Starts the updater (the program in its bundle unless another path is given) on the display
    // with the ZV_SIM_* settings (and any other variables) given.
    UpdaterProcess(std::string const& display, std::string const& folder, Environment const& settings,
                   std::string const& program = kProgram);

    static inline std::string const kProgram = zv::test::binaryDir() + "/bin/VPQ7 Updater.app/Contents/MacOS/VPQ7Updater";
    ~UpdaterProcess();
    UpdaterProcess(UpdaterProcess const&) = delete;
    UpdaterProcess& operator=(UpdaterProcess const&) = delete;

    // The exit status once the program has ended within the time, else -1 (it is then killed).
    int waitForExit(std::chrono::seconds limit);
    bool running();
    // The simulated device's report (name to value); empty before the program ended.
    std::map<std::string, std::string> report() const;
    // Standard error of the program.
    std::string errors() const;
    std::string const& folder() const { return m_folder; }

private:
    pid_t m_pid = 0;
    int m_status = -1;
    std::string m_folder;
};

// Runs a program found on PATH (or given by path) and waits for it; true when it exited with 0
// within the limit (it is ended otherwise).
inline constexpr std::chrono::seconds kToolLimit{60};
bool runTool(std::vector<std::string> args, Environment const& extra = {});

} // namespace ZV::e2e
