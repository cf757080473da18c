// The cost of hostile skins to the shipped program: for each shape of skin (fonts, pictures and
// imports as an attacker with write access to a skin folder would make them, and the hostile
// style sheets of earlier rounds), the VPQ7 Updater starts on the simulated device in a working
// directory whose "skin" folder is that skin, as a child process of its own. Printed per shape:
// the time from the start to the window being mapped and to its first painted frame (its pixel
// at (5, 5) no longer the black of an unpainted window), the CPU time (user and system, all
// threads) and the peak resident memory of the process until two seconds after that frame (or
// until it ended, or until kDeadline without a frame), and the lines it wrote to standard error.
// Usage: xvfb-run -a -s "-screen 0 1280x1024x24" build/release/bin/SkinLoad_bench [program [shape...]]
//   program: the VPQ7Updater executable to measure (default: the one in the bundle beside this
//   benchmark), e.g. one built from other sources to compare; shape: numbers of the shapes to run.

#include "platform/appkit/x11/test/WindowProbe.h"
#include "ui/picture/readers/TestImages.h"
#include "zwl/style/HostileSheetShapes.h"

#include <boost/filesystem.hpp>
#include <fmt/format.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using namespace platform::appkit::x11::test;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

constexpr char const* kTitle = "VPQ7 Updater";
constexpr auto kDeadline = 30s;
// After the first frame: the simulated device is found and its page drawn meanwhile.
constexpr auto kSettle = 2s;
constexpr char const* kSheet = "FirmwareUpdaterStyles.txt";
// The sheet text limit of one sheet, less a margin, as the earlier rounds made their sheets.
constexpr std::size_t kHostileSheetSize = 4 * 1024 * 1024 - 64;

int ignoreErrors(Display*, XErrorEvent*) { return 0; } // windows vanish between calls

