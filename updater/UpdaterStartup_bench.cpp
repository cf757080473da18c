// Start-up and running cost of the VPQ7 Updater on X11, against two references in the same run:
// a small Xlib program (this benchmark started with --xlib-window) and a GTK dialog (zenity).
//   - process start to the first painted frame (the window mapped and showing its own colours,
//     seen by polling its pixels), median of 15 starts each;
//   - CPU time of all its threads while the updater idles on a page for 10 s, and while its
//     progress wheel turns during an update on the simulated device;
//   - resident memory (VmRSS) one second after the first frame.
// Usage: xvfb-run -a -s "-screen 0 1280x1024x24" build/app-rel/bin/UpdaterStartup_bench

#include "platform/appkit/x11/test/WindowProbe.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace platform::appkit::x11::test;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

int ignoreErrors(Display*, XErrorEvent*) { return 0; } // windows vanish between calls

constexpr char const* kUpdaterTitle = "VPQ7 Updater";
constexpr char const* kXlibTitle = "Xlib reference";
constexpr char const* kZenityTitle = "Zenity reference";
constexpr unsigned long kXlibColour = 0x2060A0;
constexpr unsigned long kTitleBar = 0x1E2630; // the updater's title bar

// The small Xlib program: a 627 by 335 window filled with one colour on every expose, until it
// is closed.
int xlibWindow()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    int const screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 100, 100, 627, 335, 0, 0, kXlibColour);
    XStoreName(display, window, kXlibTitle);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    XSelectInput(display, window, ExposureMask);
    GC gc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, gc, kXlibColour);
    XMapWindow(display, window);
    for (XEvent event;;) {
        XNextEvent(display, &event);
        if (event.type == Expose)
            XFillRectangle(display, window, gc, 0, 0, 627, 335);
        else if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow)
            break;
    }
    XCloseDisplay(display);
    return 0;
}

std::string self()
{
    char path[4096] = {};
    ssize_t const n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

std::string binFolder()
{
    std::string const here = self();
    return here.substr(0, here.rfind('/') + 1);
}

pid_t spawn(std::vector<std::string> args, std::vector<std::string> extraEnvironment)
{
    std::vector<std::string> environment(extraEnvironment);
    for (char** e = environ; *e; ++e)
        environment.push_back(*e);
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        child = 0;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

void endProcess(Display* display, char const* title, pid_t child)
{
    if (Window w = findWindow(display, DefaultRootWindow(display), title))
        sendDeleteWindow(display, w);
    auto const end = Clock::now() + 5s;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) != child) {
        if (Clock::now() > end) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
}

struct Program {
    char const* name;
    char const* title;
    std::vector<std::string> args;
    std::vector<std::string> environment;
    // The first frame: the window is viewable and this holds for its pixel at (5, 5).
    std::function<bool(unsigned long)> painted;
};

// Time from the spawn to the first painted frame in ms (or -1); the process keeps running.
double firstFrame(Display* display, Program const& program, pid_t& child)
{
    auto const start = Clock::now();
    child = spawn(program.args, program.environment);
    Window window = 0;
    while (child && Clock::now() - start < 20s) {
        if (!window)
            window = findWindow(display, DefaultRootWindow(display), program.title);
        XWindowAttributes a;
        if (window && XGetWindowAttributes(display, window, &a) && a.map_state == IsViewable &&
            program.painted(pixelAt(display, window, 5, 5)))
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::this_thread::sleep_for(200us);
    }
    return -1;
}

// CPU time of all the process's threads in seconds, to the nanosecond (the first field of each
// thread's schedstat), rather than in the 10 ms clock ticks of /proc/<pid>/stat.
double cpuSeconds(pid_t pid)
{
    double total = 0;
    std::string const tasks = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* dir = opendir(tasks.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
            unsigned long long ns = 0;
            if (schedstat >> ns)
                total += static_cast<double>(ns) / 1e9;
        }
        closedir(dir);
    }
    return total;
}

