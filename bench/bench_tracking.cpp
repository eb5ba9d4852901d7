// "Seguir" on 1080p pictures: the tracking of the 21 landmarks of a figure
// from one picture to the next on the synthetic jump; a figure proposed on
// the runner film on one core (target 25 ms) against one bare
// calcOpticalFlowPyrLK call; the grey conversion of a picture; and, as the
// user waits, "Avance" followed
// by "Seguir" through the view on a 1080p BMP sequence against "Avance" alone
// (reading and painting the picture, which the user waits for anyway).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "analysis/measurements.h"
#include "bench_files.h"
#include "headless/recording_canvas.h"
#include "headless/scripted_platform.h"
#include "tracking/figure_tracker.h"
#include "tracking/flight_scene.h"
#include "tracking/grey_picture.h"
#include "tracking/point_tracker.h"
#include "tracking/runner_film.h"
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

// The 50 fps runner film as a decoder gives it, and a figure proposed on it
// the way "Seguir" asks: frame 6 from frames 5 and 4, looks from frame 0.
struct RunnerFrames {
    RunnerFilm film{RunnerFilms()[0]};
    std::vector<GreyPicture> grey = film.DecodedGrey(TestFilmCache());
    std::vector<TrackPoint> Points(int frame) const {
        std::vector<TrackPoint> out;
        for (const FilmPoint& p : film.Landmarks(frame))
            out.push_back(TrackPoint{p.x, p.y});
        return out;
    }
};
const RunnerFrames& Runner() {
    static const RunnerFrames frames;
    if (frames.grey.size() < 7)
        std::abort();
    return frames;
}

// OpenCV on one core for the life of a benchmark; the threads it had after.
struct OneCore {
    int before = cv::getNumThreads();
    OneCore() { cv::setNumThreads(1); }
    ~OneCore() { cv::setNumThreads(before); }
};

// Every step of a proposal of 21 landmarks at 1080p, on one core.
void BM_ProposeFigure1080p(benchmark::State& state) {
    UseTrackingThreads();  // set once for the process; then one core here
    const OneCore oneCore;
    const RunnerFrames& r = Runner();
    FigureFollowInput in;
    in.now = &r.grey[6];
    in.last = &r.grey[5];
    in.lastPoints = r.Points(5);
    in.before = &r.grey[4];
    in.beforePoints = r.Points(4);
    const std::vector<TrackPoint> first = r.Points(0);
    in.looks.resize(21);
    for (int i = 0; i < 21; ++i)
        in.looks[i].push_back(LandmarkLook{&r.grey[0], first[i]});
    for (const SegmentPair& s : kFigureSegments)
        in.segments.emplace_back(s.a, s.b);
    FigureTracker tracker;  // as the view holds it
    int doubtful = 0;
    for (auto _ : state) {
        std::vector<TrackedPoint> got = tracker.Propose(in);
        benchmark::DoNotOptimize(got.data());
        doubtful = 0;
        for (const TrackedPoint& t : got)
            doubtful += t.doubtful ? 1 : 0;
    }
    state.counters["doubtful"] = doubtful;
}
BENCHMARK(BM_ProposeFigure1080p)->Unit(benchmark::kMillisecond);

// The baseline: one bare pyramidal Lucas-Kanade call on the same pictures
// and points (21 px window, 3 levels, its own pyramids), on one core.
void BM_BareOpticalFlow1080p(benchmark::State& state) {
    UseTrackingThreads();
    const OneCore oneCore;
    const RunnerFrames& r = Runner();
    const cv::Mat a(1080, 1920, CV_8UC1, const_cast<std::uint8_t*>(r.grey[5].bytes.data()));
    const cv::Mat b(1080, 1920, CV_8UC1, const_cast<std::uint8_t*>(r.grey[6].bytes.data()));
    std::vector<cv::Point2f> from;
    for (const TrackPoint& p : r.Points(5))
        from.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
    for (auto _ : state) {
        std::vector<cv::Point2f> to;
        std::vector<unsigned char> ok;
        std::vector<float> err;
        cv::calcOpticalFlowPyrLK(a, b, from, to, ok, err, cv::Size(21, 21), 3);
        benchmark::DoNotOptimize(to.data());
    }
}
BENCHMARK(BM_BareOpticalFlow1080p)->Unit(benchmark::kMillisecond);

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
