// The screenshot's PNG encoding: time and size for a full-HD picture of
// flat window colours (the usual case) and of noise (the worst case, which
// shows how close a full screen comes to the 5 MiB upload limit).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "shell/Png.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

std::vector<std::uint8_t> Picture(bool noise) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(kWidth) * kHeight * 4);
  std::mt19937 gen(7);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kWidth + x) * 4];
      if (noise) {
        p[0] = static_cast<std::uint8_t>(gen());
        p[1] = static_cast<std::uint8_t>(gen());
        p[2] = static_cast<std::uint8_t>(gen());
      } else {
        // Panels, a title bar and lines of "text": what a desktop of windows looks like.
        const bool title = y % 300 < 24, text = (y % 18 < 2) && (x % 9 < 6);
        p[0] = title ? 0xD7 : text ? 0x30 : 0xF0;
        p[1] = title ? 0x78 : text ? 0x30 : 0xF0;
        p[2] = title ? 0x00 : text ? 0x30 : 0xF0;
      }
    }
  return px;
}

void EncodeScreen(benchmark::State& state) {
  const auto px = Picture(state.range(0) != 0);
  std::size_t size = 0;
  for (auto _ : state) {
    const hw::Bytes png = hw::EncodePng(kWidth, kHeight, px.data(), px.size());
    size = png.size();
    benchmark::DoNotOptimize(size);
  }
  state.counters["png_bytes"] = static_cast<double>(size);
}
BENCHMARK(EncodeScreen)->Arg(0)->Arg(1)->ArgName("noise")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