std::string self()
{
    char path[4096] = {};
    ssize_t const n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

void writeBytes(fs::path const& file, Bytes const& bytes)
{
    std::ofstream(file.string(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string readText(fs::path const& file)
{
    std::ifstream in(file.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void sparseFile(fs::path const& file, off_t size)
{
    writeBytes(file, {});
    if (::truncate(file.c_str(), size) != 0)
        std::perror("truncate");
}

// A grey PNG of 8192 by 8192 pixels of one colour: a few kilobytes.
Bytes const& onePngOf8192()
{
    static Bytes const png = ZV::UIA::TestImages::writePng(
        ZV::UIA::TestImages::PngParams(8192, 8192, PNG_COLOR_TYPE_GRAY, 8, Bytes(std::size_t(8192) * 8192, 128)));
    return png;
}

// A progressive JPEG of 2048 by 2048 pixels whose last scan comes 3,000 times.
Bytes const& jpegOf3000Scans()
{
    static Bytes const jpeg = [] {
        ZV::UIA::TestImages::JpegParams params;
        params.width = params.height = 2048;
        params.pixel = {90, 160, 30};
        params.progressive = true;
        return ZV::UIA::TestImages::withRepeatedLastScan(ZV::UIA::TestImages::writeJpeg(params), 3000);
    }();
    return jpeg;
}

// Every picture of the skin replaced by the bytes.
void everyPicture(fs::path const& skin, Bytes const& bytes)
{
    for (fs::directory_entry const& entry : fs::directory_iterator(skin / "pictures"))
        writeBytes(entry.path(), bytes);
}

// The sheet with `font-size: 20000` in every rule, in place of the sizes it had.
void fontSizeInEveryRule(fs::path const& skin)
{
    std::string sheet = std::regex_replace(readText(skin / "stylesheets" / kSheet), std::regex("font-size: *[0-9]+"),
                                           "font-size: 20000");
    sheet = std::regex_replace(sheet, std::regex("\\{\n"), "{\n    font-size: 20000;\n");
    writeBytes(skin / "stylesheets" / kSheet, Bytes(sheet.begin(), sheet.end()));
}

// 190,000 imports of four one-byte sheets, each named by 47,500 hard links, the imports split
// over two sheets that the skin's sheet imports first.
void importsOfHardLinks(fs::path const& skin)
{
    fs::path const sheets = skin / "stylesheets";
    fs::create_directories(sheets / "l");
    std::string parts[2];
    for (int file = 0; file < 4; ++file)
        writeBytes(sheets / "l" / fmt::format("f{}", file), {'\n'});
    for (int i = 0; i < 190000; ++i) {
        std::string const name = fmt::format("{}", i);
        fs::create_hard_link(sheets / "l" / fmt::format("f{}", i % 4), sheets / "l" / name);
        parts[i % 2] += "@import url('l/" + name + "');\n";
    }
    for (int part = 0; part < 2; ++part)
        writeBytes(sheets / fmt::format("part{}.css", part), Bytes(parts[part].begin(), parts[part].end()));
    std::string const sheet = "@import url('part0.css');\n@import url('part1.css');\n" + readText(sheets / kSheet);
    writeBytes(sheets / kSheet, Bytes(sheet.begin(), sheet.end()));
}

struct SkinShape {
    std::string name;
    std::function<void(fs::path const& skin)> make;
};

std::vector<SkinShape> skinShapes()
{
    fs::path const bold = fs::path("fonts") / "LiberationSans-Bold.ttf";
    std::vector<SkinShape> shapes{
        {"the normal skin", [](fs::path const&) {}},
        {"bold font: sparse file of 1 TiB", [bold](fs::path const& skin) { sparseFile(skin / bold, off_t(1) << 40); }},
        {"bold font: sparse file of 256 MiB", [bold](fs::path const& skin) { sparseFile(skin / bold, off_t(256) << 20); }},
        {"bold font: sparse file of 1 GiB", [bold](fs::path const& skin) { sparseFile(skin / bold, off_t(1) << 30); }},
        {"bold font: 100 MB of random bytes",
         [bold](fs::path const& skin) {
             std::mt19937 random(28);
             Bytes bytes(100'000'000);
             for (uint8_t& byte : bytes)
                 byte = uint8_t(random());
             writeBytes(skin / bold, bytes);
         }},
        {"font-size: 20000 in every rule", fontSizeInEveryRule},
        {"device picture: PNG of one colour, 8192 x 8192",
         [](fs::path const& skin) { writeBytes(skin / "pictures" / "device.png", onePngOf8192()); }},
        {"device picture: JPEG header claiming 8192 x 8192",
         [](fs::path const& skin) { writeBytes(skin / "pictures" / "device.png", ZV::UIA::TestImages::jpegClaiming(8192, 8192)); }},
        {"device picture: progressive JPEG of 3,000 scans",
         [](fs::path const& skin) { writeBytes(skin / "pictures" / "device.png", jpegOf3000Scans()); }},
        {"every picture: PNG of one colour, 8192 x 8192",
         [](fs::path const& skin) { everyPicture(skin, onePngOf8192()); }},
        {"every picture: progressive JPEG of 3,000 scans",
         [](fs::path const& skin) { everyPicture(skin, jpegOf3000Scans()); }},
        {"190,000 imports of 4 hard-linked one-byte sheets", importsOfHardLinks},
    };
    for (ZV::ZWL::bench::HostileShape const& sheet : ZV::ZWL::bench::s_hostileShapes)
        shapes.push_back({std::string("sheet: ") + sheet.name, [&sheet](fs::path const& skin) {
                              fs::path const sheets = skin / "stylesheets";
                              std::ofstream(sheets.string() + "/" + kSheet, std::ios::binary) << sheet.make(kHostileSheetSize);
                              if (sheet.prepare)
                                  sheet.prepare(sheets, kHostileSheetSize);
                          }});
    return shapes;
}

struct tRun {
    double mappedMs = -1;
    double paintedMs = -1;
    double cpuSeconds = 0;
    long peakResidentKiB = 0;
    std::string ending; // how the process ended when it ended by itself
    int messageLines = 0;
};

// Starts the program in the folder, its standard error into a file there.
pid_t startIn(fs::path const& folder, std::string const& program)
{
    pid_t const child = ::fork();
    if (child != 0)
        return child;
    if (::chdir(folder.c_str()) != 0)
        ::_exit(127);
    int const err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int const null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::dup2(null, 1);
    ::dup2(err, 2);
    ::setenv("ZV_USB_BUS", "sim", 1);
    ::setenv("ZV_WINDOW_SYSTEM", "x11", 1);
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
}

tRun measure(Display* display, fs::path const& folder, std::string const& program)
{
    tRun run;
    auto const start = Clock::now();
    auto elapsedMs = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
    pid_t const child = startIn(folder, program);
    int status = 0;
    rusage usage{};
    bool ended = false;
    Window window = 0;
    while (Clock::now() - start < kDeadline) {
        if (::wait4(child, &status, WNOHANG, &usage) == child) {
            ended = true;
            break;
        }
        if (!window)
            window = findWindow(display, DefaultRootWindow(display), kTitle);
        XWindowAttributes a;
        if (window && XGetWindowAttributes(display, window, &a) && a.map_state == IsViewable) {
            if (run.mappedMs < 0)
                run.mappedMs = elapsedMs();
            if (pixelAt(display, window, 5, 5) != 0) {
                run.paintedMs = elapsedMs();
                break;
            }
        }
        std::this_thread::sleep_for(1ms);
    }
    if (!ended) {
        if (run.paintedMs >= 0)
            std::this_thread::sleep_for(kSettle);
        ::kill(child, SIGKILL);
        ::wait4(child, &status, 0, &usage);
    } else {
        run.ending = WIFSIGNALED(status) ? fmt::format("killed by signal {}", WTERMSIG(status))
                                         : fmt::format("exit {}", WEXITSTATUS(status));
    }
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakResidentKiB = usage.ru_maxrss;
    std::ifstream messages((folder / "stderr.txt").string());
    for (std::string line; std::getline(messages, line);)
        ++run.messageLines;
    return run;
}

std::string milliseconds(double ms)
{
    return ms < 0 ? std::string("none") : fmt::format("{:.0f}", ms);
}

} // namespace

int main(int argc, char** argv)
{
    std::string const here = self();
    std::string const bin = here.substr(0, here.rfind('/') + 1);
    std::string const program =
        fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::path(bin + "VPQ7 Updater.app/Contents/MacOS/VPQ7Updater")).string();
    fs::path const bundleSkin = fs::path(program).parent_path().parent_path() / "Resources" / "skin";
    if (!fs::is_directory(bundleSkin)) {
        std::fprintf(stderr, "no skin in the program's bundle: %s\n", bundleSkin.c_str());
        return 1;
    }
    std::set<std::size_t> chosen;
    for (int i = 2; i < argc; ++i)
        chosen.insert(std::size_t(std::atoi(argv[i])));
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display: run under xvfb-run\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);

    char work[] = "/tmp/vpq7-skin-bench-XXXXXX";
    if (!::mkdtemp(work))
        return 1;
    std::printf("program: %s\n", program.c_str());
    std::printf("%-3s %-62s %9s %9s %8s %9s %6s  %s\n", "", "shape", "mapped_ms", "frame_ms", "cpu_s", "peak_MB",
                "lines", "ended");
    std::vector<SkinShape> const shapes = skinShapes();
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (!chosen.empty() && !chosen.count(i))
            continue;
        fs::path const folder = fs::path(work) / fmt::format("shape{}", i);
        fs::create_directories(folder);
        fs::path const skin = folder / "skin";
        // A copy of the bundle's skin, files copied (not linked), then made hostile.
        for (fs::recursive_directory_iterator it(bundleSkin), end; it != end; ++it) {
            fs::path const target = skin / fs::relative(it->path(), bundleSkin);
            if (fs::is_directory(it->path()))
                fs::create_directories(target);
            else
                fs::copy_file(it->path(), target);
        }
        fs::create_directories(skin);
        shapes[i].make(skin);
        tRun const run = measure(display, folder, program);
        std::printf("%-3zu %-62s %9s %9s %8.2f %9.1f %6d  %s\n", i, shapes[i].name.c_str(),
                    milliseconds(run.mappedMs).c_str(), milliseconds(run.paintedMs).c_str(), run.cpuSeconds,
                    double(run.peakResidentKiB) / 1024.0, run.messageLines, run.ending.c_str());
        std::fflush(stdout);
        fs::remove_all(folder);
    }
    XCloseDisplay(display);
    fs::remove_all(work);
    return 0;
}
