// The canvas's paths over a window-sized picture (627 x 335 logical units) at scales 1 and 2:
// a full fill, the pane's clearing store, an anti-aliased stroke, a nine-sliced picture and a
// line of text in Liberation Sans. Run by hand: ./Canvas_bench
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "ui/font/Font.h"
#include "gp/stream/MemoryStream.h"
#include "ui/font/FontEngine.h"
#include "ui/picture/Picture.h"
#include "zwl/draw/BackgroundDrawingCanvas.h"

namespace ZV::ZWL {
namespace {

constexpr ZV::GP::Point kWindow{627, 335};

std::unique_ptr<BackgroundDrawingCanvas> canvasAt(benchmark::State const& state) {
  auto canvas = std::make_unique<BackgroundDrawingCanvas>();
  canvas->setBackingScaleFactor(float(state.range(0)) / 2.0f);
  canvas->onSize(kWindow);
  return canvas;
}

void BM_FillWindow(benchmark::State& state) {
  auto canvas = canvasAt(state);
  for (auto _ : state) canvas->fillRect({0, 0, kWindow.x, kWindow.y}, 0xFFC0C0C0);
  state.SetItemsProcessed(state.iterations());
}

void BM_ClearStoreWindow(benchmark::State& state) {
  auto canvas = canvasAt(state);
  for (auto _ : state) canvas->setAreaColor({0, 0, kWindow.x, kWindow.y}, 0);
  state.SetItemsProcessed(state.iterations());
}

void BM_StrokeAcross(benchmark::State& state) {
  auto canvas = canvasAt(state);
  for (auto _ : state) canvas->drawLine({0, 0}, {kWindow.x, kWindow.y}, 0x80FF0000, false);
  state.SetItemsProcessed(state.iterations());
}

void BM_NineSliceButton(benchmark::State& state) {
  auto canvas = canvasAt(state);
  UIA::Picture frame;
  frame.setSize(24, 24, true);
  frame.clear(0xFF3060A0);
  frame.setVertResizable(true);
  frame.setHorzResizable(true);
  frame.setFixedTop(6);
  frame.setFixedBottom(6);
  frame.setFixedLeft(6);
  frame.setFixedRight(6);
  frame.initEmptyAreaFlags();
  for (auto _ : state) canvas->drawPictureStretched({20, 280, 180, 320}, frame, 0, nullptr, eCombineCopySource);
  state.SetItemsProcessed(state.iterations());
}

void BM_TextLine(benchmark::State& state) {
  // The skin's font family, installed with the program's packages.
  std::ifstream in("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.empty()) {
    state.SkipWithError("Liberation Sans is not installed");
    return;
  }
  GP::MemoryStream stream;
  stream.getMemoryStorage().init(GP::IStorage::eAccessRead, bytes.data(), bytes.size());
  auto font = std::make_unique<UIA::Font>(stream, UIA::Font::CreateData{"bench", 0, 14, 0, UIA::getSystemFontEngine().handle()});
  auto canvas = canvasAt(state);
  for (auto _ : state)
    canvas->drawText("Firmware version 1.2.3 on the device", {10, 10, 600, 40}, *font, 0xFF000000, eAlignLeft,
                     eTextHorizontal);
  state.SetItemsProcessed(state.iterations());
}

// The argument is twice the backing scale factor.
BENCHMARK(BM_FillWindow)->Arg(2)->Arg(4);
BENCHMARK(BM_ClearStoreWindow)->Arg(2)->Arg(4);
BENCHMARK(BM_StrokeAcross)->Arg(2)->Arg(3)->Arg(4);
BENCHMARK(BM_NineSliceButton)->Arg(2)->Arg(4);
BENCHMARK(BM_TextLine)->Arg(2)->Arg(4);

} // namespace
} // namespace ZV::ZWL

BENCHMARK_MAIN();
