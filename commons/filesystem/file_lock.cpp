/*
 * Implements the whole-file advisory locks with flock on the handle's descriptor. Every flock call
 * that returns at once runs while a process-wide spinning flag is held, so lock, try and unlock
 * calls from different threads run one at a time. The only blocking flock, in lock_file, runs
 * after the flag is released. Failures are printed to standard error and returned as false.
 */
#include "commons/filesystem/filesystem.h"

#include <sched.h>
#include <sys/file.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iostream>

namespace zv::filesystem {
namespace {

// A spin flag: a thread that finds it set yields the processor and tries again; acquire and
// release order memory around the guarded flock.
std::atomic_flag thread_lock = ATOMIC_FLAG_INIT;

class thread_lock_guard {
public:
    thread_lock_guard()
    {
        while (thread_lock.test_and_set(std::memory_order_acquire))
            sched_yield();
    }
    ~thread_lock_guard() { thread_lock.clear(std::memory_order_release); }
    thread_lock_guard(thread_lock_guard const&) = delete;
    thread_lock_guard& operator=(thread_lock_guard const&) = delete;
};

int descriptor_of(file_handle const& handle)
{
    // A non-negative descriptor wins even when a FILE is also given.
    if (handle.descriptor >= 0)
        return handle.descriptor;
    if (handle.file)
        return fileno(handle.file);
    return -1;
}

bool report_invalid()
{
    std::cerr << "filesystem: invalid file or descriptor" << std::endl;
    return false;
}

bool report_errno(int error)
{
    std::cerr << "filesystem: " << std::strerror(error) << std::endl;
    return false;
}

// flock, restarted when a signal interrupts it; the errno of a failure, 0 on success.
int flock_errno(int fd, int operation)
{
    // EINTR repeats the call; any other error is returned straight from errno.
    while (::flock(fd, operation) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

} // namespace

bool lock_file(file_handle const& handle)
{
    int const fd = descriptor_of(handle);
    if (fd < 0)
        return report_invalid();
    int error = 0;
    {
        thread_lock_guard guard;
        error = flock_errno(fd, LOCK_EX | LOCK_NB);
    }
    // Busy: wait for the lock outside the process-wide flag. Holding it here would stop every
    // other thread's unlock, including the one that would end this wait.
    if (error == EWOULDBLOCK)
        error = flock_errno(fd, LOCK_EX);
    // report_errno runs, and prints, only when error is non-zero; it always returns false.
    return error == 0 || report_errno(error);
}

bool try_lock_file(file_handle const& handle)
{
    int const fd = descriptor_of(handle);
    if (fd < 0)
        return report_invalid();
    thread_lock_guard guard;
    int const error = flock_errno(fd, LOCK_EX | LOCK_NB);
    // EWOULDBLOCK means another holder has the lock, the ordinary outcome of a try, so nothing is
    // printed.
    if (error == EWOULDBLOCK)
        return false;
    return error == 0 || report_errno(error);
}

bool unlock_file(file_handle const& handle)
{
    int const fd = descriptor_of(handle);
    if (fd < 0)
        return report_invalid();
    thread_lock_guard guard;
    int const error = flock_errno(fd, LOCK_UN);
    return error == 0 || report_errno(error);
}

} // namespace zv::filesystem
