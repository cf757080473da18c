/*
 * Starts the program under test with posix_spawn in a folder of its own, with its standard output
 * and error sent to files there and the simulated-bus variables merged into this process's
 * environment. running polls waitpid without blocking and keeps the exit status in m_status once
 * the child is reaped; waitForExit polls it up to a limit and kills the child otherwise, and the
 * destructor kills a child still running. report and errors read back the files the child left in
 * its folder. runTool spawns a helper from PATH with the same environment merging and waits a
 * fixed limit for it.
 */
#include "updater/e2e/UpdaterProcess_test.h"

#include "platform/darwin/test/WaitUntil.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ZV::e2e {

namespace {

// The environment of this process with the given variables replaced or added.
std::vector<std::string> environmentWith(Environment const& extra)
{
    // A map keeps each name once, lets later values overwrite earlier ones and yields the entries
    // sorted by name; inherited entries without '=' are dropped.
    std::map<std::string, std::string> variables;
    for (char** e = environ; *e; ++e) {
        std::string const entry = *e;
        std::size_t const equals = entry.find('=');
        if (equals != std::string::npos)
            variables[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    // Extra values override inherited ones; within extra, a later pair for the same name wins.
    for (auto const& [name, value] : extra)
        variables[name] = value;
    std::vector<std::string> result;
    for (auto const& [name, value] : variables)
        result.push_back(name + "=" + value);
    return result;
}

// Builds the null-terminated array that posix_spawn takes; the pointers point into texts, so texts
// must outlive every use of the result and must not be resized.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (std::string& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

} // namespace

UpdaterProcess::UpdaterProcess(std::string const& display, std::string const& folder, Environment const& settings,
                               std::string const& program)
    : m_folder(folder)
{
    Environment all{{"DISPLAY", display},
                    {"ZV_USB_BUS", "sim"},
                    {"ZV_WINDOW_SYSTEM", "x11"},
                    {"ZV_SIM_REPORT", folder + "/report.txt"}};
    // The settings come after the defaults, so a setting with the same name overrides them, e.g. a
    // ZV_SIM_REPORT given here replaces folder/report.txt.
    all.insert(all.end(), settings.begin(), settings.end());
    std::vector<std::string> environment = environmentWith(all);
    std::vector<std::string> argv{program};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (folder + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (folder + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Its own working directory, so that no skin folder of ours is found there.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // A failed spawn leaves m_pid 0, which running reports as not running and the destructor
    // leaves alone.
    if (posix_spawn(&m_pid, argv[0].c_str(), &actions, nullptr, pointers(argv).data(), pointers(environment).data()) != 0)
        m_pid = 0;
    posix_spawn_file_actions_destroy(&actions);
}

UpdaterProcess::~UpdaterProcess()
{
    if (running()) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

bool UpdaterProcess::running()
{
    // m_status -1 means not yet reaped; once a status is stored, waitpid is never called again for
    // this pid.
    if (m_pid == 0 || m_status != -1)
        return false;
    int status = 0;
    // Any result other than the child's pid, such as 0 while it still runs, counts as running.
    if (waitpid(m_pid, &status, WNOHANG) != m_pid)
        return true;
    // A death by signal maps to 128 plus its number, as shells do: SIGKILL (9) gives 137.
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
}

int UpdaterProcess::waitForExit(std::chrono::seconds limit)
{
    if (!platform::darwin::test::waitUntil([&] { return !running(); }, limit)) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        // -2 marks the child as reaped here, so running and the destructor leave it alone; the
        // caller gets -1.
        m_status = -2;
        return -1;
    }
    return m_status;
}

std::map<std::string, std::string> UpdaterProcess::report() const
{
    std::map<std::string, std::string> values;
    std::ifstream file(m_folder + "/report.txt");
    // Lines without '=' are skipped, and a missing file gives an empty map.
    for (std::string line; std::getline(file, line);) {
        std::size_t const equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

std::string UpdaterProcess::errors() const
{
    std::ifstream file(m_folder + "/stderr.txt");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool runTool(std::vector<std::string> args, Environment const& extra)
{
    std::vector<std::string> environment = environmentWith(extra);
    pid_t child = 0;
    // posix_spawnp searches PATH when args[0] has no slash; args must not be empty.
    if (posix_spawnp(&child, args[0].c_str(), nullptr, nullptr, pointers(args).data(), pointers(environment).data()) != 0)
        return false;
    std::optional<int> const status = platform::darwin::test::waitForChild(child, kToolLimit);
    // true only for a status returned within kToolLimit that is a normal exit with 0; a death by
    // signal or a non-zero exit gives false.
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

} // namespace ZV::e2e
