// What the film benchmarks share: their films (1920 x 1080 unless asked), made once a run
// by the ffmpeg tool, a canvas that only counts, and the ways of stepping
// through a film with the film module as the view does.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "bench_files.h"
#include "image/avi_source.h"
#include "support/canvases.h"

inline const Rect kClient{0, 0, 1920, 1080};

// The film `name` in the bench folder: `frames` pictures of FFmpeg's test
// pattern of `size` at `rate` per second, encoded with `encoding` (the ffmpeg
// tool's options). Stops the program when it cannot be made.
inline std::string MakeFilm(const std::string& name, int rate, int frames,
                            const std::string& encoding, const std::string& size = "1920x1080") {
    const std::string path = BenchFolder() + "/" + name;
    const std::string command =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=" + size + ":rate=" +
        std::to_string(rate) + " -frames:v " + std::to_string(frames) + " " + encoding + " " +
        path;
    if (std::system(command.c_str()) != 0)
        std::abort();
    return path;
}

// Counts the frames drawn and keeps their bits alive for the optimizer.
class CountingCanvas : public NullCanvas {
public:
    void DrawPicture(int, int, int, int, const std::uint8_t* bits, int) override {
        benchmark::DoNotOptimize(bits);
        ++drawn;
    }
    int drawn = 0;
};

// Steady forward steps through the open film of `frames` pictures, from the
// start again at its end: the decoder's picture pool and the cache are
// filled first.
inline void StepForward(benchmark::State& state, FilmSource& film, int frames) {
    CountingCanvas canvas;
    int frame = 0;
    for (; frame < 40; ++frame)
        AviPaint(film, canvas, kClient, frame);
    for (auto _ : state) {
        if (frame + 1 >= frames) {
            state.PauseTiming();
            frame = 0;
            AviPaint(film, canvas, kClient, frame);
            state.ResumeTiming();
        }
        AviPaint(film, canvas, kClient, ++frame);
    }
    if (canvas.drawn == 0)
        state.SkipWithError("nothing drawn");
}

// Steps back through the 30 pictures up to `last` of the open film, over
// and over, once every picture up to `last` was shown.
inline void StepBackWithinThirty(benchmark::State& state, FilmSource& film, int last) {
    CountingCanvas canvas;
    for (int n = 0; n <= last; ++n)
        AviPaint(film, canvas, kClient, n);
    int back = 0;
    for (auto _ : state) {
        AviPaint(film, canvas, kClient, last - back);  // last, last - 1, ..., last - 29, last, ...
        back = (back + 1) % 30;
    }
    if (canvas.drawn == 0)
        state.SkipWithError("nothing drawn");
}
