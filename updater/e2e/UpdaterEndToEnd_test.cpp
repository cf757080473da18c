// The whole program as a user meets it: the VPQ7 Updater started on a private X server with a
// simulated Vireo Pilota Q7, clicked through with xdotool, each page recognised by a few of its
// pixels (the info panel's colour, the button faces and the default button's white caption) and
// saved as a PNG under <build>/updater-e2e/<test>/<process id>/ (kept when the test failed), and
// the simulated device checked afterwards.

#include <gtest/gtest.h>

#include "cmake/TestPaths.h"
#include "platform/appkit/x11/test/PrivateXServer.h"
#include "platform/appkit/x11/test/WindowProbe.h"
#include "platform/darwin/test/WaitUntil.h"
#include "updater/e2e/UpdaterProcess_test.h"

#include <boost/filesystem.hpp>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <functional>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ZV::e2e::Environment;
using ZV::e2e::UpdaterProcess;
using ZV::e2e::runTool;
using platform::darwin::test::waitUntil;
namespace xtest = platform::appkit::x11::test;
namespace fs = boost::filesystem;

constexpr char const* kWindowTitle = "VPQ7 Updater";
// The quit question is an alert captioned with the application's title.
constexpr char const* kQuestionTitle = "VIREO PILOTA Q7 UPDATER";
std::string const kWindowTool = zv::test::binaryDir() + "/bin/window_tool";

// Colours of the skin (0xRRGGBB) at the points that tell the pages apart.
constexpr unsigned long kInfo = 0xE8F0FE, kOk = 0xE7F6EC, kError = 0xFDECEC;
constexpr unsigned long kDefaultButton = 0x2563EB, kOtherButton = 0xE4E7EC, kWindow = 0xF5F6F8;
constexpr unsigned long kCardWhite = 0xFFFFFF;

struct Point {
    int x, y;
};
constexpr Point kInfoPanel{603, 266};   // a corner of the info panel without text
constexpr Point kRightButton{512, 300}; // the left edge of the rightmost (default) button's face
constexpr Point kLeftButton{400, 300};  // the face of the button beside it
constexpr Point kRightButtonCentre{557, 300};
constexpr Point kAboutButton{585, 20};
constexpr Point kAboutCard{150, 250};
// The red stroke of the "no device" sign laid over the device drawing.
constexpr Point kNoDeviceSign{533, 125};

struct Page {
    char const* name;
    unsigned long info;
    unsigned long right; // the default button, or the window where there is none
    unsigned long left;  // QUIT beside it, or the window
};
constexpr Page kNoDevice{"no-device", kInfo, kDefaultButton, kOtherButton};
constexpr Page kUpdateAvailable{"update-available", kInfo, kDefaultButton, kOtherButton};
constexpr Page kUpdating{"updating", kInfo, kWindow, kWindow};
constexpr Page kNoUpdateMode{"no-update-mode", kError, kDefaultButton, kOtherButton};
constexpr Page kUpdateSuccessful{"update-successful", kOk, kDefaultButton, kWindow};
constexpr Page kUpdateFailed{"update-failed", kError, kDefaultButton, kWindow};

class UpdaterEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_server = new xtest::PrivateXServer();
        s_display = XOpenDisplay(s_server->display().c_str());
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; }); // windows come and go
    }
    static void TearDownTestSuite()
    {
        if (s_display)
            XCloseDisplay(s_display);
        delete s_server;
    }

    void SetUp() override
    {
        ASSERT_NE(s_display, nullptr) << "no private X server (Xvfb)";
        auto const* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Of this process alone: a run of the same test beside it (another suite from this build)
        // neither removes its files nor, through the runtime folder, counts as a second instance.
        m_folder = fs::path(zv::test::binaryDir()) / "updater-e2e" / info->name() / std::to_string(::getpid());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        fs::permissions(m_folder, fs::owner_all); // private, as a runtime folder must be
        // The pointer starts away from where the window will be, so no button starts hovered.
        xdotool({"mousemove", "1200", "1000"});
    }

    void TearDown() override
    {
        if (!HasFailure())
            fs::remove_all(m_folder);
    }

    std::unique_ptr<UpdaterProcess> start(Environment settings = {}, std::string const& name = "updater",
                                          std::string const& program = UpdaterProcess::kProgram)
    {
        fs::path const folder = m_folder / name;
        fs::create_directories(folder);
        // The single-instance test sees the programs of this test only, not those of tests
        // running beside it.
        settings.push_back({"XDG_RUNTIME_DIR", m_folder.string()});
        return std::make_unique<UpdaterProcess>(s_server->display(), folder.string(), settings, program);
    }

    // A copy of the program alone in the test's folder: no bundle, no skin folder beside it.
    std::unique_ptr<UpdaterProcess> startOutsideItsBundle()
    {
        fs::path const program = m_folder / "VPQ7Updater";
        fs::copy_file(UpdaterProcess::kProgram, program);
        fs::permissions(program, fs::owner_all);
        return start({}, "updater", program.string());
    }

    static Window window(char const* title = kWindowTitle)
    {
        return xtest::findWindow(s_display, DefaultRootWindow(s_display), title);
    }
    static unsigned long pixel(Point p, char const* title = kWindowTitle)
    {
        Window const w = window(title);
        return w ? xtest::pixelAt(s_display, w, p.x, p.y) : 0x1000000;
    }

    // The window once the server shows it: one found by its title may not be mapped yet, and a
    // click at its place would then reach the window below.
    static Window viewableWindow(char const* title)
    {
        Window const w = window(title);
        XWindowAttributes a{};
        return w && XGetWindowAttributes(s_display, w, &a) && a.map_state == IsViewable ? w : 0;
    }

    // The default button's caption is white text on its blue face.
    static bool hasCaption()
    {
        Window const w = window();
        XImage* image = w ? XGetImage(s_display, w, 515, 292, 84, 16, AllPlanes, ZPixmap) : nullptr;
        int white = 0;
        for (int y = 0; image && y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                white += (XGetPixel(image, x, y) & 0xF0F0F0) == 0xF0F0F0;
        if (image)
            XDestroyImage(image);
        return white > 20;
    }

    static bool isSignRed()
    {
        unsigned long const p = pixel(kNoDeviceSign);
        return (p >> 16 & 0xFF) > 0xC0 && (p >> 8 & 0xFF) < 0x60;
    }

    static bool shows(Page const& page)
    {
        return pixel(kInfoPanel) == page.info && pixel(kRightButton) == page.right && pixel(kLeftButton) == page.left &&
               (page.right != kDefaultButton || hasCaption());
    }

    // Waits for the page and saves what the window shows.
    void expectPage(Page const& page, std::chrono::seconds limit = 30s)
    {
        bool const seen = waitUntil([&] { return shows(page); }, limit);
        std::string const png = (m_folder / (std::to_string(++m_shots) + "-" + page.name + ".png")).string();
        runTool({kWindowTool, "shot", kWindowTitle, png}, {{"DISPLAY", s_server->display()}});
        ASSERT_TRUE(seen) << "the " << page.name << " page did not show: info panel " << std::hex << pixel(kInfoPanel)
                          << ", right button " << pixel(kRightButton) << ", left button " << pixel(kLeftButton)
                          << " (see " << png << ")";
    }

    void xdotool(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        ASSERT_TRUE(runTool(args, {{"DISPLAY", s_server->display()}})) << "xdotool failed";
    }
    // Clicks with the pointer resting a moment over the spot, as a user's does, then moves it off
    // the buttons so that none shows its hover face.
    void click(Point p, char const* title = kWindowTitle)
    {
        std::string const w = std::to_string(window(title));
        xdotool({"mousemove", "--window", w, std::to_string(p.x), std::to_string(p.y), "sleep", "1", "click", "1"});
        // The click may have ended the program: its window can go at any moment, and the move
        // off then fails harmlessly.
        if (Window const main = window())
            runTool({"xdotool", "mousemove", "--window", std::to_string(main), "5", "330"}, {{"DISPLAY", s_server->display()}});
    }
    // Clicks and waits until the click has had its effect (a step may block the program for
    // 2.5 s by design).
    bool clickUntil(Point p, std::function<bool()> const& done, char const* title = kWindowTitle)
    {
        click(p, title);
        return waitUntil(done, 15s);
    }
    bool clickUntilPage(Point p, Page const& page) { return clickUntil(p, [&] { return shows(page); }); }
    bool clickUntilExit(Point p, UpdaterProcess& updater) { return clickUntil(p, [&] { return !updater.running(); }); }

    // Keys go to the window under the pointer (there is no window manager).
    void key(std::string const& keys, char const* title = kWindowTitle)
    {
        xdotool({"mousemove", "--window", std::to_string(window(title)), "20", "20", "key", keys});
    }
    void closeBox() { ASSERT_TRUE(runTool({kWindowTool, "close", kWindowTitle}, {{"DISPLAY", s_server->display()}})); }

    // The quit question's window and its geometry.
    Window waitForQuestion()
    {
        Window w = 0;
        waitUntil([&] { return (w = viewableWindow(kQuestionTitle)) != 0; }, 15s);
        return w;
    }
    void answerYes(Window question)
    {
        XWindowAttributes a{};
        XGetWindowAttributes(s_display, question, &a);
        // Yes is the rightmost of the two buttons along the bottom edge.
        click({a.width - 60, a.height - 34}, kQuestionTitle);
    }

    static void expectDevice(UpdaterProcess const& updater, char const* version, char const* image)
    {
        auto report = updater.report();
        EXPECT_EQ(report["version"], version);
        EXPECT_EQ(report["image"], image);
        EXPECT_EQ(report["mode"], "application");
    }
    static void expectNoLeaks(UpdaterProcess const& updater)
    {
        EXPECT_EQ(updater.errors().find("LeakSanitizer"), std::string::npos) << updater.errors();
        EXPECT_EQ(updater.errors().find("AddressSanitizer"), std::string::npos) << updater.errors();
    }

    // From the update-available page through UPDATE to the updating page.
    void startUpdate()
    {
        expectPage(kUpdateAvailable);
        EXPECT_TRUE(clickUntilPage(kRightButtonCentre, kUpdating)); // UPDATE
        expectPage(kUpdating);
    }
    void finish(UpdaterProcess& updater)
    {
        expectPage(kUpdateSuccessful, 60s);
        EXPECT_TRUE(clickUntilExit(kRightButtonCentre, updater)); // FINISH
        EXPECT_EQ(updater.waitForExit(20s), 0);
    }

    static xtest::PrivateXServer* s_server;
    static Display* s_display;
    fs::path m_folder;
    int m_shots = 0;
};

