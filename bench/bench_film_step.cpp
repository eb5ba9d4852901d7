// Stepping through a 1920 x 1080 MPEG-4 AVI (key frame every 12 pictures)
// with the film module, against FFmpeg's bare decode of the same film
// (bare_decoder.h):
// a forward step against decoding one picture, a step back within the last
// 30 pictures (absolute), a jump of 200 pictures against one seek plus the
// decode of one key-frame interval. And a step back within the last 30 of an
// MJPEG AVI (every picture a key frame) against the decode of one picture.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bare_decoder.h"
#include "film_steps.h"
#include "image/avi_source.h"
#include "support/message_recorder.h"

namespace {

constexpr int kFrames = 300;
constexpr int kKeyInterval = 12;

const std::string& FilmFile() {
    static const std::string path =
        MakeFilm("film.avi", 25, kFrames,
                 "-c:v mpeg4 -g " + std::to_string(kKeyInterval) + " -bf 0 -q:v 3");
    return path;
}

const std::string& MjpegFile() {
    static const std::string path = MakeFilm("film_mjpeg.avi", 25, kFrames, "-c:v mjpeg -q:v 3");
    return path;
}

void BareDecodeOnePicture(benchmark::State& state, const std::string& path) {
    BareDecoder bare(path);
    for (auto _ : state) {
        if (!bare.Next()) {
            state.PauseTiming();
            bare.Seek(INT64_MIN);
            state.ResumeTiming();
            bare.Next();
        }
    }
}
void BM_BareDecodeOnePicture(benchmark::State& state) {
    BareDecodeOnePicture(state, FilmFile());
}
BENCHMARK(BM_BareDecodeOnePicture)->Unit(benchmark::kMillisecond);

void BM_ForwardStep(benchmark::State& state) {
    RecordingSink sink;
    FilmSource film;
    AviOpen(film, FilmFile(), sink);
    StepForward(state, film, kFrames);
    AviClose(film);
}
BENCHMARK(BM_ForwardStep)->Unit(benchmark::kMillisecond);

// A single forward step right after the film was opened and its first
// picture shown: the key press to the finished paint, when nothing has had
// time to be read ahead in the background yet.
void BM_FirstStepAfterOpen(benchmark::State& state) {
    RecordingSink sink;
    CountingCanvas canvas;
    for (auto _ : state) {
        state.PauseTiming();
        FilmSource film;
        AviOpen(film, FilmFile(), sink);
        AviPaint(film, canvas, kClient, 0);
        state.ResumeTiming();
        AviPaint(film, canvas, kClient, 1);
        state.PauseTiming();
        AviClose(film);
        state.ResumeTiming();
    }
    if (canvas.drawn == 0)
        state.SkipWithError("nothing drawn");
}
BENCHMARK(BM_FirstStepAfterOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

void StepBackThroughFilm(benchmark::State& state, const std::string& path) {
    RecordingSink sink;
    FilmSource film;
    AviOpen(film, path, sink);
    StepBackWithinThirty(state, film, 60);
    AviClose(film);
}
void BM_StepBackWithinThirty(benchmark::State& state) {
    StepBackThroughFilm(state, FilmFile());
}
BENCHMARK(BM_StepBackWithinThirty)->Unit(benchmark::kMicrosecond);

void BM_BareDecodeOneMjpegPicture(benchmark::State& state) {
    BareDecodeOnePicture(state, MjpegFile());
}
BENCHMARK(BM_BareDecodeOneMjpegPicture)->Unit(benchmark::kMillisecond);

void BM_MjpegStepBackWithinThirty(benchmark::State& state) {
    StepBackThroughFilm(state, MjpegFile());
}
BENCHMARK(BM_MjpegStepBackWithinThirty)->Unit(benchmark::kMicrosecond);

void BM_BareSeekAndKeyInterval(benchmark::State& state) {
    BareDecoder bare(FilmFile());
    int i = 0;
    for (auto _ : state) {
        const int offset = (i * 13) % 40;
        const int target = i++ % 2 == 0 ? 200 + offset : 60 + offset;
        bare.Seek(target / kKeyInterval * kKeyInterval);
        for (int n = 0; n < kKeyInterval; ++n)
            bare.Next();
    }
}
BENCHMARK(BM_BareSeekAndKeyInterval)->Unit(benchmark::kMillisecond);

void BM_JumpOf200(benchmark::State& state) {
    RecordingSink sink;
    FilmSource film;
    CountingCanvas canvas;
    AviOpen(film, FilmFile(), sink);
    for (int n = 0; n < 40; ++n)
        AviPaint(film, canvas, kClient, n);  // warm decoder and cache
    int i = 0;
    for (auto _ : state) {
        // Alternately forward from 0..39 to 200..239 and back from 260..299
        // to 60..99: no target is ever among the pictures decoded before.
        const int offset = (i * 13) % 40;
        const bool forward = i++ % 2 == 0;
        const int from = forward ? offset : 260 + offset;
        state.PauseTiming();
        AviPaint(film, canvas, kClient, from);
        film.WaitForReadAhead();  // what it started is done before the clock runs
        state.ResumeTiming();
        AviPaint(film, canvas, kClient, forward ? from + 200 : from - 200);
    }
    AviClose(film);
}
BENCHMARK(BM_JumpOf200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
