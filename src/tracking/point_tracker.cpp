/*
 * Follows points from one grey picture to another with pyramidal Lucas-Kanade flow and marks the
 * results that fail a check as doubtful. Track drops points that start off the picture, builds a
 * pyramid for each picture, and runs Flow forward and then back from where the forward run ended.
 * A result is trusted only if the way back ends near the start and the patches at both ends look
 * alike. The pyramids live in the tracker's buffers and are overwritten by each call, so calls on
 * one tracker must not overlap.
 */
#include "tracking/point_tracker.h"

#include <cmath>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "tracking/flow_pictures.h"

namespace {

// Wide pass over the pyramids, then the marker-sized pass on their first
// level (the pictures themselves, with the derivatives already worked out)
// starting where the wide one ended. `to` holds the first guess when
// `useGuess` is set.
void Flow(const std::vector<cv::Mat>& fromPyramid, const std::vector<cv::Mat>& toPyramid,
          const std::vector<cv::Point2f>& from, std::vector<cv::Point2f>& to,
          std::vector<unsigned char>& ok, bool useGuess, const TrackerSettings& s) {
    const cv::TermCriteria criteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS,
                                    s.maxIterations, s.epsilon);
    std::vector<float> err;
    cv::calcOpticalFlowPyrLK(fromPyramid, toPyramid, from, to, ok, err,
                             cv::Size(s.window, s.window), s.pyramidLevels, criteria,
                             useGuess ? cv::OPTFLOW_USE_INITIAL_FLOW : 0);
    if (s.refineWindow <= 0)
        return;
    // The small pass reads its first guess from this copy, and `to` keeps the wide result to fall
    // back on.
    std::vector<cv::Point2f> refined = to;
    std::vector<unsigned char> refinedOk;
    // The pyramids hold a picture and its derivatives for each level, so the first two entries are
    // level 0. This relies on Track building them with derivatives.
    const std::vector<cv::Mat> fromBase(fromPyramid.begin(), fromPyramid.begin() + 2);
    const std::vector<cv::Mat> toBase(toPyramid.begin(), toPyramid.begin() + 2);
    cv::calcOpticalFlowPyrLK(fromBase, toBase, from, refined, refinedOk, err,
                             cv::Size(s.refineWindow, s.refineWindow), 0, criteria,
                             cv::OPTFLOW_USE_INITIAL_FLOW);
    for (std::size_t i = 0; i < to.size(); ++i) {
        // The refinement may only nudge: a jump out of its own window is a
        // slide onto something else, and the wide pass is kept.
        const double dx = refined[i].x - to[i].x, dy = refined[i].y - to[i].y;
        // With a refineWindow of 15, a move of 5 pixels is taken and one of 9 is dropped. A failed
        // refinement leaves `ok` alone, so the point still counts as found by the wide pass.
        if (ok[i] != 0 && refinedOk[i] != 0 && std::sqrt(dx * dx + dy * dy) <= s.refineWindow / 2)
            to[i] = refined[i];
    }
}

}  // namespace

TrackerSettings SettingsForPicture(int height) {
    TrackerSettings s;
    // A height of exactly 600 still keeps the default settings.
    if (height > 600) {
        s.window = 31;
        s.pyramidLevels = 4;
        s.refineWindow = 15;
    }
    return s;
}

std::vector<TrackedPoint> TrackPoints(const GreyPicture& from, const GreyPicture& to,
                                      const std::vector<TrackPoint>& points) {
    // The temporary tracker's buffers go with it; a caller with many pictures can keep one
    // PointTracker and let the pyramids reuse their memory.
    return PointTracker().Track(from, to, points);
}

std::vector<TrackedPoint> TrackPoints(const GreyPicture& from, const GreyPicture& to,
                                      const std::vector<TrackPoint>& points,
                                      const TrackerSettings& settings) {
    return PointTracker().Track(from, to, points, settings);
}

struct PointTracker::Buffers {
    std::vector<cv::Mat> fromPyramid;
    std::vector<cv::Mat> toPyramid;
};

PointTracker::PointTracker() : m_buffers(std::make_unique<Buffers>()) {}
PointTracker::~PointTracker() = default;

