// The two hot paths of painting: region union and intersection of typical invalid regions (a
// 627 x 335 window with a few dozen dirty widget rectangles), and symbol lookup (interning names
// that exist already, as style and attribute lookups do). Prints operations per second
// (items_per_second). Run a release build: build/release/bin/PaintingHotPaths_bench

#include "commons/symbol/Symbol.h"
#include "gp/region/Region.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

using ZV::GP::Rect;
using ZV::GP::Region;

namespace {

constexpr int kWindowWidth = 627;
constexpr int kWindowHeight = 335;

// Dirty widget rectangles: labels, buttons and small animated parts spread over the window.
std::vector<Rect> dirtyRects(unsigned seed, int count)
{
    std::mt19937 random(seed);
    const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::vector<Rect> rects;
    for (int i = 0; i < count; ++i) {
        const int width = between(12, 180);
        const int height = between(8, 40);
        const int left = between(0, kWindowWidth - width);
        const int top = between(0, kWindowHeight - height);
        rects.push_back({left, top, left + width, top + height});
    }
    return rects;
}

void fill(Region& region, const std::vector<Rect>& rects)
{
    region.clear();
    for (const Rect& r : rects)
        region.addFast(r);
}

void BM_RegionCollectInvalid(benchmark::State& state)
{
    const std::vector<Rect> rects = dirtyRects(1, static_cast<int>(state.range(0)));
    Region region;
    for (auto _ : state) {
        fill(region, rects);
        benchmark::DoNotOptimize(region.getExtents());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RegionUnion(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Region a;
    Region b;
    fill(a, dirtyRects(2, count / 2));
    fill(b, dirtyRects(3, count - count / 2));
    Region result;
    for (auto _ : state) {
        Region::add(result, a, b);
        benchmark::DoNotOptimize(result.getExtents());
    }
    state.counters["result_items"] = result.getItemCount();
    state.SetItemsProcessed(state.iterations());
}

void BM_RegionIntersection(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Region invalid;
    fill(invalid, dirtyRects(4, count));
    // The clip: the visible parts of a wizard page (title, side panel, content, button bar).
    Region clip;
    for (const Rect& r : {Rect{0, 0, 627, 40}, Rect{0, 40, 150, 300}, Rect{160, 48, 617, 292}, Rect{0, 300, 627, 335}}) {
        Region part;
        part.addFast(r);
        Region::add(clip, clip, part);
    }
    Region result;
    for (auto _ : state) {
        Region::intersect(result, invalid, clip);
        benchmark::DoNotOptimize(result.getExtents());
    }
    state.counters["result_items"] = result.getItemCount();
    state.SetItemsProcessed(state.iterations());
}

void BM_SymbolLookup(benchmark::State& state)
{
    // Names like the style properties and widget attributes; all interned before the loop.
    std::vector<std::string> names;
    for (const char* base : {"background-color", "foreground-color", "border-width", "font", "padding",
                             "margin-left", "margin-right", "text-align", "state", "FirmwareUpdaterMainWidget"})
        for (int i = 0; i < 20; ++i)
            names.push_back(std::string(base) + "-" + std::to_string(i));
    for (const std::string& name : names)
        zv::symbol{name};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zv::symbol(names[i]).data());
        i = i + 1 == names.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_RegionCollectInvalid)->Arg(12)->Arg(36)->Arg(72);
BENCHMARK(BM_RegionUnion)->Arg(12)->Arg(36)->Arg(72);
BENCHMARK(BM_RegionIntersection)->Arg(12)->Arg(36)->Arg(72);
BENCHMARK(BM_SymbolLookup);

} // namespace

int main(int argc, char** argv)
{
    Region::init();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Region::deInit();
    return 0;
}
