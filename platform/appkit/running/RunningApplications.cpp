#include "platform/appkit/running/RunningApplications.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

namespace platform::appkit {

namespace {

std::mutex s_mutex;
std::map<std::string, int> s_announced; // identifier -> the descriptor holding its lock

bool usableFolder(std::string const& path)
{
    struct stat st{};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

std::string lockName(std::string const& identifier, pid_t pid) { return identifier + "." + std::to_string(pid) + ".lock"; }

// True while the path still names the file open as fd: a new instance that got the pid of an
// ended one may have renamed its own file over the stale one meanwhile.
bool stillNamed(int fd, std::string const& path)
{
    struct stat open{}, named{};
    return fstat(fd, &open) == 0 && lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

} // namespace

bool isSafeBundleIdentifier(std::string const& identifier)
{
    if (identifier.empty() || identifier.size() > 200 || identifier.front() == '.')
        return false;
    return std::all_of(identifier.begin(), identifier.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    });
}

std::string runningApplicationsFolder()
{
    std::string base;
    char const* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && usableFolder(runtime))
        base = std::string(runtime) + "/zavel-running";
    else
        base = "/tmp/zavel-running-" + std::to_string(getuid());
    if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return usableFolder(base) ? base : std::string();
}

bool announceRunningApplication(std::string const& identifier)
{
    if (!isSafeBundleIdentifier(identifier))
        return false;
    std::lock_guard lock(s_mutex);
    if (s_announced.count(identifier))
        return true;
    std::string const folder = runningApplicationsFolder();
    if (folder.empty())
        return false;
    // The file is made and locked under a name that scans pass over, and only then renamed
    // to its lock name: a scan never finds a live instance's file unlocked (and so never
    // removes it as stale). rename() replaces, and never follows, what has the name already.
    std::string const path = folder + "/" + lockName(identifier, getpid());
    std::string const fresh = path + ".new";
    unlink(fresh.c_str()); // left over by an earlier process of this id, or planted
    int fd = open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || rename(fresh.c_str(), path.c_str()) != 0) {
        unlink(fresh.c_str());
        close(fd);
        return false;
    }
    s_announced[identifier] = fd; // held until the process ends
    return true;
}

std::vector<RunningApplication> runningApplicationsWithBundleIdentifier(std::string const& identifier)
{
    std::vector<RunningApplication> out;
    if (!isSafeBundleIdentifier(identifier))
        return out;
    std::string const folder = runningApplicationsFolder();
    if (folder.empty())
        return out;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return out;
    std::string const prefix = identifier + ".";
    std::lock_guard lock(s_mutex);
    while (dirent* entry = readdir(dir)) {
        std::string const name = entry->d_name;
        if (name.size() <= prefix.size() + 5 || name.compare(0, prefix.size(), prefix) != 0 || !name.ends_with(".lock"))
            continue;
        std::string const digits = name.substr(prefix.size(), name.size() - prefix.size() - 5);
        if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        pid_t const pid = static_cast<pid_t>(std::strtol(digits.c_str(), nullptr, 10));
        if (pid == getpid()) {
            if (s_announced.count(identifier))
                out.push_back({pid, identifier});
            continue;
        }
        std::string const path = folder + "/" + name;
        int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Its owner has ended; removed only while the name is still the file we locked.
            if (stillNamed(fd, path))
                unlink(path.c_str());
        } else
            out.push_back({pid, identifier});
        close(fd);
    }
    closedir(dir);
    std::sort(out.begin(), out.end(), [](auto const& a, auto const& b) { return a.processIdentifier < b.processIdentifier; });
    return out;
}

} // namespace platform::appkit

#include "platform/foundation/bundle/Bundle.h"

namespace platform::appkit {

std::string mainBundleIdentifier()
{
    std::string const exe = foundation::executablePath();
    std::size_t const at = exe.rfind("/Contents/MacOS/");
    if (at == std::string::npos)
        return {};
    std::unique_ptr<foundation::Bundle> bundle = foundation::Bundle::create(exe.substr(0, at));
    return bundle ? bundle->identifier() : std::string();
}

} // namespace platform::appkit
