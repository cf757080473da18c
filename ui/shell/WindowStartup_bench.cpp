// Start-up and idle cost of a windowed program on X11 (run under Xvfb):
//   - time from process start (fork) to the first frame on the screen, seen by polling the
//     window's pixels with XGetImage; median of several runs;
//   - CPU time (user + system) the program uses per second while idle with its 40 ms tick.
// Usage: xvfb-run -a -s "-screen 0 1280x1024x24" build/release/bin/WindowStartup_bench

#include "platform/appkit/x11/test/WindowProbe.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace platform::appkit::x11::test;

using Clock = std::chrono::steady_clock;

int errorHandler(Display*, XErrorEvent*) { return 0; } // the window may vanish between calls

// CPU time of all the process's threads, from the scheduler's run time in nanoseconds
// (/proc/<pid>/task/<tid>/schedstat): utime and stime count in 10 ms clock ticks, too coarse for
// an idle program that runs for a few microseconds every 40 ms.
double cpuSeconds(pid_t pid)
{
    double total = 0;
    std::error_code error;
    for (auto const& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream stat(task.path() / "schedstat");
        unsigned long long ns = 0;
        if (stat >> ns)
            total += static_cast<double>(ns) / 1e9;
    }
    return total;
}

pid_t launch(std::string const& program)
{
    pid_t child = fork();
    if (child == 0) {
        setenv("ZV_WINDOW_SYSTEM", "x11", 1);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

void closeAndReap(Display* display, Window window, pid_t child)
{
    if (window)
        sendDeleteWindow(display, window);
    auto const end = Clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) != child) {
        if (Clock::now() > end) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Starts the program and waits for its first frame; the time in ms, or -1.
double startToFirstFrame(Display* display, std::string const& program, pid_t& child, Window& window)
{
    auto const start = Clock::now();
    child = launch(program);
    window = 0;
    while (Clock::now() - start < std::chrono::seconds(10)) {
        if (!window)
            window = findWindow(display, DefaultRootWindow(display), "Zavel window check");
        XWindowAttributes a;
        if (window && XGetWindowAttributes(display, window, &a) && a.map_state == IsViewable && pixelAt(display, window, 5, 5) == 0x2060A0)
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return -1;
}

} // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display: run under xvfb-run\n");
        return 1;
    }
    XSetErrorHandler(errorHandler);
    // The window-check program is built beside this one.
    char self[4096] = {};
    ssize_t const n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string const here = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
    std::string const program = here.substr(0, here.rfind('/') + 1) + "zv_ui_window_check";

    std::vector<double> times;
    for (int run = 0; run < 15; ++run) {
        pid_t child;
        Window window;
        double const ms = startToFirstFrame(display, program, child, window);
        if (ms >= 0)
            times.push_back(ms);
        closeAndReap(display, window, child);
    }
    std::sort(times.begin(), times.end());
    if (!times.empty())
        std::printf("start to first frame: median %.1f ms, min %.1f ms, max %.1f ms (%zu runs)\n", times[times.size() / 2], times.front(),
            times.back(), times.size());

    pid_t child;
    Window window;
    if (startToFirstFrame(display, program, child, window) >= 0) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        double const cpu0 = cpuSeconds(child);
        auto const t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        double const cpu1 = cpuSeconds(child);
        double const seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        std::printf("idle window ticking at 40 ms: %.2f ms CPU per second (%.3f%% of one core)\n", (cpu1 - cpu0) * 1000.0 / seconds,
            (cpu1 - cpu0) * 100.0 / seconds);
    }
    closeAndReap(display, window, child);
    XCloseDisplay(display);
    return 0;
}
