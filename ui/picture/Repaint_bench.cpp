// The paths that repaint the updater's window (a client area of 627 x 335): blending a whole
// picture, nine-slicing a skin frame, nearest-neighbour scaling and drawing a line of text.
// Prints megapixels (Mpx) or glyphs per second. Run on the release build.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "gp/stream/MemoryStream.h"
#include "ui/font/Font.h"
#include "ui/picture/PictureCombiner.h"

namespace {

using namespace ZV::UIA;

// Window size shared by every benchmark.
constexpr int kWidth = 627, kHeight = 335;

// Deterministic pixel pattern that depends on seed, x and y, so that the pictures of one benchmark
// differ from each other.
void fill(Picture& p, int w, int h, uint32_t seed) {
  p.setSize(w, h, true);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.getRow(y)[x] = (seed * 2654435761u) ^ (uint32_t(x) * 40503u) ^ (uint32_t(y) << 12);
}

// kIsRate divides the total, iterations times perIteration, by the elapsed time, so the counter
// reads per second.
void rate(benchmark::State& state, double perIteration, const char* name) {
  state.counters[name] = benchmark::Counter(double(state.iterations()) * perIteration, benchmark::Counter::kIsRate);
}

void BM_Blend(benchmark::State& state) {
  Picture dst, src;
  fill(dst, kWidth, kHeight, 1);
  fill(src, kWidth, kHeight, 2);
  for (auto _ : state) {
    dst.putPicture<PictureCombinerFunctors::BlendUsingAlpha>(0, 0, src, 0, nullptr);
    // Keeps the compiler from dropping the writes to dst as unused.
    benchmark::ClobberMemory();
  }
  rate(state, kWidth * kHeight / 1e6, "Mpx");
}
BENCHMARK(BM_Blend);

void BM_CopyWithAlpha(benchmark::State& state) {
  Picture dst, src;
  fill(dst, kWidth, kHeight, 3);
  fill(src, kWidth, kHeight, 4);
  src.setAlphaChannel(true);
  for (auto _ : state) {
    dst.putPicture<PictureCombinerFunctors::CopySource>(0, 0, src, 0, nullptr);
    benchmark::ClobberMemory();
  }
  rate(state, kWidth * kHeight / 1e6, "Mpx");
}
BENCHMARK(BM_CopyWithAlpha);

void BM_NineSlice(benchmark::State& state) {
  Picture dst, frame;
  fill(dst, kWidth, kHeight, 5);
  fill(frame, 30, 30, 6);
  frame.setAlphaChannel(true);
  frame.setVertResizable(true);
  frame.setHorzResizable(true);
  frame.setFixedTop(10);
  frame.setFixedBottom(10);
  frame.setFixedLeft(10);
  frame.setFixedRight(10);
  // Flags are computed once before timing, so only the stretch is measured.
  frame.initEmptyAreaFlags();
  for (auto _ : state) {
    // Stretches the 30 x 30 frame over the whole window with its 10-pixel borders kept fixed.
    dst.putStretched<PictureCombinerFunctors::BlendUsingAlpha>({0, 0, kWidth, kHeight}, frame, 0, nullptr);
    benchmark::ClobberMemory();
  }
  rate(state, kWidth * kHeight / 1e6, "Mpx");
}
BENCHMARK(BM_NineSlice);

void BM_ScaleNearest(benchmark::State& state) {
  Picture src;
  fill(src, kWidth, kHeight, 7);
  // Each iteration allocates and frees a 1254 x 670 copy, so allocation counts in the time.
  for (auto _ : state) benchmark::DoNotOptimize(src.cloneAndScale(2.0f, Picture::eNearestNeighbour));
  // Scaling by 2 in each direction gives four times the pixels, about 0.84 Mpx per iteration.
  rate(state, 4.0 * kWidth * kHeight / 1e6, "Mpx");  // destination pixels
}
BENCHMARK(BM_ScaleNearest);

void BM_ScaleSmooth(benchmark::State& state) {
  Picture src;
  fill(src, kWidth, kHeight, 8);
  for (auto _ : state) benchmark::DoNotOptimize(src.cloneAndScale(2.0f, Picture::eSmooth));
  rate(state, 4.0 * kWidth * kHeight / 1e6, "Mpx");
}
BENCHMARK(BM_ScaleSmooth);

void BM_TextLine(benchmark::State& state) {
  const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  // An absent or unreadable font skips only this benchmark and leaves the others running.
  if (bytes.empty()) {
    state.SkipWithError("DejaVuSans.ttf (fonts-dejavu-core) is missing");
    return;
  }
  ZV::GP::MemoryStream stream;
  stream.getMemoryStorage().init(ZV::GP::IStorage::eAccessRead, bytes.data(), bytes.size());
  Font font(stream, {"DejaVuSans.ttf", 0, 14, Font::eHinting, getSystemFontEngine().handle()});
  Picture dst;
  fill(dst, kWidth, kHeight, 9);
  const std::string line = "An update is available: firmware 0.3.7 for your Vireo Pilota Q7.";
  for (auto _ : state) {
    font.renderTextMultiline(dst, {0, 0, kWidth, 40}, line, 0xFF202020, Font::eLeft, 0);
    benchmark::ClobberMemory();
  }
  // Counts the line's bytes, one per character for this ASCII text.
  rate(state, double(line.size()), "glyphs");
}
BENCHMARK(BM_TextLine);

} // namespace

// Supplies main, which runs every registered benchmark.
BENCHMARK_MAIN();