xtest::PrivateXServer* UpdaterEndToEnd::s_server = nullptr;
Display* UpdaterEndToEnd::s_display = nullptr;

TEST_F(UpdaterEndToEnd, UpdatesATolerantDeviceThroughTheXmosRequests)
{
    auto updater = start({{"ZV_SIM_TOLERANT", "1"}});
    startUpdate();
    finish(*updater);
    expectDevice(*updater, "0.3.7", "whole");
    expectNoLeaks(*updater);
}

TEST_F(UpdaterEndToEnd, UpdatesADeviceThatIsNotManifestationTolerant)
{
    auto updater = start({{"ZV_SIM_TOLERANT", "0"}});
    startUpdate();
    finish(*updater);
    expectDevice(*updater, "0.3.7", "whole");
}

TEST_F(UpdaterEndToEnd, FindsADeviceOnRescanAfterItAppears)
{
    // The device is plugged before the first page shows and appears this long after. Long
    // enough that the early RESCAN below is answered before it, however slow the start-up.
    constexpr auto kDelay = 15s;
    auto updater = start({{"ZV_SIM_DELAY_MS", std::to_string(std::chrono::milliseconds(kDelay).count())}});
    expectPage(kNoDevice);
    auto const firstPageSeen = std::chrono::steady_clock::now();
    // The page may reach the server in parts: the sign is waited for as well.
    EXPECT_TRUE(waitUntil(isSignRed, 10s)) << "the device drawing should say that nothing is connected";
    click(kRightButtonCentre); // RESCAN too early: still nothing
    expectPage(kNoDevice);
    // Nothing outside the program can see the device appear but a RESCAN, and a second click
    // that raced the first would press UPDATE: one click, once it is certainly there.
    std::this_thread::sleep_until(firstPageSeen + kDelay);
    ASSERT_TRUE(shows(kNoDevice)) << "the early RESCAN was answered only after the device appeared";
    EXPECT_TRUE(clickUntilPage(kRightButtonCentre, kUpdateAvailable)); // RESCAN
    expectPage(kUpdateAvailable);
    EXPECT_TRUE(waitUntil([] { return !isSignRed(); }, 10s)) << "the device drawing still says that nothing is connected";
    EXPECT_TRUE(clickUntilExit(kLeftButton, *updater)); // QUIT
    EXPECT_EQ(updater->waitForExit(20s), 0);
    expectDevice(*updater, "0.3.6", "none");
}

