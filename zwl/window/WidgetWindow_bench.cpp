// Painting cost of a widget window of the updater's size (627 by 335) holding about 40 styled
// widgets (bars, labels, buttons, a multiline label):
//   - a full repaint of the tree into the offscreen canvas;
//   - a tick after one label's text changed (align, collect, paint that region, hand it over),
//     and the area that tick repainted;
//   - an idle tick (nothing changed), with the heap allocations it makes;
//   - the CPU time of the idle window over 10 s of real time, in % of one core.
// Usage: build/panels-rel/bin/WidgetWindow_bench            (headless window system)
//        ZV_WINDOW_SYSTEM=x11 xvfb-run -a build/panels-rel/bin/WidgetWindow_bench

#include "gp/region/Region.h"
#include "platform/appkit/core/AppKit.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "ui/app/AppModule.h"
#include "ui/app/Application.h"
#include "ui/app/Lib.h"
#include "zwl/Core/Lib.h"
#include "zwl/style/StyleSheetManager.h"
#include "zwl/widgets/Bar.h"
#include "zwl/widgets/Button.h"
#include "zwl/widgets/Label.h"
#include "zwl/widgets/MultilineLabel.h"
#include "zwl/window/Window.h"

#include <boost/filesystem.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

// Counts every call of the replaced global operator new below; it is read only on the main thread,
// before and after the 5000 idle ticks, so relaxed increments suffice.
std::atomic<long> s_allocations{0};

} // namespace

// Counting replacements of the global allocation functions (malloc and free underneath; GCC
// cannot see that the two pair up once they are inlined into each other's callers). A
// sanitizer's allocator stays in place: under one, allocations are not counted.
#if !defined(ZV_SANITIZER_ALLOCATOR)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    // Counted before the malloc, so a request that then fails is still counted.
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    // A zero-byte request is asked of malloc as one byte, so the result stays a distinct pointer;
    // a null from malloc falls through to std::bad_alloc.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Both delete forms hand the block to std::free to match the malloc above; the sized form ignores
// the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

using namespace ZV;
using Clock = std::chrono::steady_clock;
using WidgetWindow = ZWL::Window<UIA::StandaloneWindow>;
namespace bfs = boost::filesystem;

// Module the application is attached to: init has nothing to do, and deInit destroys the attached
// application.
class BenchModule final : public UIA::AppModule {
public:
    bool init() override { return true; }
    void deInit(bool) override { destroyApplication(); }
};

// Every widget takes the font copied into the skin folder; :down comes before :over because among
// rules of equal weight the first wins, so a pressed button shows the pressed colour while also
// hovered.
char const* const kSheet = "* { font-name: url(\"LiberationSans-Regular.ttf\"); font-size: 13; foreground-color: rgb(20, 20, 20); }\n"
                           "Bar.Main { background-color: rgb(240, 242, 245); margin: 8; spacing: 4; }\n"
                           "Bar.Row { background-color: rgb(255, 255, 255); background-border-color: rgb(210, 214, 220);"
                           " margin: 2; spacing: 6; height: 24; }\n"
                           "Label.Caption { foreground-color: rgb(90, 96, 110); width: 140; }\n"
                           "Label.Value { width: 120; }\n"
                           "Label.Title { font-name: url(\"LiberationSans-Regular.ttf\"); font-size: 18; height: 28; background-color: rgb(37, 99, 235); foreground-color: rgb(255, 255, 255); }\n"
                           "MultilineLabel.Info { height: 35; }\n"
                           "Button.Push { background-color: rgb(228, 231, 236); background-border-color: rgb(163, 170, 181); width: 90;"
                           " horizontal-alignment: center; vertical-alignment: center; }\n"
                           "Button.Push:down { background-color: rgb(199, 204, 213); }\n"
                           "Button.Push:over { background-color: rgb(214, 218, 225); }\n";

struct Tree {
    std::shared_ptr<ZWL::Bar> root;
    std::shared_ptr<ZWL::Label> clock; // the label the one-label tick changes
    // Number of widgets created, root included, printed in the header line.
    int widgets = 0;
};

