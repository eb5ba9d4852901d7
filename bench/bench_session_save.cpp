// What the recovery of a session costs after each action, on a full
// analysis (25 figures, 25 trajectories of 300 points, 400 log entries):
// the text made on the window's thread (FormatSessionState, afresh and with
// the memo of the text before after a step), and the safe
// write the writer thread makes of it (temporary file, sync, rename) against
// a bare fwrite of the same bytes. Restoring is measured too.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "files/safe_file_writer.h"
#include "headless/scripted_platform.h"
#include "view/session_state.h"
#include "view/view.h"

namespace {

struct FullView {
    ScriptedPlatform platform;
    std::unique_ptr<CVorView> view;
    FullView() {
        platform.strict = false;
        view = std::make_unique<CVorView>(platform);
        CVorView& v = *view;
        for (int k = 0; k < kMaxFigures; ++k)
            for (int j = 0; j < kLandmarkCount; ++j)
                v.m_figures[k][j] = Point{100 + 13 * j + k, 700 - 11 * j - k};
        for (int t = 0; t < kMaxTrajectories; ++t) {
            for (int i = 0; i < kTrajectorySlots; ++i)
                v.m_trajectories[t][i] = Point{3 * i + t, 400 + (i * i) % 97};
            v.m_trajectoryCount[t] = v.m_trajectoryMax[t] = kTrajectoryCountLimit;
        }
        for (int i = 0; i < kLogCapacity; ++i)
            v.AppendLogEntry("D  " + std::to_string(i) + ".25 m.");
    }
};

std::string TempPath() {
    return "/tmp/kvx-bench-session-" + std::to_string(getpid());
}

void BM_FormatSession(benchmark::State& state) {
    FullView full;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = FormatSessionState(*full.view);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FormatSession)->Unit(benchmark::kMillisecond);

// After a step: only the picture's fields changed since the text before,
// made with the memo the window keeps.
void BM_FormatSessionAfterAStep(benchmark::State& state) {
    FullView full;
    SessionTextMemo memo;
    FormatSessionState(*full.view, &memo);
    for (auto _ : state) {
        ++full.view->m_videoFrame;
        const std::string text = FormatSessionState(*full.view, &memo);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_FormatSessionAfterAStep)->Unit(benchmark::kMillisecond);

void BM_RestoreSession(benchmark::State& state) {
    FullView full;
    const std::string text = FormatSessionState(*full.view);
    FullView target;
    for (auto _ : state)
        benchmark::DoNotOptimize(RestoreSessionState(*target.view, text));
}
BENCHMARK(BM_RestoreSession)->Unit(benchmark::kMillisecond);

void BM_WriteSessionSafely(benchmark::State& state) {
    FullView full;
    const std::string text = FormatSessionState(*full.view);
    const std::string path = TempPath();
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteFileSafely(path, text));
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteSessionSafely)->Unit(benchmark::kMillisecond);

// The baseline: the same bytes with a bare fopen, fwrite and fclose.
void BM_WriteBare(benchmark::State& state) {
    FullView full;
    const std::string text = FormatSessionState(*full.view);
    const std::string path = TempPath();
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteBare)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
