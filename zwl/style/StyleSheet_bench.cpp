// Costs of the style-sheet road: reading a sheet's bytes, parsing it (300 rules with imports and
// constants) and taking it over, property lookups for a tree of 60 widgets with an empty and a
// filled cache, the memory a parsed sheet holds, the updater's cold start (its sheet parsed,
// then every widget's first lookups), and hostile sheets at the size limit with the CPU time and
// peak heap of their load (`--benchmark_filter=Hostile` runs those alone).
// Run from anywhere inside the source tree or its build folders, in a release build.

#include "gp/stream/FileStream.h"
#include "zwl/Core/Lib.h"
#include "zwl/resource/ManagerContainer.h"
#include "zwl/style/StyleParser2.h"
#include "zwl/style/StyleSheet.h"
#include "zwl/style/HostileSheetShapes.h"
#include "zwl/style/StyleSheetErrorsLogSource.h"
#include "zwl/widget/Widget.h"

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>
#include <fmt/format.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ctime>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

// The heap of C++ allocations, counted by replacing the global operator new and delete: the
// bytes in use (as malloc sized the blocks) and the highest count since the last reset.
namespace heap {

std::atomic<std::size_t> g_current{0};
std::atomic<std::size_t> g_peak{0};
// When not 0, the process ends with sc_capExit as soon as the heap grows beyond this.
std::size_t g_cap = 0;
constexpr int sc_capExit = 77;

std::size_t current()
{
    return g_current.load();
}
std::size_t peak()
{
    return g_peak.load();
}
void resetPeak()
{
    g_peak.store(g_current.load());
}

void* allocate(std::size_t size) noexcept
{
    void* block = std::malloc(size ? size : 1);
    if (block) {
        std::size_t const now = g_current += ::malloc_usable_size(block);
        if (g_cap && now > g_cap)
            ::_exit(sc_capExit);
        std::size_t highest = g_peak.load();
        while (now > highest && !g_peak.compare_exchange_weak(highest, now)) {
        }
    }
    return block;
}

void release(void* block) noexcept
{
    if (block) {
        g_current -= ::malloc_usable_size(block);
        std::free(block);
    }
}

void* allocateOrThrow(std::size_t size)
{
    if (void* block = allocate(size))
        return block;
    throw std::bad_alloc();
}

} // namespace heap