// Builds root, title, nine rows of a bar with caption, value and button, then one multiline label:
// 1 + 1 + 9 × 4 + 1 = 39 widgets.
Tree buildTree()
{
    Tree tree;
    tree.root = std::make_shared<ZWL::Bar>();
    tree.root->style(ZWL::kWidgetAlignmentTop, "Main");
    tree.widgets = 1;
    auto title = std::make_shared<ZWL::Label>();
    title->style("Vireo Pilota Q7 firmware updater", "Title");
    tree.root->insertChildWidget(title, "title");
    ++tree.widgets;
    for (int row = 0; row < 9; ++row) {
        auto bar = std::make_shared<ZWL::Bar>();
        bar->style(ZWL::kWidgetAlignmentLeft, "Row");
        tree.root->insertChildWidget(bar, "row" + std::to_string(row));
        auto caption = std::make_shared<ZWL::Label>();
        caption->style("Setting " + std::to_string(row), "Caption");
        auto value = std::make_shared<ZWL::Label>();
        value->style("Value " + std::to_string(row * 17), "Value");
        auto button = std::make_shared<ZWL::Button>();
        button->style("Change", "Push");
        bar->insertChildWidget(caption, "caption");
        bar->insertChildWidget(value, "value");
        bar->insertChildWidget(button, "button");
        tree.widgets += 4;
        // The value label of the fourth row is the one the timed ticks change.
        if (row == 3)
            tree.clock = value;
    }
    // The multiline label gets only its style here; its text is set separately below.
    auto info = std::make_shared<ZWL::MultilineLabel>();
    info->styleDefault("Info");
    info->setText("The device is connected. Press UPDATE to write the firmware image it carries; do not unplug the device "
                  "while the update runs.");
    tree.root->insertChildWidget(info, "info");
    ++tree.widgets;
    return tree;
}

// Runs the main run loop until the deadline, so the window's master ticks and queued events are
// processed meanwhile.
void runFor(std::chrono::milliseconds duration)
{
    platform::foundation::RunLoop::main().runMode(platform::foundation::kCFRunLoopDefaultMode, platform::darwin::now() + duration, false);
}

// User plus system CPU time of the process in seconds, for example tv_sec 1 and tv_usec 500000
// giving 1.5.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](timeval const& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Median and minimum of `runs` timings of f, in microseconds.
template <class F>
std::pair<double, double> timeIt(int runs, F&& f)
{
    std::vector<double> us;
    // Reserved up front so push_back never reallocates between runs; runs must be at least one,
    // since the result reads us.front().
    us.reserve(static_cast<std::size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        auto const start = Clock::now();
        // f gets the run index, so a callback can alternate what it does.
        f(i);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(us.begin(), us.end());
    // After sorting, index size/2 is the median (for 200 runs element 100, the upper of the two
    // middle ones) and the first element is the minimum.
    return {us[us.size() / 2], us.front()};
}

} // namespace