TEST_F(UpdaterEndToEnd, RetriesADeviceThatDidNotEnterUpdateMode)
{
    auto updater = start({{"ZV_SIM_FAULTS", "no-update-mode"}});
    expectPage(kUpdateAvailable);
    // The device comes back in its normal mode after the 2.5 s search for it in update mode.
    EXPECT_TRUE(clickUntil(kRightButtonCentre, [&] { return shows(kNoUpdateMode); })); // UPDATE
    expectPage(kNoUpdateMode);
    EXPECT_TRUE(clickUntilPage(kRightButtonCentre, kUpdating)); // RETRY
    finish(*updater);
    expectDevice(*updater, "0.3.7", "whole");
}

TEST_F(UpdaterEndToEnd, ShowsTheErrorPageWhenTheDownloadFails)
{
    auto updater = start({{"ZV_SIM_FAULTS", "write-error"}});
    startUpdate();
    expectPage(kUpdateFailed, 60s);
    EXPECT_TRUE(clickUntilExit(kRightButtonCentre, *updater)); // QUIT
    EXPECT_EQ(updater->waitForExit(20s), 0);
    expectDevice(*updater, "0.3.6", "none");
}

// Quitting while the device is written: through Ctrl+Q (the menu key) or the window's close
// button, answered No (the update goes on) or Yes (the program ends at the worker's final wait).
struct QuitCase {
    char const* name;
    bool closeBox;
    bool yes;
};

void PrintTo(QuitCase const& c, std::ostream* out) { *out << c.name; }

class UpdaterQuitDuringUpdate : public UpdaterEndToEnd, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(UpdaterQuitDuringUpdate, AsksAndObeysTheAnswer)
{
    QuitCase const& c = GetParam();
    auto updater = start();
    startUpdate();
    if (c.closeBox)
        closeBox();
    else
        key("ctrl+q");
    Window const question = waitForQuestion();
    ASSERT_NE(question, 0u) << "no quit question";
    if (!c.yes) {
        key("Return", kQuestionTitle); // No is the default button
        EXPECT_TRUE(waitUntil([] { return window(kQuestionTitle) == 0; }, 10s));
        finish(*updater);
        expectDevice(*updater, "0.3.7", "whole");
        return;
    }
    auto const answered = std::chrono::steady_clock::now();
    answerYes(question);
    EXPECT_EQ(updater->waitForExit(30s), 0);
    // The worker was stopped at its final 5 s wait rather than waited for to its end.
    EXPECT_LT(std::chrono::steady_clock::now() - answered, 20s);
    // The image had been written whole before the worker's final wait.
    expectDevice(*updater, "0.3.7", "whole");
    expectNoLeaks(*updater);
}

