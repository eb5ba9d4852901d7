// "Seguir" on 1080p pictures of the synthetic jump: the tracking of the 21
// landmarks of a figure from one picture to the next (target under 20 ms),
// the grey conversion of a picture, and, as the user waits, "Avance" followed
// by "Seguir" through the view on a 1080p BMP sequence against "Avance" alone
// (reading and painting the picture, which the user waits for anyway).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench_files.h"
#include "headless/recording_canvas.h"
#include "headless/scripted_platform.h"
#include "tracking/flight_scene.h"
#include "tracking/grey_picture.h"
#include "tracking/point_tracker.h"
#include "view/view.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kScale = 2.25;
constexpr int kFrames = 12;

const FlightScene& Scene() {
    static const FlightScene scene(kWidth, kHeight, kScale);
    return scene;
}

std::vector<TrackPoint> Starts(int frame) {
    std::vector<TrackPoint> out;
    for (const ScenePoint& p : Scene().Landmarks(frame))
        out.push_back(TrackPoint{p.x, p.y});
    return out;
}

void BM_TrackFigure1080p(benchmark::State& state) {
    const GreyPicture a = Scene().RenderGrey(3);
    const GreyPicture b = Scene().RenderGrey(4);
    const std::vector<TrackPoint> starts = Starts(3);
    PointTracker tracker;  // as the view holds it
    for (auto _ : state) {
        std::vector<TrackedPoint> got = tracker.Track(a, b, starts);
        benchmark::DoNotOptimize(got.data());
    }
    // Accuracy of what was measured, for the record.
    const std::vector<TrackedPoint> got = TrackPoints(a, b, starts);
    const auto truth = Scene().Landmarks(4);
    double worst = 0.0;
    for (int i = 0; i < 21; ++i)
        worst = std::max(worst, std::hypot(got[i].x - truth[i].x, got[i].y - truth[i].y));
    state.counters["worst_px"] = worst;
}
BENCHMARK(BM_TrackFigure1080p)->Unit(benchmark::kMillisecond);

void BM_GreyConversion1080p(benchmark::State& state) {
    const std::vector<std::uint8_t> bgr = Scene().RenderBgr(0);
    for (auto _ : state) {
        GreyPicture g = GreyFromBottomUpBgr(bgr.data(), kWidth, kHeight, kWidth * 3);
        benchmark::DoNotOptimize(g.bytes.data());
    }
}
BENCHMARK(BM_GreyConversion1080p)->Unit(benchmark::kMillisecond);

// OpenCV's own conversion of the same picture into a buffer made once: what
// the grey conversion is measured against.
void BM_CvtColorAlone1080p(benchmark::State& state) {
    UseTrackingThreads();
    const std::vector<std::uint8_t> bgr = Scene().RenderBgr(0);
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(kWidth) * kHeight);
    for (auto _ : state) {
        const cv::Mat from(kHeight, kWidth, CV_8UC3, const_cast<std::uint8_t*>(bgr.data()));
        cv::Mat to(kHeight, kWidth, CV_8UC1, grey.data());
        cv::cvtColor(from, to, cv::COLOR_BGR2GRAY);
        benchmark::DoNotOptimize(grey.data());
    }
}
BENCHMARK(BM_CvtColorAlone1080p)->Unit(benchmark::kMillisecond);

const std::string& SequenceFirst() {
    static const std::string first = [] {
        std::string name;
        for (int f = 0; f < kFrames; ++f) {
            char path[64];
            std::snprintf(path, sizeof path, "/salto%03d.bmp", f);
            if (!WriteBmp(BenchFolder() + path, kWidth, kHeight, Scene().RenderBgr(f)))
                std::abort();
            if (f == 0)
                name = BenchFolder() + path;
        }
        return name;
    }();
    return first;
}

// A view on the scripted platform with the sequence open and "Cg 21" armed,
// the first figure clicked where the markers are.
struct ViewOnSequence {
    ScriptedPlatform platform;
    std::unique_ptr<CVorView> view;
    ViewOnSequence() {
        platform.client = Rect{0, 0, kWidth, kHeight};
        platform.onShown = [](const ShownEvent&) {};
        view = std::make_unique<CVorView>(platform);
        platform.QueuePath("OpenGraphic", true, SequenceFirst());
        Run(cmd::kOpenGraphic);
        Run(cmd::kDigitize21);
        for (const ScenePoint& p : Scene().Landmarks(0)) {
            view->OnLButtonDown(
                0, Point{static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))});
            Paint();
        }
    }
    void Paint() {
        platform.repaint.Take();
        RecordingCanvas canvas;
        view->OnDraw(canvas);
    }
    void Run(int id) {
        view->OnCommand(id);
        Paint();
    }
};

// One iteration: the next picture, then (with `follow`) "Seguir"; back to the
// start with a fresh view and capture, outside the timing, at the last one.
void StepAndMaybeFollow(benchmark::State& state, bool follow) {
    auto v = std::make_unique<ViewOnSequence>();
    int frame = 0;
    for (auto _ : state) {
        if (frame == kFrames - 1) {
            state.PauseTiming();
            v = std::make_unique<ViewOnSequence>();
            frame = 0;
            state.ResumeTiming();
        }
        v->Run(cmd::kNextImage);
        if (follow)
            v->Run(cmd::kFollow);
        ++frame;
    }
}

void BM_ViewStep1080p(benchmark::State& state) {
    StepAndMaybeFollow(state, false);
}
void BM_ViewStepAndFollow1080p(benchmark::State& state) {
    StepAndMaybeFollow(state, true);
}
BENCHMARK(BM_ViewStep1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewStepAndFollow1080p)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