int main()
{
    // ZV_WINDOW_SYSTEM picks the window system by name; unset means headless.
    char const* system = std::getenv("ZV_WINDOW_SYSTEM");
    std::string const windowSystem = system ? system : "headless";

    // The font in a skin folder of its own, the working directory moved there.
    bfs::path const skin = bfs::temp_directory_path() / ("zv-widget-bench-" + std::to_string(::getpid()));
    // The folder name carries the process id, so parallel runs do not share one; copy_file throws
    // if the font is absent.
    bfs::create_directories(skin / "skin" / "fonts");
    bfs::copy_file("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", skin / "skin" / "fonts" / "LiberationSans-Regular.ttf");
    // The previous working directory is kept to be restored before the folder is removed.
    bfs::path const previous = bfs::current_path();
    bfs::current_path(skin);

    // Static, so the module lives until the program ends.
    static BenchModule module;
    if (!platform::appkit::selectWindowSystem(windowSystem.c_str())) {
        std::fprintf(stderr, "window system %s not available\n", windowSystem.c_str());
        return 1;
    }
    platform::appkit::ensureAppKit();
    // Sends sharedApplication to the ZVCocoaStandaloneApplication class before the UI library
    // starts, as the X11 test does.
    platform::objc::send<id>(platform::objc::getClass("ZVCocoaStandaloneApplication"), platform::objc::selector("sharedApplication"));
    // The application is created with new and handed to the module; module.destroyApplication ends
    // it at the end of main.
    if (!UIA::Lib::init() || !module.attachApplication(new UIA::Application))
        return 1;
    ZWL::Lib::init();
    ZWL::Lib::setSearchSkinDirectory(true);
    // The sheet is set only once the widget library is started.
    ZWL::StyleSheetManager::get()->getDefaultStyleSheet().createDirect(kSheet);

    {
        // The window lives in this inner scope, so it is gone before the libraries are shut down.
        Tree tree = buildTree();
        WidgetWindow window;
        UIA::Window::CreateData data;
        data.flags = 0x5;
        data.style = 0x1;
        data.rect = {0, 0, 627, 335};
        data.setTitle("Widget window benchmark");
        window.create(data);
        window.setRoot(tree.root, "root");
        window.show(true);
        // 300 ms lets creation, showing and the first ticks run, so layout and the first paint are
        // done before anything is timed.
        runFor(std::chrono::milliseconds(300));
        std::printf("window system %s, 627 x 335, %d widgets\n", windowSystem.c_str(), tree.widgets);

        // Each run aligns, collects and paints the whole tree into the canvas.
        auto const full = timeIt(200, [&](int) { window.redrawWholeWindow(); });
        std::printf("full repaint:              median %8.1f us, min %8.1f us\n", full.first, full.second);

        // One timer event reused for every direct onEvent call; these calls run a tick without
        // waiting for the master timer.
        UIA::TimerEventData tick;
        // The area one label change repaints.
        tree.clock->setText("12:00:00");
        GP::Region collected;
        // Collects the change into a local region instead of the window's pending region, so this
        // step measures the area and paints nothing.
        window.Pane::update(collected);
        GP::Rect const label = tree.clock->getClipRect();
        long area = 0;
        // Sums the areas of the region's rectangles, walking it clipped to its own extents at
        // offset 0,0: rectangles of 10 × 5 and 4 × 3 give 62 px.
        for (GP::Region::const_intersector it(collected, collected.getExtents(), {0, 0}); !it.done();) {
            GP::Rect const part = it.next();
            area += long(part.width()) * part.height();
        }
        std::printf("one label changed: repainted %ld px (the label %d x %d = %d px at %d,%d)\n", area, label.width(), label.height(),
                    label.width() * label.height(), label.left, label.top);
        // Paints the collected change into the canvas, so the timed ticks start from a window that
        // shows it.
        window.redrawWholeWindow();

        auto const change = timeIt(500, [&](int i) {
            // Alternates two texts so every run is a real change; setting the text a label already
            // shows marks nothing.
            tree.clock->setText(i % 2 ? "12:00:01" : "12:00:02");
            window.onEvent(UIA::kEventTimer, &tick);
        });
        std::printf("tick with one label:       median %8.1f us, min %8.1f us\n", change.first, change.second);

        // One untimed tick first flushes the last label change, so the ticks after it are idle.
        window.onEvent(UIA::kEventTimer, &tick);
        long const before = s_allocations.load();
        // Allocations are counted over a loop of their own, so the counting and the timing below
        // do not share runs.
        for (int i = 0; i < 5000; ++i)
            window.onEvent(UIA::kEventTimer, &tick);
        long const allocations = s_allocations.load() - before;
        auto const idle = timeIt(5000, [&](int) { window.onEvent(UIA::kEventTimer, &tick); });
#if !defined(ZV_SANITIZER_ALLOCATOR)
        std::printf("idle tick:                 median %8.3f us, min %8.3f us, %ld heap allocations in 5000 ticks\n", idle.first,
                    idle.second, allocations);
#else
        (void)allocations;
        // Under a sanitizer the replacement allocator is not compiled, so the count would be
        // meaningless and is not printed.
        std::printf("idle tick:                 median %8.3f us, min %8.3f us, heap allocations not counted under a sanitizer\n",
                    idle.first, idle.second);
#endif

        // A 500 ms settle before the CPU reading starts.
        runFor(std::chrono::milliseconds(500));
        double const cpu0 = cpuSeconds();
        auto const t0 = Clock::now();
        // Ten seconds of the run loop with the master timer ticking; 0.05 s of CPU over 10 s
        // prints 5 ms per second, 0.5 % of one core.
        runFor(std::chrono::seconds(10));
        double const cpu = cpuSeconds() - cpu0;
        double const seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        std::printf("idle window over %.1f s:    %.2f ms CPU per second, %.3f%% of one core\n", seconds, cpu * 1000.0 / seconds,
                    cpu * 100.0 / seconds);
        window.destroy();
        // A zero-length run processes what destroying the window queued before the window object
        // leaves the scope.
        runFor(std::chrono::milliseconds(0));
    }
    // Shut down in the reverse order of starting: widget library, application, UI library.
    ZWL::Lib::deInit();
    module.destroyApplication();
    UIA::Lib::deInit();
    // The working directory is restored first, so the folder removed is no longer the current one.
    bfs::current_path(previous);
    bfs::remove_all(skin);
    return 0;
}