long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// CPU share of one core over the duration, in percent.
double cpuPercent(pid_t pid, std::chrono::milliseconds duration)
{
    double const before = cpuSeconds(pid);
    auto const t0 = Clock::now();
    std::this_thread::sleep_for(duration);
    double const seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    return (cpuSeconds(pid) - before) * 100.0 / seconds;
}

void reportMedian(Display* display, Program const& program)
{
    std::vector<double> times;
    for (int run = 0; run < 15; ++run) {
        pid_t child = 0;
        double const ms = firstFrame(display, program, child);
        if (ms >= 0)
            times.push_back(ms);
        if (child)
            endProcess(display, program.title, child);
    }
    std::sort(times.begin(), times.end());
    if (times.empty()) {
        std::printf("%-22s no first frame seen\n", program.name);
        return;
    }
    std::printf("%-22s start to first frame: median %6.1f ms (min %6.1f, max %6.1f, %zu runs)\n", program.name,
                times[times.size() / 2], times.front(), times.back(), times.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--xlib-window") == 0)
        return xlibWindow();

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display: run under xvfb-run\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);

    // Each start of the updater gets its own runtime folder: the previous one may still be
    // ending, and a second instance would end without a window.
    char runtime[] = "/tmp/vpq7-bench-XXXXXX";
    if (!mkdtemp(runtime))
        return 1;
    std::string const updater = binFolder() + "VPQ7 Updater.app/Contents/MacOS/VPQ7Updater";
    std::vector<std::string> const updaterEnvironment{"ZV_USB_BUS=sim", "ZV_WINDOW_SYSTEM=x11",
                                                      std::string("XDG_RUNTIME_DIR=") + runtime};
    Program const programs[] = {
        {"VPQ7 Updater", kUpdaterTitle, {updater}, updaterEnvironment, [](unsigned long p) { return p == kTitleBar; }},
        {"small Xlib program", kXlibTitle, {self(), "--xlib-window"}, {}, [](unsigned long p) { return p == kXlibColour; }},
        {"zenity (GTK dialog)",
         kZenityTitle,
         {"zenity", "--info", "--title", kZenityTitle, "--text", "Reference dialog"},
         {"NO_AT_BRIDGE=1"},
         [](unsigned long p) { return p != 0; }},
    };
    for (Program const& program : programs)
        reportMedian(display, program);

    // The updater idle on its update-available page, then while the wheel turns.
    pid_t child = 0;
    if (firstFrame(display, programs[0], child) >= 0) {
        std::this_thread::sleep_for(1s);
        std::printf("VPQ7 Updater           resident memory after start: %ld KiB\n", residentKiB(child));
        std::printf("VPQ7 Updater           idle on a page for 10 s: %.3f%% of one core\n", cpuPercent(child, 10s));

        Window const window = findWindow(display, DefaultRootWindow(display), kUpdaterTitle);
        // UPDATE: move there, rest, click (xdotool, as a user would).
        std::string const id = std::to_string(window);
        pid_t const click = spawn({"xdotool", "mousemove", "--window", id, "557", "300", "sleep", "1", "click", "1",
                                   "mousemove", "--window", id, "5", "330"},
                                  {});
        waitpid(click, nullptr, 0);
        // The updating page: the button area shows the window's background.
        auto const end = Clock::now() + 20s;
        while (Clock::now() < end && pixelAt(display, window, 512, 300) != 0xF5F6F8)
            std::this_thread::sleep_for(10ms);
        // The transfer itself (the simulated device runs in the same process) is over within
        // the first second; the worker then waits 5 s while the wheel turns.
        std::this_thread::sleep_for(1500ms);
        std::printf("VPQ7 Updater           while the wheel turns (3 s): %.3f%% of one core\n", cpuPercent(child, 3000ms));
        std::this_thread::sleep_for(5s);
        endProcess(display, kUpdaterTitle, child);
    }
    XCloseDisplay(display);
    std::string const cleanup = std::string("rm -rf ") + runtime;
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
