// Stepping through films as phones make them, 1920 x 1080: MP4 with H.264
// and three B-frames, MOV with HEVC (open groups of pictures), a key frame
// every 30 pictures; opened as "Abrir Video" opens them. Against FFmpeg's
// bare decode of the same film (bare_decoder.h): a forward step against
// decoding one picture, a step back within the last 30 pictures against an
// uncached step back (a seek and the decode of up to a group of pictures).
// The forward step also at 4K (H.264 in MP4, HEVC in MOV).
#include <benchmark/benchmark.h>

#include <string>

#include "bare_decoder.h"
#include "film_steps.h"
#include "image/avi_source.h"
#include "image/display_rotation.h"
#include "support/message_recorder.h"

namespace {

constexpr int kFrames = 150;

const std::string& Film(int kind) {
    static const std::string h264 =
        MakeFilm("phone_h264.mp4", 30, kFrames,
                 "-c:v libx264 -preset veryfast -g 30 -bf 3 -x264-params b-adapt=0 -pix_fmt yuv420p");
    static const std::string hevc =
        MakeFilm("phone_hevc.mov", 30, kFrames,
                 "-c:v libx265 -preset ultrafast -x265-params "
                 "log-level=error:keyint=30:min-keyint=30:bframes=3:b-adapt=0 -tag:v hvc1 "
                 "-pix_fmt yuv420p");
    if (kind < 2)
        return kind == 0 ? h264 : hevc;
    static const std::string uhdH264 = MakeFilm(
        "uhd_h264.mp4", 30, kFrames, "-c:v libx264 -preset veryfast -g 30 -pix_fmt yuv420p",
        "3840x2160");
    static const std::string uhdHevc =
        MakeFilm("uhd_hevc.mov", 30, kFrames,
                 "-c:v libx265 -preset ultrafast -x265-params log-level=error:keyint=30 "
                 "-tag:v hvc1 -pix_fmt yuv420p",
                 "3840x2160");
    return kind == 2 ? uhdH264 : uhdHevc;
}

const char* FilmName(int kind) {
    static const char* const names[] = {"mp4_h264_bf3", "mov_hevc", "4k_mp4_h264", "4k_mov_hevc"};
    return names[kind];
}

// Opens the film of the benchmark's argument as "Abrir Video" opens it.
bool OpenFilm(benchmark::State& state, FilmSource& film) {
    const int kind = static_cast<int>(state.range(0));
    state.SetLabel(FilmName(kind));
    RecordingSink sink;
    if (!AviOpenVideo(film, Film(kind), sink)) {
        state.SkipWithError("cannot open");
        return false;
    }
    return true;
}

void BM_BareDecodeOnePicture(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    BareDecoder bare(Film(kind));
    state.SetLabel(FilmName(kind));
    for (int n = 0; n < 20; ++n)
        bare.Next();
    for (auto _ : state) {
        if (!bare.Next()) {
            state.PauseTiming();
            bare.Seek(INT64_MIN);
            for (int n = 0; n < 20; ++n)
                bare.Next();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_BareDecodeOnePicture)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_ForwardStep(benchmark::State& state) {
    FilmSource film;
    if (OpenFilm(state, film))
        StepForward(state, film, kFrames);
}
BENCHMARK(BM_ForwardStep)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_StepBackWithinThirty(benchmark::State& state) {
    FilmSource film;
    if (OpenFilm(state, film))
        StepBackWithinThirty(state, film, 80);
}
BENCHMARK(BM_StepBackWithinThirty)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A step back to a picture no longer held: from the key frame a jump landed
// on to the last picture of the group before it (a seek to the key frame
// before and the decode of a whole group).
void BM_UncachedStepBack(benchmark::State& state) {
    FilmSource film;
    if (!OpenFilm(state, film))
        return;
    CountingCanvas canvas;
    int i = 0;
    for (auto _ : state) {
        const int target = 29 + 30 * (i++ % 4);  // 29, 59, 89, 119
        state.PauseTiming();
        AviPaint(film, canvas, kClient, 149);         // far away: nothing near cached
        AviPaint(film, canvas, kClient, target + 1);  // a key frame
        state.ResumeTiming();
        AviPaint(film, canvas, kClient, target);
    }
}
BENCHMARK(BM_UncachedStepBack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The quarter turn of a phone film held upright, on a converted 1920 x 1080
// picture (done once per picture shown, after its conversion).
void BM_TurnPicture(benchmark::State& state) {
    const auto turn = static_cast<DisplayTurn>(state.range(0));
    PictureBlock src;
    PictureBlock dst;
    if (!src.Allocate(1920, 1080) ||
        !dst.Allocate(TurnSwapsSides(turn) ? 1080 : 1920, TurnSwapsSides(turn) ? 1920 : 1080)) {
        state.SkipWithError("no memory");
        return;
    }
    for (auto _ : state) {
        TurnBgrPicture(src.Bits(), src.Stride(), 1920, 1080, turn, dst.Bits(), dst.Stride());
        benchmark::DoNotOptimize(dst.Bits());
    }
}
BENCHMARK(BM_TurnPicture)
    ->Arg(static_cast<int>(DisplayTurn::Clockwise))
    ->Arg(static_cast<int>(DisplayTurn::HalfTurn))
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
