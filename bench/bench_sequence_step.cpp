// A step through a numbered 1080p JPEG sequence fitted into the view (the
// replay runner's 1024 x 768 client), key to finished paint, in process:
// when the user looks at each member a moment before the next step (the
// read-ahead has read the next members: the step takes one), and steps
// straight after one another (the read-ahead's helpers keep up as they can),
// against libjpeg-turbo's bare decode of the same files.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bare_jpeg.h"
#include "headless/recording_canvas.h"
#include "headless/scripted_platform.h"
#include "support/jpeg_writer.h"
#include "view/commands.h"
#include "view/view.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kMembers = 24;

// salto001.jpg ... in a folder of this process, made once.
const std::string& Folder() {
    static const std::string folder = [] {
        const std::string f = "/tmp/kvx-bench-sequence-" + std::to_string(getpid());
        std::filesystem::create_directories(f);
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
        for (int n = 1; n <= kMembers; ++n) {
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {  // shapes moving from member to member
                    std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * kWidth + x) * 3;
                    p[0] = static_cast<std::uint8_t>((x + 7 * n) ^ (y / 3));
                    p[1] = static_cast<std::uint8_t>((x * y / 97 + n) & 0xFF);
                    p[2] = static_cast<std::uint8_t>((y + 5 * n) * 3 + ((x * 13) & 15));
                }
            }
            char name[32];
            std::snprintf(name, sizeof name, "/salto%03d.jpg", n);
            if (!WriteJpeg(f + name, kWidth, kHeight, rgb, {3, 90}))
                std::abort();
        }
        return f;
    }();
    return folder;
}

std::string Member(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "/salto%03d.jpg", n);
    return Folder() + name;
}

struct SequenceView {
    ScriptedPlatform platform;
    std::unique_ptr<CVorView> view;
    int shown = 1;
    SequenceView() {
        platform.strict = false;
        view = std::make_unique<CVorView>(platform);
        Open();
    }
    void Open() {
        platform.QueuePath("OpenGraphic", true, Member(1));
        view->OnCommand(cmd::kOpenGraphic);
        Paint();
        shown = 1;
    }
    void Paint() {
        platform.repaint.PaintPending([&](const RepaintArea&) {
            RecordingCanvas canvas;
            view->OnDraw(canvas);
        });
    }
};

void SequenceStep(benchmark::State& state, bool rested) {
    SequenceView s;
    for (auto _ : state) {
        if (s.shown == kMembers || rested) {
            state.PauseTiming();
            if (s.shown == kMembers)
                s.Open();
            if (rested)
                s.view->m_stillAhead.WaitUntilIdle();
            state.ResumeTiming();
        }
        s.view->OnCommand(cmd::kNextImage);
        s.Paint();
        ++s.shown;
    }
    state.counters["taken"] = s.view->m_stillAhead.Taken();
}
void BM_SequenceStepAfterALook(benchmark::State& state) {
    SequenceStep(state, true);
}
void BM_SequenceStepStraightOn(benchmark::State& state) {
    SequenceStep(state, false);
}
// A fixed count: the look before each step (some 10 ms of reading ahead
// here) is not timed, and would make the run minutes long.
using benchmark::kMillisecond;
BENCHMARK(BM_SequenceStepAfterALook)->Iterations(400)->Unit(kMillisecond)->UseRealTime();
BENCHMARK(BM_SequenceStepStraightOn)->Unit(benchmark::kMillisecond)->UseRealTime();

// libjpeg-turbo's decode of the members in turn, blue-green-red rows.
void BM_BareDecode(benchmark::State& state) {
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(kWidth) * kHeight * 3);
    int n = 1;
    for (auto _ : state) {
        if (!BareDecodeJpeg(Member(n).c_str(), picture)) {
            state.SkipWithError("a member cannot be opened");
            return;
        }
        n = n % kMembers + 1;
    }
}
BENCHMARK(BM_BareDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::filesystem::remove_all(Folder());
    return 0;
}