INSTANTIATE_TEST_SUITE_P(Quit, UpdaterQuitDuringUpdate,
                         ::testing::Values(QuitCase{"MenuKeyNo", false, false}, QuitCase{"MenuKeyYes", false, true},
                                           QuitCase{"CloseBoxNo", true, false}, QuitCase{"CloseBoxYes", true, true}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST_F(UpdaterEndToEnd, ASecondInstanceEndsWithoutAWindow)
{
    auto first = start({}, "first");
    expectPage(kUpdateAvailable);
    auto second = start({}, "second");
    EXPECT_EQ(second->waitForExit(30s), 0);
    int windows = 0;
    std::function<void(Window)> count = [&](Window parent) {
        Window root, up, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(s_display, parent, &root, &up, &children, &n))
            return;
        for (unsigned i = 0; i < n; ++i) {
            char* name = nullptr;
            if (XFetchName(s_display, children[i], &name) && name) {
                windows += std::string(name) == kWindowTitle;
                XFree(name);
            }
            count(children[i]);
        }
        if (children)
            XFree(children);
    };
    count(DefaultRootWindow(s_display));
    EXPECT_EQ(windows, 1);
    EXPECT_TRUE(clickUntilExit(kLeftButton, *first)); // QUIT of the first
    EXPECT_EQ(first->waitForExit(20s), 0);
}

TEST_F(UpdaterEndToEnd, AboutOverlayOpensAndCloses)
{
    auto updater = start();
    expectPage(kUpdateAvailable);
    EXPECT_TRUE(clickUntil(kAboutButton, [&] { return pixel(kAboutCard) == kCardWhite; })) << "the About card did not open";
    runTool({kWindowTool, "shot", kWindowTitle, (m_folder / "about.png").string()}, {{"DISPLAY", s_server->display()}});
    EXPECT_TRUE(clickUntilPage({300, 200}, kUpdateAvailable));
    expectPage(kUpdateAvailable, 10s);
    EXPECT_TRUE(clickUntilExit(kLeftButton, *updater)); // QUIT
    EXPECT_EQ(updater->waitForExit(20s), 0);
}

TEST_F(UpdaterEndToEnd, HelpOpensTheKnowledgeBaseInTheBrowser)
{
    // A browser stand-in on PATH that notes the address it was given.
    fs::path const bin = m_folder / "bin";
    fs::create_directories(bin);
    fs::path const opened = m_folder / "opened.txt";
    {
        std::ofstream opener((bin / "xdg-open").string());
        opener << "#!/bin/sh\necho \"$@\" >> '" << opened.string() << "'\n";
    }
    fs::permissions(bin / "xdg-open", fs::owner_all);
    auto updater = start({{"PATH", bin.string() + ":" + std::getenv("PATH")}});
    expectPage(kUpdateAvailable);

    // The menu strip: its titles are runs of dark pixels; Help is the last one. The strip is
    // painted on its own, not necessarily before the window's page.
    int lastStart = -1, lastEnd = -1;
    auto findTitles = [&] {
        lastStart = lastEnd = -1;
        Window const strip = viewableWindow("Menu bar");
        XWindowAttributes a{};
        if (!strip || !XGetWindowAttributes(s_display, strip, &a))
            return false;
        XImage* image = XGetImage(s_display, strip, 0, 0, static_cast<unsigned>(a.width), 20, AllPlanes, ZPixmap);
        if (!image)
            return false;
        for (int x = 0; x < image->width; ++x) {
            bool dark = false;
            for (int y = 4; y < image->height && !dark; ++y)
                dark = (XGetPixel(image, x, y) & 0xFF) < 0x80;
            if (dark) {
                if (lastEnd < 0 || x - lastEnd > 12)
                    lastStart = x;
                lastEnd = x;
            }
        }
        XDestroyImage(image);
        return lastStart >= 0;
    };
    ASSERT_TRUE(waitUntil(findTitles, 30s)) << "no menu titles";
    click({(lastStart + lastEnd) / 2, 12}, "Menu bar");
    ASSERT_TRUE(waitUntil([] { return viewableWindow("Menu") != 0; }, 10s)) << "the Help menu did not open";
    click({30, 15}, "Menu"); // its first item: Visit the Knowledge Base
    // The whole line the opener wrote.
    std::string address;
    EXPECT_TRUE(waitUntil([&] {
        std::ifstream file(opened.string());
        return std::getline(file, address) && !file.eof();
    }, 10s));
    EXPECT_EQ(address, ZV_HELP_KNOWLEDGE_BASE_URL);
    EXPECT_TRUE(updater->running()) << "the Help item must not end the program";
    EXPECT_TRUE(clickUntilExit(kLeftButton, *updater)); // QUIT
    EXPECT_EQ(updater->waitForExit(20s), 0);
}

// Start-up with a skin folder in the working directory, which then replaces the bundle's skin
// alone: the window comes up and works whatever the skin lacks, and what is wrong is reported on
// standard error.
struct SkinCase {
    char const* name;
    char const* sheet; // null: no style sheet
    bool pictures;
    bool fonts;
    char const* reported;
    bool looksAsUsual; // the update-available page as the program's own sheet draws it
};

void PrintTo(SkinCase const& c, std::ostream* out) { *out << c.name; }

class UpdaterStartsWithAFaultySkin : public UpdaterEndToEnd, public ::testing::WithParamInterface<SkinCase> {};

TEST_P(UpdaterStartsWithAFaultySkin, StillShowsAWorkingWindow)
{
    SkinCase const& c = GetParam();
    fs::path const skin = m_folder / "updater" / "skin";
    fs::path const bundleSkin = fs::path(UpdaterProcess::kProgram).parent_path().parent_path() / "Resources" / "skin";
    fs::create_directories(skin / "stylesheets");
    if (c.sheet)
        std::ofstream((skin / "stylesheets" / "FirmwareUpdaterStyles.txt").string()) << c.sheet;
    for (auto const& [folder, wanted] : {std::pair{"pictures", c.pictures}, std::pair{"fonts", c.fonts}}) {
        fs::create_directories(skin / folder);
        for (auto const& entry : fs::directory_iterator(bundleSkin / folder))
            if (wanted)
                fs::copy_file(entry.path(), skin / folder / entry.path().filename());
    }

    auto updater = start();
    EXPECT_TRUE(waitUntil([] { return window() != 0 && pixel({5, 5}) != 0x1000000; }, 30s)) << "no window";
    if (c.looksAsUsual)
        expectPage(kUpdateAvailable);
    // The skin is read before the window first shows; its faults are reported by then.
    EXPECT_TRUE(waitUntil([&] { return updater->errors().find(c.reported) != std::string::npos; }, 30s)) << updater->errors();
    runTool({kWindowTool, "shot", kWindowTitle, (m_folder / "window.png").string()}, {{"DISPLAY", s_server->display()}});
    closeBox(); // no update runs: the program ends without asking
    EXPECT_EQ(updater->waitForExit(20s), 0);
    EXPECT_NE(updater->errors().find(c.reported), std::string::npos) << updater->errors();
    expectNoLeaks(*updater);
}

std::string const s_realSheet = [] {
    std::ifstream file(zv::test::sourceDir() + "/updater/skin/FirmwareUpdaterStyles.txt");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}();

INSTANTIATE_TEST_SUITE_P(
    Skins, UpdaterStartsWithAFaultySkin,
    ::testing::Values(SkinCase{"NoStyleSheet", nullptr, true, true, "using the style sheet built into the program", true},
                      SkinCase{"BrokenStyleSheet", "Bar { height: 40;; }\n.x { a: 1; }\n* { background-color: rgb(1,2); }\n",
                               true, true, "PARSER ERROR at line 1", false},
                      SkinCase{"NoPicturesNoFonts", s_realSheet.c_str(), false, false, "pictures/device.png", false}),
    [](auto const& info) { return std::string(info.param.name); });

// Outside its bundle (no bundle, no skin folder) the program takes the skin built into it.
TEST_F(UpdaterEndToEnd, OutsideItsBundleUsesTheSkinBuiltIntoIt)
{
    auto updater = startOutsideItsBundle();
    expectPage(kUpdateAvailable);
    EXPECT_TRUE(clickUntilExit(kLeftButton, *updater)); // QUIT
    EXPECT_EQ(updater->waitForExit(20s), 0);
}

// A skin whose sheet cannot be read at all (refused as too large or as UTF-16), or yields no rule,
// would leave the window with the library's four rules, which collapse every panel: the program
// takes the sheet built into it instead, says why on standard error, and the window looks as
// usual.
struct RefusedSheetCase {
    char const* name;
    std::string (*sheet)();
    char const* reason; // on standard error
};

void PrintTo(RefusedSheetCase const& c, std::ostream* out) { *out << c.name; }

class UpdaterStartsWithARefusedSheet : public UpdaterEndToEnd, public ::testing::WithParamInterface<RefusedSheetCase> {};

TEST_P(UpdaterStartsWithARefusedSheet, UsesTheSheetBuiltIntoIt)
{
    RefusedSheetCase const& c = GetParam();
    fs::path const skin = m_folder / "updater" / "skin";
    fs::path const bundleSkin = fs::path(UpdaterProcess::kProgram).parent_path().parent_path() / "Resources" / "skin";
    fs::create_directories(skin / "stylesheets");
    std::ofstream((skin / "stylesheets" / "FirmwareUpdaterStyles.txt").string(), std::ios::binary) << c.sheet();
    for (char const* folder : {"pictures", "fonts"}) {
        fs::create_directories(skin / folder);
        for (auto const& entry : fs::directory_iterator(bundleSkin / folder))
            fs::copy_file(entry.path(), skin / folder / entry.path().filename());
    }

    auto updater = start();
    expectPage(kUpdateAvailable);
    EXPECT_TRUE(clickUntilExit(kLeftButton, *updater)); // QUIT
    EXPECT_EQ(updater->waitForExit(20s), 0);
    EXPECT_NE(updater->errors().find(c.reason), std::string::npos) << updater->errors();
    EXPECT_NE(updater->errors().find("using the style sheet built into the program in place of the refused "
                                     "FirmwareUpdaterStyles.txt"),
              std::string::npos)
        << updater->errors();
    expectNoLeaks(*updater);
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, UpdaterStartsWithARefusedSheet,
    ::testing::Values(RefusedSheetCase{"TooLarge", [] { return s_realSheet + std::string(4 * 1024 * 1024, ' '); },
                                       "Stylesheet too large"},
                      RefusedSheetCase{"Utf16", [] {
                                           std::string wide = "\xFF\xFE";
                                           for (char ch : s_realSheet)
                                               wide += {ch, '\0'};
                                           return wide;
                                       },
                                       "Unsupported buffer encoding"},
                      RefusedSheetCase{"Empty", [] { return std::string(); }, "no rule read from the stylesheet"},
                      RefusedSheetCase{"CommentsOnly", [] { return std::string("// a skin\n/* to come */\n"); },
                                       "no rule read from the stylesheet"}),
    [](auto const& info) { return std::string(info.param.name); });

// Outside its bundle the version text is the longest the program shows ("1.4.0 (R286)"). On the
// About card the version and the copyright each have a line of the card's width: two lines of
// text, the version's ending well before the card's edge, so nothing of it is cut off or drawn
// over the copyright.
TEST_F(UpdaterEndToEnd, TheAboutCardShowsTheWholeVersionAboveTheCopyright)
{
    auto updater = startOutsideItsBundle();
    expectPage(kUpdateAvailable);
    EXPECT_TRUE(clickUntil(kAboutButton, [&] { return pixel(kAboutCard) == kCardWhite; })) << "the About card did not open";

    // The card's text area (a 450 x 274 card in the middle of the window, 28 pixels inside its
    // sides), between the title and the rule below the two lines.
    constexpr int kLeft = 116, kRight = 510, kTop = 100, kBottom = 144;
    struct Band {
        int top, bottom, right;
    };
    std::vector<Band> bands;
    auto const readBands = [&] {
        bands.clear();
        Window const w = window();
        XImage* image = w ? XGetImage(s_display, w, kLeft, kTop, kRight - kLeft, kBottom - kTop, AllPlanes, ZPixmap) : nullptr;
        if (!image)
            return false;
        for (int y = 0; y < image->height; ++y) {
            int right = -1;
            for (int x = 0; x < image->width; ++x)
                if ((XGetPixel(image, x, y) & 0xC0C0C0) != 0xC0C0C0)
                    right = x;
            if (right < 0)
                continue;
            if (bands.empty() || bands.back().bottom < kTop + y - 1)
                bands.push_back({kTop + y, kTop + y, kLeft + right});
            bands.back().bottom = kTop + y;
            bands.back().right = std::max(bands.back().right, kLeft + right);
        }
        XDestroyImage(image);
        return bands.size() == 2;
    };
    bool const twoLines = waitUntil(readBands, 20s);
    runTool({kWindowTool, "shot", kWindowTitle, (m_folder / "about.png").string()}, {{"DISPLAY", s_server->display()}});
    ASSERT_TRUE(twoLines) << bands.size() << " lines of text where the version and the copyright should be (see "
                          << (m_folder / "about.png").string() << ")";
    EXPECT_LT(bands[0].right, kRight - 40) << "the version reaches the edge of its line: cut off";
    EXPECT_LT(bands[1].right, kRight - 40) << "the copyright reaches the edge of its line: cut off";
    EXPECT_TRUE(clickUntilPage({300, 200}, kUpdateAvailable));
    EXPECT_TRUE(clickUntilExit(kLeftButton, *updater)); // QUIT
    EXPECT_EQ(updater->waitForExit(20s), 0);
}

} // namespace