std::vector<TrackedPoint> PointTracker::Track(const GreyPicture& from, const GreyPicture& to,
                                              const std::vector<TrackPoint>& points) {
    return Track(from, to, points, SettingsForPicture(from.height));
}

std::vector<TrackedPoint> PointTracker::Track(const GreyPicture& from, const GreyPicture& to,
                                              const std::vector<TrackPoint>& points,
                                              const TrackerSettings& settings) {
    std::vector<TrackedPoint> out(points.size());
    // Every result begins as doubtful at its own start, so the early returns and the lost points
    // below need no further handling.
    for (std::size_t i = 0; i < points.size(); ++i)
        out[i] = TrackedPoint{points[i].x, points[i].y, true};
    if (points.empty() || !WellFormed(from) || !WellFormed(to) || from.width != to.width ||
        from.height != to.height) {
        return out;
    }

    // Only points that start on the picture are followed.
    std::vector<cv::Point2f> start;
    // Maps a followed point back to its place in `points`: if the second of three is off the
    // picture, index is {0, 2} and j = 1 writes out[2].
    std::vector<std::size_t> index;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (Inside(from, points[i].x, points[i].y)) {
            start.emplace_back(static_cast<float>(points[i].x), static_cast<float>(points[i].y));
            index.push_back(i);
        }
    }
    if (start.empty())
        return out;

    // OpenCV reports faults by exceptions; none may reach the view's handler.
    try {
        const cv::Mat fromPicture = Wrap(from);
        const cv::Mat toPicture = Wrap(to);
        const cv::Size window(settings.window, settings.window);
        // Each pyramid is built once and serves both directions.
        std::vector<cv::Mat>& fromPyramid = m_buffers->fromPyramid;
        std::vector<cv::Mat>& toPyramid = m_buffers->toPyramid;
        // The padding around each level comes from this window, so the refining window must not be
        // larger than it. The last argument asks for the derivatives that Flow expects beside each
        // level.
        cv::buildOpticalFlowPyramid(fromPicture, fromPyramid, window, settings.pyramidLevels, true);
        cv::buildOpticalFlowPyramid(toPicture, toPyramid, window, settings.pyramidLevels, true);

        std::vector<cv::Point2f> forward, back;
        std::vector<unsigned char> forwardOk, backOk;
        Flow(fromPyramid, toPyramid, start, forward, forwardOk, false, settings);
        back = start;  // the start as first guess of the way back
        // Lost points go through the way back too, which keeps all the arrays aligned on j; their
        // results are skipped below.
        Flow(toPyramid, fromPyramid, forward, back, backOk, true, settings);

        // The patches compared are as large as the window of the last pass that ran.
        const int side = settings.refineWindow > 0 ? settings.refineWindow : settings.window;
        for (std::size_t j = 0; j < start.size(); ++j) {
            TrackedPoint& t = out[index[j]];
            if (forwardOk[j] == 0 || !Inside(to, forward[j].x, forward[j].y))
                continue;  // lost: doubtful at its start
            t.x = forward[j].x;
            t.y = forward[j].y;
            const double missX = static_cast<double>(back[j].x) - start[j].x;
            const double missY = static_cast<double>(back[j].y) - start[j].y;
            // A miss of 0.3 across and 0.4 down is a distance of 0.5, which passes when
            // backTolerance is at least 0.5.
            const bool backOnStart = backOk[j] != 0 && std::sqrt(missX * missX + missY * missY) <=
                                                           settings.backTolerance;
            // Written as a negated >= so that a NaN would count as doubtful. A flat patch at the
            // start scores 1, which leaves the decision to the way back.
            t.doubtful = !backOnStart || !(Likeness(fromPicture, start[j], toPicture, forward[j],
                                                    side) >= settings.minLikeness);
        }
    } catch (const cv::Exception&) {
        // The fault may come after some results were already written, so all of them are put back
        // to doubtful at their starts.
        for (std::size_t i = 0; i < points.size(); ++i)
            out[i] = TrackedPoint{points[i].x, points[i].y, true};
    }
    return out;
}
