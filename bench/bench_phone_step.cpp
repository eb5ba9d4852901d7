// Stepping through films as phones make them, 1920 x 1080: MP4 with H.264
// and three B-frames, MOV with HEVC (open groups of pictures), a key frame
// every 30 pictures; opened as "Abrir Video" opens them. Against FFmpeg's
// bare decode of the same film (bare_decoder.h): a forward step against
// decoding one picture, a step back within the last 30 pictures against an
// uncached step back (a seek and the decode of up to a group of pictures).
// The forward step also at 4K (H.264 in MP4, HEVC in MOV).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iterator>
#include <string>

#include "bare_decoder.h"
#include "bench_files.h"
#include "image/avi_source.h"
#include "image/display_rotation.h"
#include "support/canvases.h"
#include "support/message_recorder.h"

namespace {

constexpr int kFrames = 150;

// The films stepped through: phone films at 1080p (kinds 0 and 1) and the
// same codecs at 4K (kinds 2 and 3), made once each.
struct FilmKind {
    const char* name;
    const char* file;
    const char* size;
    const char* codec;
};
constexpr FilmKind kKinds[] = {
    {"mp4_h264_bf3", "phone_h264.mp4", "1920x1080",
     "-c:v libx264 -preset veryfast -g 30 -bf 3 -x264-params b-adapt=0"},
    {"mov_hevc", "phone_hevc.mov", "1920x1080",
     "-c:v libx265 -preset ultrafast -x265-params "
     "log-level=error:keyint=30:min-keyint=30:bframes=3:b-adapt=0 -tag:v hvc1"},
    {"4k_mp4_h264", "uhd_h264.mp4", "3840x2160", "-c:v libx264 -preset veryfast -g 30"},
    {"4k_mov_hevc", "uhd_hevc.mov", "3840x2160",
     "-c:v libx265 -preset ultrafast -x265-params log-level=error:keyint=30 -tag:v hvc1"},
};

const std::string& Film(int kind) {
    static std::string paths[std::size(kKinds)];
    std::string& p = paths[kind];
    if (p.empty()) {
        const FilmKind& k = kKinds[kind];
        p = BenchFolder() + "/" + k.file;
        const std::string command =
            std::string("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=") +
            k.size + ":rate=30 -frames:v " + std::to_string(kFrames) + " " + k.codec +
            " -pix_fmt yuv420p " + p;
        if (std::system(command.c_str()) != 0)
            std::abort();
    }
    return p;
}

const char* FilmName(int kind) {
    return kKinds[kind].name;
}

class CountingCanvas : public NullCanvas {
public:
    void DrawPicture(int, int, int, int, const std::uint8_t* bits, int) override {
        benchmark::DoNotOptimize(bits);
        ++drawn;
    }
    int drawn = 0;
};

const Rect kClient{0, 0, 1920, 1080};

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
    const int kind = static_cast<int>(state.range(0));
    state.SetLabel(FilmName(kind));
    RecordingSink sink;
    FilmSource film;
    CountingCanvas canvas;
    if (!AviOpenVideo(film, Film(kind), sink)) {
        state.SkipWithError("cannot open");
        return;
    }
    int frame = 0;
    for (; frame < 40; ++frame)
        AviPaint(film, canvas, kClient, frame);
    for (auto _ : state) {
        if (frame + 1 >= kFrames) {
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
BENCHMARK(BM_ForwardStep)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_StepBackWithinThirty(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    state.SetLabel(FilmName(kind));
    RecordingSink sink;
    FilmSource film;
    CountingCanvas canvas;
    if (!AviOpenVideo(film, Film(kind), sink)) {
        state.SkipWithError("cannot open");
        return;
    }
    for (int n = 0; n <= 80; ++n)
        AviPaint(film, canvas, kClient, n);
    int back = 0;
    for (auto _ : state) {
        AviPaint(film, canvas, kClient, 80 - back);  // 80, 79, ..., 51, 80, ...
        back = (back + 1) % 30;
    }
}
BENCHMARK(BM_StepBackWithinThirty)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A step back to a picture no longer held: from the key frame a jump landed
// on to the last picture of the group before it (a seek to the key frame
// before and the decode of a whole group).
void BM_UncachedStepBack(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    state.SetLabel(FilmName(kind));
    RecordingSink sink;
    FilmSource film;
    CountingCanvas canvas;
    if (!AviOpenVideo(film, Film(kind), sink)) {
        state.SkipWithError("cannot open");
        return;
    }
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
