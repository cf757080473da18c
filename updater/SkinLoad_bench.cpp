// The cost of hostile skins to the shipped program: for each shape of skin (fonts, pictures and
// imports as an attacker with write access to a skin folder would make them, and the hostile
// style sheets of earlier rounds), the VPQ7 Updater starts on the simulated device in a working
// directory whose "skin" folder is that skin, as a child process of its own. Printed per shape:
// the time from the start to the window being mapped and to its first painted frame (its pixel
// at (5, 5) no longer the black of an unpainted window), the CPU time (user and system, all
// threads) and the peak resident memory of the process until two seconds after that frame (or
// until it ended, or until kDeadline without a frame), and the lines it wrote to standard error.
// For the normal skin and the shapes that break pictures shown on the way (hovered buttons, the
// wheel), two steady measures follow, as CPU seconds: 10 s of pointer movement over the buttons
// after that frame, and 15 s of the updating page (a second start, on a device that stays busy,
// its UPDATE button clicked with xdotool).
// Usage: xvfb-run -a -s "-screen 0 1280x1024x24" build/release/bin/SkinLoad_bench [program [shape...]]
//   program: the VPQ7Updater executable to measure (default: the one in the bundle beside this
//   benchmark), e.g. one built from other sources to compare; shape: numbers of the shapes to run.

#include "platform/appkit/x11/test/WindowProbe.h"
#include "ui/picture/SkinPictureBounds.h"
#include "ui/picture/readers/TestImages.h"
#include "updater/bench/HostileFontFiles.h"
#include "updater/bench/HostilePictureFiles.h"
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
#include <iterator>
#include <random>
#include <regex>
#include <set>
#include <sstream>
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
constexpr auto kPointerMoves = 10s;
constexpr auto kUpdatingPage = 15s;
// The device is switched into update mode before the download (the window waits meanwhile).
constexpr auto kSwitchIntoUpdateMode = 3s;
// Points of the window (from its top left): the buttons of the first page (UPDATE, QUIT, About),
// a point on none, and the skin's colours (0xRRGGBB) that tell the updating page.
struct tPoint {
    int x, y;
};
constexpr tPoint kUpdateButton{557, 300}, kQuitButton{400, 300}, kAboutButton{585, 20}, kNoButton{300, 200};
constexpr tPoint kButtonRow{512, 300}, kInfoPanel{603, 266}, kOffTheButtons{5, 330};
constexpr unsigned long kWindowColour = 0xF5F6F8, kInfoColour = 0xE8F0FE;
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

Bytes readBytes(fs::path const& file)
{
    std::string const text = readText(file);
    return Bytes(text.begin(), text.end());
}

// A grey PNG of 2048 by 2048 pixels (the largest a picture may be) whose last chunk has a wrong
// checksum: it decodes whole, then fails.
Bytes const& brokenPngOf2048()
{
    static Bytes const png = ZV::bench::pngWithBrokenLastChecksum(ZV::UIA::TestImages::writePng(
        ZV::UIA::TestImages::PngParams(2048, 2048, PNG_COLOR_TYPE_GRAY, 8, Bytes(std::size_t(2048) * 2048, 200))));
    return png;
}

// The pictures of the skin whose names match.
void picturesNamed(fs::path const& skin, std::regex const& names, Bytes const& bytes)
{
    for (fs::directory_entry const& entry : fs::directory_iterator(skin / "pictures"))
        if (std::regex_match(entry.path().filename().string(), names))
            writeBytes(entry.path(), bytes);
}

// Rules before the sheet's own that give 22 widgets of the first page the device picture, each
// under a name of its own ("device.png", "./device.png", ".//device.png", ...): one file, 22
// pictures to the program. A widget's picture is read when it is styled, before the first frame;
// where the sheet names a picture for a widget, the rule takes that rule's selector, so that it
// wins by coming first.
void devicePictureNamed22Ways(fs::path const& skin)
{
    static char const* const selectors[] = {
        "Bar#FirmwareUpdaterFirmwarePanelDeviceImage[product=VPQ7]",
        "Bar#FirmwareUpdaterMainWidget",
        "Bar#FirmwareUpdaterTitlePanel",
        "Label#FirmwareUpdaterTitlePanelHeadline",
        "Button#FirmwareUpdaterTitlePanelAbout",
        "Bar#FirmwareUpdaterBodyPanel",
        "Bar#FirmwareUpdaterFirmwarePanel",
        "Bar#FirmwareUpdaterFirmwarePanelBody",
        "Bar#FirmwareUpdaterFirmwarePanelRevisions",
        "Bar#FirmwareUpdaterFirmwarePanelRevisionsRow",
        "Label.FirmwareUpdaterNewestFirmwareRevisionLabel#Label",
        "Label.FirmwareUpdaterInstalledFirmwareRevisionLabel#Label",
        "Label.FirmwareUpdaterSerialNumberLabel#Label",
        "Label.FirmwareUpdaterNewestFirmwareRevisionValue#Value",
        "Label.FirmwareUpdaterInstalledFirmwareRevisionValue#Value",
        "Label.FirmwareUpdaterSerialNumberValue#Value",
        "Bar#FirmwareUpdaterInfoPanel",
        "Bar#FirmwareUpdaterInfoPanelLabelBar",
        "MultilineLabel#FirmwareUpdaterInfoPanelLabel",
        "Bar#FirmwareUpdaterButtonPanel",
        "Bar#FirmwareUpdaterButtonPanel Button[hasFocus=true]",
        "Bar#FirmwareUpdaterButtonPanel Button",
    };
    std::string sheet;
    for (std::size_t i = 0; i < std::size(selectors); ++i)
        sheet += fmt::format("{} {{ image: url('{}device.png'); }}\n", selectors[i],
                             i == 0 ? std::string() : "." + std::string(i, '/'));
    sheet += readText(skin / "stylesheets" / kSheet);
    writeBytes(skin / "stylesheets" / kSheet, Bytes(sheet.begin(), sheet.end()));
}

