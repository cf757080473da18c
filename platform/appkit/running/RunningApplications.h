#pragma once
// NSRunningApplication's question "which applications with this bundle identifier run?" on
// Linux: every running instance holds an exclusive flock() on a lock file of its own,
// "<identifier>.<pid>.lock", in the folder "zavel-running" of the user's runtime folder
// ($XDG_RUNTIME_DIR, else /tmp/zavel-running-<uid>). A file whose lock can be taken belongs to
// an instance that has ended, and is removed when found.
//
// Hardening: identifiers other than letters, digits, '.', '-' and '_' (or empty, or starting
// with '.') are refused; the folder is created owner-only (0700) and used only when it is a
// real directory (not a symlink) owned by the user; lock files are opened with O_NOFOLLOW and
// created 0600, locked under a temporary name and then renamed into place, so that a scan never
// takes a starting instance for an ended one.

#include <string>
#include <sys/types.h>
#include <vector>

namespace platform::appkit {

struct RunningApplication {
    pid_t processIdentifier;
    std::string bundleIdentifier;
};

bool isSafeBundleIdentifier(std::string const& identifier);

// Any thread: the folder used for the lock files (created on demand); empty when unusable.
std::string runningApplicationsFolder();

// Announces this process as a running instance of the identifier, for the rest of its life.
// Any thread; does not block. False for an unsafe identifier or an unusable folder. Announcing
// the same identifier again does nothing.
bool announceRunningApplication(std::string const& identifier);

// Any thread; does not block. The running instances of the identifier, this process included
// when announced, ordered by process id. Removes stale lock files. Empty for an unsafe
// identifier or an unusable folder.
std::vector<RunningApplication> runningApplicationsWithBundleIdentifier(std::string const& identifier);

} // namespace platform::appkit

namespace platform::appkit {

// [[NSBundle mainBundle] bundleIdentifier]: the identifier of the bundle that holds the
// executable (".../<Name>.app/Contents/MacOS/<exe>"), empty when it lies in none.
std::string mainBundleIdentifier();

} // namespace platform::appkit
