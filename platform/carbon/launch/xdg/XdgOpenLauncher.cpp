#include "platform/carbon/launch/xdg/XdgOpenLauncher.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace platform::carbon::launch {

int XdgOpenLauncher::open(std::string const& url)
{
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    // The classic double fork: a short-lived child starts the opener and ends at once, so the
    // opener is orphaned and reaped by init (or the session's subreaper); this process waits only
    // for the start, never for the browser, and leaves no zombie and no waiting thread behind.
    pid_t const starter = ::fork();
    if (starter < 0)
        return kLaunchFailedError;
    if (starter == 0) {
        pid_t opener = 0;
        ::_exit(posix_spawnp(&opener, "xdg-open", nullptr, nullptr, argv, environ) == 0 ? 0 : 127);
    }
    int status = 0;
    while (::waitpid(starter, &status, 0) < 0)
        if (errno != EINTR)
            return kLaunchFailedError;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? kNoError : kLaunchFailedError;
}

} // namespace platform::carbon::launch
