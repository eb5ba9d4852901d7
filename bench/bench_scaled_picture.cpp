// The picture scaled anew, as every step at a zoom other than 1:1
// makes it: a 1920 x 1080 picture fitted into the replay runner's 1024 x 768
// client (scale 0.533), into 1280 x 720 (2/3), a quarter, and 2x (nearest
// neighbour); on the helpers a scaler keeps, and on one thread.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "image/picture_scaler.h"
#include "support/noise.h"

namespace {

void Build(benchmark::State& state, int bands) {
    const int w = 1920, h = 1080, stride = w * 3;
    const std::vector<std::uint8_t> rows = NoiseBytes(static_cast<std::size_t>(stride) * h, 1);
    const PictureRows picture{rows.data(), w, h, stride, 1};
    const double scale = static_cast<double>(state.range(0)) / 1920.0;
    const PicturePlacement at{
        scale, 0, 0,
        Rect{0, 0, static_cast<int>(state.range(0)), static_cast<int>(state.range(1))}};
    PictureScaler scaler(bands);
    ScaledPart part;
    for (auto _ : state) {
        scaler.Scale(picture, at, part);
        benchmark::DoNotOptimize(part.rows.data());
    }
}
void BM_Build(benchmark::State& state) {
    Build(state, PictureScaler::kMostBands);
}
// The work itself, on the calling thread alone (as on each thread of a
// film's conversion, which scales the bands it converts).
void BM_BuildOnOneThread(benchmark::State& state) {
    Build(state, 1);
}
BENCHMARK(BM_BuildOnOneThread)
    ->Args({1024, 768})
    ->Args({1280, 720})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_Build)
    ->Args({1024, 768})
    ->Args({1280, 720})
    ->Args({480, 270})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