// A sanitizer's allocator stays in place: under one, the heap is not counted.
#if !defined(ZV_SANITIZER_ALLOCATOR)
void* operator new(std::size_t size)
{
    return heap::allocateOrThrow(size);
}
void* operator new[](std::size_t size)
{
    return heap::allocateOrThrow(size);
}
void* operator new(std::size_t size, std::nothrow_t const&) noexcept
{
    return heap::allocate(size);
}
void* operator new[](std::size_t size, std::nothrow_t const&) noexcept
{
    return heap::allocate(size);
}
void operator delete(void* block) noexcept
{
    heap::release(block);
}
void operator delete[](void* block) noexcept
{
    heap::release(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    heap::release(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    heap::release(block);
}
void operator delete(void* block, std::nothrow_t const&) noexcept
{
    heap::release(block);
}
void operator delete[](void* block, std::nothrow_t const&) noexcept
{
    heap::release(block);
}
#endif

namespace {

namespace fs = boost::filesystem;
using namespace ZV::ZWL;

class BenchWidget : public Widget {
public:
    explicit BenchWidget(std::string const& className) : m_class(className) {}
    zv::symbol getClass() const override { return m_class; }

private:
    zv::symbol m_class;
};

// The names a widget and its drawing cache read when its style is applied.
std::vector<zv::symbol> const& lookedUpNames()
{
    static std::vector<zv::symbol> const names = [] {
        std::vector<zv::symbol> list;
        for (char const* name :
             {"margin", "margin-left", "margin-right", "margin-top", "margin-bottom", "outer-margin", "outer-margin-left",
              "outer-margin-right", "outer-margin-top", "outer-margin-bottom", "min-width", "max-width", "min-height",
              "max-height", "width", "height", "draw_foreground", "picture", "picture-includes-margin", "x", "y",
              "z-index", "background-color", "foreground-color", "selection-background-color",
              "selection-foreground-color", "dye-color", "background-border-color", "foreground-border-color", "font",
              "horizontal-alignment", "vertical-alignment", "animation-index", "dye-mask-picture",
              "dye-mask-animation-index", "picture-displacement", "text-displacement", "spacing"})
            list.emplace_back(std::string(name));
        return list;
    }();
    return names;
}

// The updater's window as a tree of 60 widgets: title, firmware card with revision rows, info
// panel with the progress wheel, button row, about overlay.
struct WidgetTree {
    std::vector<std::shared_ptr<BenchWidget>> widgets;

    WidgetTree()
    {
        auto add = [this](char const* cls, std::string const& id, int parent) {
            auto w = std::make_shared<BenchWidget>(cls);
            if (parent >= 0)
                widgets[parent]->insertChildWidget(w, id);
            widgets.push_back(w);
            return int(widgets.size() - 1);
        };
        int const main = add("Bar", "FirmwareUpdaterMainWidget", -1);
        int const title = add("Bar", "FirmwareUpdaterTitlePanel", main);
        add("Label", "FirmwareUpdaterTitlePanelHeadline", title);
        add("Button", "FirmwareUpdaterTitlePanelAbout", title);
        int const body = add("Bar", "FirmwareUpdaterBodyPanel", main);
        int const firmware = add("Bar", "FirmwareUpdaterFirmwarePanel", body);
        int const card = add("Bar", "FirmwareUpdaterFirmwarePanelBody", firmware);
        int const revisions = add("Bar", "FirmwareUpdaterFirmwarePanelRevisions", card);
        for (int row = 0; row < 8; ++row) {
            int const line = add("Bar", "Row" + std::to_string(row), revisions);
            add("Label", "Label", line);
            int const value = add("Label", "Value", line);
            widgets[value]->setStyle("FirmwareUpdaterInstalledFirmwareRevisionValue");
            widgets[value]->setAttribute(zv::symbol(std::string("state")), "neutral");
        }
        int const image = add("Bar", "FirmwareUpdaterFirmwarePanelDeviceImage", card);
        add("Label", "FirmwareUpdaterFirmwarePanelDeviceImageOverlay", image);
        int const info = add("Bar", "FirmwareUpdaterInfoPanel", body);
        add("Label", "FirmwareUpdaterInfoPanelIcon", info);
        add("Bar", "FirmwareUpdaterSpinningProgressWheel", info);
        int const labels = add("Bar", "FirmwareUpdaterInfoPanelLabelBar", info);
        add("MultilineLabel", "FirmwareUpdaterInfoPanelLabel", labels);
        int const buttons = add("Bar", "FirmwareUpdaterButtonPanel", body);
        for (int b = 0; b < 3; ++b)
            add("Button", "Button" + std::to_string(b), buttons);
        int const overlay = add("Bar", "FirmwareUpdaterOverlayPanel", main);
        add("Label", "FirmwareUpdaterAboutTitle", overlay);
        int const infos = add("Bar", "FirmwareUpdaterAboutInfos", overlay);
        for (char const* id : {"FirmwareUpdaterAboutVersion", "FirmwareUpdaterAboutCopyright",
                               "FirmwareUpdaterAboutFirmwareRevision"})
            add("Label", id, infos);
        while (widgets.size() < 60)
            add("Label", "FirmwareUpdaterAboutContributorsLine", infos);
    }
};

// A temporary skin in the working directory: main.css with constants and three imported parts,
// 300 rules in all.
struct BenchSkin {
    fs::path root;
    fs::path sheets;
    std::uintmax_t bytes = 0;

    BenchSkin()
    {
        root = fs::temp_directory_path() / fmt::format("zv_style_bench_{}", ::getpid());
        sheets = root / "skin" / "stylesheets";
        fs::create_directories(sheets);
        std::string main = "// benchmark sheet\n@define $ink #1E2630;\n@define $card #FFFFFF;\n@define $gap 4px;\n";
        for (int part = 0; part < 3; ++part)
            main += fmt::format("@import url('part{}.css');\n", part);
        write("main.css", main + rules(0, 75));
        for (int part = 0; part < 3; ++part)
            write(fmt::format("part{}.css", part), rules(75 + part * 75, 75));
        fs::current_path(root);
    }
    ~BenchSkin()
    {
        boost::system::error_code ignored;
        fs::remove_all(root, ignored);
    }

    static std::string rules(int first, int count)
    {
        static char const* const classes[] = {"Bar", "Label", "Button", "MultilineLabel"};
        std::string text;
        for (int i = first; i < first + count; ++i) {
            char const* cls = classes[i % 4];
            switch (i % 5) {
            case 0:
                text += fmt::format("{}#Id{} {{\n    background-color: $card;\n    margin: 4;\n    height: {};\n}}\n", cls,
                                    i, 20 + i % 30);
                break;
            case 1:
                text += fmt::format("Bar#Panel{} {}:down {{ foreground-color: rgb({}, 20, 30); spacing: $gap; }}\n", i,
                                    cls, i % 256);
                break;
            case 2:
                text += fmt::format("{}.style{}[state=s{}] {{ foreground-color: $ink; x: {}; y: 2px; }}\n", cls, i, i,
                                    i);
                break;
            case 3:
                text += fmt::format("/* rule {} */\n{}:over, {}#Alt{} {{ background-color: #{:06x}; z-index: 1; }}\n",
                                    i, cls, cls, i, i * 4099);
                break;
            default:
                text += fmt::format("Bar Bar::{}.s{} {{ min-width: {}; max-width: 400; vertical-alignment: center; "
                                    "font-size: {}; }}\n",
                                    cls, i, i % 50, 10 + i % 6);
                break;
            }
        }
        return text;
    }

    void write(std::string const& name, std::string const& text)
    {
        std::ofstream(sheets / name, std::ios::binary) << text;
        bytes += text.size();
    }
};

BenchSkin* g_skin = nullptr;
fs::path g_updaterSheet; // found before the benchmark moves into its skin

fs::path findUpdaterSheet()
{
    for (fs::path dir = fs::current_path(); !dir.empty(); dir = dir.parent_path()) {
        if (fs::exists(dir / "updater/skin/FirmwareUpdaterStyles.txt"))
            return dir / "updater/skin/FirmwareUpdaterStyles.txt";
        if (dir == dir.parent_path())
            break;
    }
    return fs::path();
}

void BM_ReadBytes(benchmark::State& state)
{
    for (auto _ : state) {
        for (char const* name : {"main.css", "part0.css", "part1.css", "part2.css"}) {
            ZV::GP::FileStream stream;
            stream.getFileStorage().open(g_skin->sheets / name, ZV::GP::IStorage::eAccessRead,
                                         ZV::GP::IStorage::eLockNone);
            std::string text(std::size_t(stream.getFileStorage().getSize()), '\0');
            stream.getStorage()->read(text.data(), text.size());
            benchmark::DoNotOptimize(text.data());
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * g_skin->bytes));
}
BENCHMARK(BM_ReadBytes)->Unit(benchmark::kMicrosecond);

// Reading the text into rules (imports through the skin, constants), without the take-over.
void BM_Parse300Rules(benchmark::State& state)
{
    StyleSheet owner(*ManagerContainer::get());
    for (auto _ : state) {
        StyleParser2 parser(&owner);
        parser.processFile(g_skin->sheets / "main.css");
        benchmark::DoNotOptimize(parser.getRules().data());
        if (parser.getRules().size() != 300 || !parser.getErrors().empty())
            state.SkipWithError("the benchmark sheet did not read as 300 rules without errors");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * g_skin->bytes));
}
BENCHMARK(BM_Parse300Rules)->Unit(benchmark::kMicrosecond);

// The whole load: resource lookup, parsing, precedence order, fonts made per rule.
void BM_Load300Rules(benchmark::State& state)
{
    StyleSheet sheet(*ManagerContainer::get());
    for (auto _ : state)
        sheet.load("main.css");
    state.SetBytesProcessed(std::int64_t(state.iterations() * g_skin->bytes));
}
BENCHMARK(BM_Load300Rules)->Unit(benchmark::kMicrosecond);

void lookups(benchmark::State& state, bool cold)
{
    StyleSheet sheet(*ManagerContainer::get());
    sheet.load("main.css");
    WidgetTree tree;
    for (auto _ : state) {
        if (cold)
            sheet.clearCache();
        for (auto const& widget : tree.widgets)
            for (zv::symbol const& name : lookedUpNames())
                benchmark::DoNotOptimize(sheet.findProperty(*widget, name));
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * tree.widgets.size() * lookedUpNames().size()));
}
void BM_LookupCold(benchmark::State& state)
{
    lookups(state, true);
}
void BM_LookupWarm(benchmark::State& state)
{
    lookups(state, false);
}
BENCHMARK(BM_LookupCold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupWarm)->Unit(benchmark::kMicrosecond);

// Heap the taken-over sheet holds (rules map, selectors, values), parser gone.
void BM_SheetMemory(benchmark::State& state)
{
    std::size_t held = 0;
    for (auto _ : state) {
        ::malloc_trim(0);
        std::size_t const before = ::mallinfo2().uordblks;
        auto sheet = std::make_unique<StyleSheet>(*ManagerContainer::get());
        sheet->load("main.css");
        held = ::mallinfo2().uordblks - before;
        benchmark::DoNotOptimize(sheet.get());
    }
    state.counters["heap_bytes"] = double(held);
    state.counters["sheet_bytes"] = double(g_skin->bytes);
}
BENCHMARK(BM_SheetMemory)->Iterations(1);

// The updater's start: its sheet read and taken over, then the first lookups of every widget.
// With `fresh` set, each round starts a new library (built-in sheet, empty font and picture
// caches) and the sheet's fonts are read from the skin as at a real start.
void updaterStart(benchmark::State& state, bool fresh)
{
    fs::path const& file = g_updaterSheet;
    if (file.empty()) {
        state.SkipWithError("updater/skin/FirmwareUpdaterStyles.txt not found above the working directory");
        return;
    }
    fs::copy_file(file, g_skin->sheets / "FirmwareUpdaterStyles.txt", fs::copy_options::overwrite_existing);
    fs::path const fonts = g_skin->root / "skin" / "fonts";
    fs::create_directories(fonts);
    for (char const* font : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf"}) {
        boost::system::error_code error;
        fs::copy_file(fs::path("/usr/share/fonts/truetype/liberation2") / font, fonts / font,
                      fs::copy_options::overwrite_existing, error);
    }
    WidgetTree tree;
    for (auto _ : state) {
        if (fresh) {
            Lib::deInit();
            Lib::init();
        }
        StyleSheet sheet(*ManagerContainer::get());
        sheet.load("FirmwareUpdaterStyles.txt");
        for (auto const& widget : tree.widgets)
            for (zv::symbol const& name : lookedUpNames())
                benchmark::DoNotOptimize(sheet.findProperty(*widget, name));
    }
}
void BM_UpdaterColdStart(benchmark::State& state)
{
    updaterStart(state, true);
}
void BM_UpdaterSheetAndLookups(benchmark::State& state)
{
    updaterStart(state, false);
}
BENCHMARK(BM_UpdaterColdStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdaterSheetAndLookups)->Unit(benchmark::kMillisecond);

// Hostile sheets of nearly the size limit, loaded from the skin as the program loads its sheet:
// the worst cost one load can have. Each is loaded in a child process that reports the CPU time
// of the load and the peak of the heap (counted C++ allocations) while the sheet is read and
// taken over. A load that goes beyond sc_cpuCapSeconds of CPU or sc_heapCapBytes of heap is
// stopped there and reported as beyond that cap (as is one that ends the child some other way).
constexpr int sc_cpuCapSeconds = 20;
constexpr std::size_t sc_heapCapBytes = std::size_t(2) << 30;

struct tHostileResult {
    double cpuSeconds = 0;
    std::size_t peakBytes = 0;
    std::size_t pairs = 0;    // taken over by the sheet
    std::size_t messages = 0; // passed to the log sinks
};

double processCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// In the child: loads the sheet, writes the result to the pipe and ends.
[[noreturn]] void loadInChild(int resultFd)
{
    rlimit const cpu{rlim_t(sc_cpuCapSeconds), rlim_t(sc_cpuCapSeconds + 1)};
    ::setrlimit(RLIMIT_CPU, &cpu);
    heap::g_cap = sc_heapCapBytes;
    tHostileResult result;
    StyleSheetErrorsLogSource::m_logSinks = {[&result](std::string const&) { ++result.messages; }};
    heap::resetPeak();
    std::size_t const before = heap::current();
    double const start = processCpuSeconds();
    {
        StyleSheet sheet(*ManagerContainer::get());
        sheet.load("hostile.css");
        result.cpuSeconds = processCpuSeconds() - start;
        for (auto const& [name, pairs] : sheet.getRules())
            result.pairs += pairs.size();
    }
    result.peakBytes = heap::peak() - before;
    ssize_t const written = ::write(resultFd, &result, sizeof result);
    ::_exit(written == ssize_t(sizeof result) ? 0 : 1);
}

void BM_HostileSheet(benchmark::State& state)
{
    bench::HostileShape const& shape = bench::s_hostileShapes[state.range(0)];
    std::size_t const size = StyleParser2::sc_maxSheetSize - 64;
    std::ofstream(g_skin->sheets / "hostile.css", std::ios::binary) << shape.make(size);
    if (shape.prepare)
        shape.prepare(g_skin->sheets, size);
    tHostileResult result;
    std::string stopped;
    for (auto _ : state) {
        int fds[2];
        if (::pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        std::fflush(nullptr);
        pid_t const child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            loadInChild(fds[1]);
        }
        ::close(fds[1]);
        ssize_t const got = ::read(fds[0], &result, sizeof result);
        ::close(fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
            stopped = fmt::format(" [stopped: over {} s CPU]", sc_cpuCapSeconds);
        else if (WIFEXITED(status) && WEXITSTATUS(status) == heap::sc_capExit)
            stopped = fmt::format(" [stopped: over {} MiB heap]", sc_heapCapBytes >> 20);
        else if (got != ssize_t(sizeof result) || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            stopped = fmt::format(" [the load ended the process: status {:#x}]", status);
    }
    state.SetLabel(std::string(shape.name) + stopped);
    if (stopped.empty()) {
        state.counters["cpu_s"] = result.cpuSeconds;
#if !defined(ZV_SANITIZER_ALLOCATOR)
        state.counters["peak_heap_MB"] = double(result.peakBytes) / 1e6;
#endif
        state.counters["pairs"] = double(result.pairs);
        state.counters["messages"] = double(result.messages);
    }
}
BENCHMARK(BM_HostileSheet)
    ->DenseRange(0, int(std::size(bench::s_hostileShapes)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    g_updaterSheet = findUpdaterSheet();
    BenchSkin skin;
    g_skin = &skin;
    Lib::setSearchSkinDirectory(true);
    Lib::init();
    benchmark::RunSpecifiedBenchmarks();
    Lib::deInit();
    benchmark::Shutdown();
    return 0;
}