struct SkinShape {
    std::string name;
    std::function<void(fs::path const& skin)> make;
    bool steady = false; // the steady measures are taken too
};

std::vector<SkinShape> skinShapes()
{
    fs::path const bold = fs::path("fonts") / "LiberationSans-Bold.ttf";
    fs::path const device = fs::path("pictures") / "device.png";
    auto devicePicture = [device](Bytes (*make)()) {
        return [device, make](fs::path const& skin) { writeBytes(skin / device, make()); };
    };
    auto jpegOfStages = [device](uint32_t stages) {
        return [device, stages](fs::path const& skin) {
            writeBytes(skin / device, ZV::bench::jpegWithProfile(ZV::bench::profileOfStages(stages)));
        };
    };
    std::vector<SkinShape> shapes{
        {"the normal skin", [](fs::path const&) {}, true},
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
        {"device picture: 1 MB PNG, 126 zTXt chunks inflating to 8 MB each",
         [device](fs::path const& skin) {
             writeBytes(skin / device, ZV::bench::pngWithTextChunks(readBytes(skin / device), 126, 7'999'000));
         }},
        {"device picture: 106-byte PNG whose sPLT chunk claims 1.3 GB",
         [device](fs::path const& skin) {
             writeBytes(skin / device, ZV::bench::pngClaimingSuggestedPalette(1'300'000'000));
         }},
        {"device picture: PNG, a 2 GiB private chunk (sparse)",
         [device](fs::path const& skin) {
             ZV::bench::writePngWithHugeChunks((skin / device).string(), readBytes(skin / device), "IDAT", 1);
         }},
        {"device picture: PNG, eight 2 GiB chunks after the image data",
         [device](fs::path const& skin) {
             ZV::bench::writePngWithHugeChunks((skin / device).string(), readBytes(skin / device), "IEND", 8);
         }},
        {"device picture: JPEG, ICC v4 profile of 2,000 stages", jpegOfStages(2'000)},
        {"device picture: JPEG, ICC v4 profile of 10,000 stages", jpegOfStages(10'000)},
        {"device picture: JPEG, ICC v4 profile of 300,000 stages", jpegOfStages(300'000)},
        {"device picture: JPEG, 2,000 APP2 segments, no profile piece",
         [device](fs::path const& skin) {
             ZV::bench::writeSparseBytes((skin / device).string(), ZV::bench::jpegWithForeignApp2(2'000));
         }},
        {"device picture: arithmetic-coded progressive JPEG, 2048 x 2048",
         devicePicture([] { return ZV::bench::arithmeticProgressiveJpeg(2048); })},
        {"hover pictures: PNG 2048 x 2048, last checksum wrong",
         [](fs::path const& skin) { picturesNamed(skin, std::regex(".*-over\\.png"), brokenPngOf2048()); }, true},
        {"wheel frames: PNG 2048 x 2048, last checksum wrong",
         [](fs::path const& skin) { picturesNamed(skin, std::regex("wheel-.*\\.png"), brokenPngOf2048()); }, true},
        {"bold font: 1 MB WOFF, one table inflating to 768 MiB",
         [bold](fs::path const& skin) { writeBytes(skin / bold, ZV::bench::woffInflatingTo(768u << 20)); }},
        {"bold font (five sizes): 472 KB WOFF of 256 MiB",
         [bold](fs::path const& skin) { writeBytes(skin / bold, ZV::bench::woffInflatingTo(256u << 20)); }},
        {"bold font: 2 MB gzip stream as PCF, its table 2 GiB in",
         [bold](fs::path const& skin) {
             writeBytes(skin / bold, ZV::bench::gzipPcfWithTableAt((2u << 30) - 4096));
         }},
    };
    for (ZV::ZWL::bench::HostileShape const& sheet : ZV::ZWL::bench::s_hostileShapes)
        shapes.push_back({std::string("sheet: ") + sheet.name, [&sheet](fs::path const& skin) {
                              fs::path const sheets = skin / "stylesheets";
                              std::ofstream(sheets.string() + "/" + kSheet, std::ios::binary) << sheet.make(kHostileSheetSize);
                              if (sheet.prepare)
                                  sheet.prepare(sheets, kHostileSheetSize);
                          }});
    // Shapes added later come last, so that the earlier ones keep their numbers.
    shapes.push_back({"device picture: 32 MiB grey JPEG, 1.86 M empty ICC_PROFILE pieces",
                      devicePicture([] {
                          return ZV::bench::greyJpegWithEmptyProfilePieces(ZV::UIA::SkinPictureBounds::kMaxFileBytes);
                      })});
    shapes.push_back({"device picture named 22 ways: CMYK 2048 x 2048, profile, late SOF",
                      [device](fs::path const& skin) {
                          writeBytes(skin / device, ZV::bench::cmykJpegFailingAtItsEnd(2048));
                          devicePictureNamed22Ways(skin);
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
    double pointerCpuSeconds = -1;  // over kPointerMoves of pointer movement, when measured
    double updatingCpuSeconds = -1; // over kUpdatingPage of the updating page, when measured
};

// Starts the program in the folder, its standard error into a file there; `faults` for the
// simulated device (ZV_SIM_FAULTS) when not empty.
pid_t startIn(fs::path const& folder, std::string const& program, char const* faults = "")
{
    pid_t const child = ::fork();
    if (child != 0)
        return child;
    if (::chdir(folder.c_str()) != 0)
        ::_exit(127);
    int const err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    int const null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::dup2(null, 1);
    ::dup2(err, 2);
    ::setenv("ZV_USB_BUS", "sim", 1);
    ::setenv("ZV_WINDOW_SYSTEM", "x11", 1);
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    if (*faults)
        ::setenv("ZV_SIM_FAULTS", faults, 1);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
}

// The CPU time (user and system, all threads) of a running process so far, from /proc.
double cpuSecondsSoFar(pid_t pid)
{
    std::string const stat = readText(fmt::format("/proc/{}/stat", pid));
    // The fields after the command's name, which ends at the last ')': state is field 3, utime
    // field 14, stime field 15.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    unsigned long long ticks = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number)
        if (number >= 14)
            ticks += std::stoull(field);
    return double(ticks) / double(::sysconf(_SC_CLK_TCK));
}

// The program's window once it shows its first painted frame (the times from the start it was
// mapped and painted), or none at kDeadline or when the child ended (`status` and `usage` then
// hold its end).
struct tStart {
    Window window = 0;
    double mappedMs = -1;
    double paintedMs = -1;
    bool ended = false;
};

tStart waitForFirstFrame(Display* display, pid_t child, int& status, rusage& usage)
{
    tStart start;
    auto const begin = Clock::now();
    auto elapsedMs = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - begin).count(); };
    while (Clock::now() - begin < kDeadline) {
        if (::wait4(child, &status, WNOHANG, &usage) == child) {
            start.ended = true;
            break;
        }
        if (!start.window)
            start.window = findWindow(display, DefaultRootWindow(display), kTitle);
        XWindowAttributes a;
        if (start.window && XGetWindowAttributes(display, start.window, &a) && a.map_state == IsViewable) {
            if (start.mappedMs < 0)
                start.mappedMs = elapsedMs();
            if (pixelAt(display, start.window, 5, 5) != 0) {
                start.paintedMs = elapsedMs();
                break;
            }
        }
        std::this_thread::sleep_for(1ms);
    }
    return start;
}

void movePointer(Display* display, Window window, tPoint p)
{
    XWarpPointer(display, 0, window, 0, 0, 0, 0, p.x, p.y);
    XFlush(display);
}

// CPU seconds of the child while the pointer goes round the buttons for kPointerMoves, a move
// every 10 ms (the X server reports each as the user's own).
double cpuWhilePointerMoves(Display* display, Window window, pid_t child)
{
    tPoint const round[] = {kUpdateButton, kNoButton, kQuitButton, kNoButton, kAboutButton, kNoButton};
    double const before = cpuSecondsSoFar(child);
    auto const begin = Clock::now();
    for (std::size_t i = 0; Clock::now() - begin < kPointerMoves; ++i) {
        tPoint const from = round[i / 10 % std::size(round)], to = round[(i / 10 + 1) % std::size(round)];
        int const step = int(i % 10);
        movePointer(display, window, {from.x + (to.x - from.x) * step / 10, from.y + (to.y - from.y) * step / 10});
        std::this_thread::sleep_for(10ms);
    }
    return cpuSecondsSoFar(child) - before;
}

bool showsUpdatingPage(Display* display, Window window)
{
    return pixelAt(display, window, kButtonRow.x, kButtonRow.y) == kWindowColour
        && pixelAt(display, window, kInfoPanel.x, kInfoPanel.y) == kInfoColour;
}

// Clicks UPDATE with xdotool, as the user would.
void clickUpdate(Window window)
{
    std::string const w = std::to_string(window);
    std::string const command = fmt::format("xdotool mousemove --window {} {} {} click 1 >/dev/null 2>&1", w,
                                            kUpdateButton.x, kUpdateButton.y);
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "xdotool failed\n");
}

// CPU seconds of the program over kUpdatingPage of the updating page, on a device that stays busy
// through the download; none when the page does not come.
double cpuOnTheUpdatingPage(Display* display, fs::path const& folder, std::string const& program)
{
    pid_t const child = startIn(folder, program, "stay-busy");
    int status = 0;
    rusage usage{};
    tStart const start = waitForFirstFrame(display, child, status, usage);
    double cpu = -1;
    if (!start.ended && start.paintedMs >= 0) {
        std::this_thread::sleep_for(kSettle);
        auto const begin = Clock::now();
        bool shown = false;
        for (auto lastClick = begin - 1h; !shown && Clock::now() - begin < kDeadline;) {
            if (Clock::now() - lastClick > 5s) {
                clickUpdate(start.window);
                movePointer(display, start.window, kOffTheButtons);
                lastClick = Clock::now();
            }
            std::this_thread::sleep_for(50ms);
            shown = showsUpdatingPage(display, start.window);
        }
        if (shown) {
            std::this_thread::sleep_for(kSwitchIntoUpdateMode);
            double const before = cpuSecondsSoFar(child);
            std::this_thread::sleep_for(kUpdatingPage);
            if (showsUpdatingPage(display, start.window))
                cpu = cpuSecondsSoFar(child) - before;
        }
    }
    if (!start.ended) {
        ::kill(child, SIGKILL);
        ::wait4(child, &status, 0, &usage);
    }
    return cpu;
}

tRun measure(Display* display, fs::path const& folder, std::string const& program, bool steady)
{
    tRun run;
    pid_t const child = startIn(folder, program);
    int status = 0;
    rusage usage{};
    tStart const start = waitForFirstFrame(display, child, status, usage);
    run.mappedMs = start.mappedMs;
    run.paintedMs = start.paintedMs;
    if (!start.ended) {
        if (run.paintedMs >= 0) {
            std::this_thread::sleep_for(kSettle);
            if (steady)
                run.pointerCpuSeconds = cpuWhilePointerMoves(display, start.window, child);
        }
        ::kill(child, SIGKILL);
        ::wait4(child, &status, 0, &usage);
    } else {
        run.ending = WIFSIGNALED(status) ? fmt::format("killed by signal {}", WTERMSIG(status))
                                         : fmt::format("exit {}", WEXITSTATUS(status));
    }
    // Measured until the kill: with the pointer's moves when they were made.
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (run.pointerCpuSeconds >= 0)
        run.cpuSeconds -= run.pointerCpuSeconds;
    run.peakResidentKiB = usage.ru_maxrss;
    std::ifstream messages((folder / "stderr.txt").string());
    for (std::string line; std::getline(messages, line);)
        ++run.messageLines;
    if (steady && run.paintedMs >= 0)
        run.updatingCpuSeconds = cpuOnTheUpdatingPage(display, folder, program);
    return run;
}

std::string milliseconds(double ms)
{
    return ms < 0 ? std::string("none") : fmt::format("{:.0f}", ms);
}

std::string seconds(double s)
{
    return s < 0 ? std::string("-") : fmt::format("{:.2f}", s);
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
    std::printf("%-3s %-66s %9s %9s %8s %9s %6s %10s %11s  %s\n", "", "shape", "mapped_ms", "frame_ms", "cpu_s",
                "peak_MB", "lines", "pointer_s", "updating_s", "ended");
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
        tRun const run = measure(display, folder, program, shapes[i].steady);
        std::printf("%-3zu %-66s %9s %9s %8.2f %9.1f %6d %10s %11s  %s\n", i, shapes[i].name.c_str(),
                    milliseconds(run.mappedMs).c_str(), milliseconds(run.paintedMs).c_str(), run.cpuSeconds,
                    double(run.peakResidentKiB) / 1024.0, run.messageLines, seconds(run.pointerCpuSeconds).c_str(),
                    seconds(run.updatingCpuSeconds).c_str(), run.ending.c_str());
        std::fflush(stdout);
        fs::remove_all(folder);
    }
    XCloseDisplay(display);
    fs::remove_all(work);
    return 0;
}
