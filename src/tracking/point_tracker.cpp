#include "tracking/point_tracker.h"

#include <cmath>

#include <opencv2/core.hpp>
#include <opencv2/video/tracking.hpp>

namespace {

bool Inside(const GreyPicture& picture, double x, double y) {
    return std::isfinite(x) && std::isfinite(y) && x >= 0.0 && y >= 0.0 &&
           x <= picture.width - 1.0 && y <= picture.height - 1.0;
}

cv::Mat Wrap(const GreyPicture& picture) {
    // Read only: OpenCV takes a non-const pointer but the flow never writes.
    return cv::Mat(picture.height, picture.width, CV_8UC1,
                   const_cast<std::uint8_t*>(picture.bytes.data()),
                   static_cast<std::size_t>(picture.width));
}

}  // namespace

std::vector<TrackedPoint> TrackPoints(const GreyPicture& from, const GreyPicture& to,
                                      const std::vector<TrackPoint>& points,
                                      const TrackerSettings& settings) {
    std::vector<TrackedPoint> out(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        out[i] = TrackedPoint{points[i].x, points[i].y, true};
    const auto wellFormed = [](const GreyPicture& p) {
        return !p.Empty() && p.ByteCount() == static_cast<std::int64_t>(p.width) *
                                                  static_cast<std::int64_t>(p.height);
    };
    if (points.empty() || !wellFormed(from) || !wellFormed(to) || from.width != to.width ||
        from.height != to.height) {
        return out;
    }

    // Only points that start on the picture are followed.
    std::vector<cv::Point2f> start;
    std::vector<std::size_t> index;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (Inside(from, points[i].x, points[i].y)) {
            start.emplace_back(static_cast<float>(points[i].x), static_cast<float>(points[i].y));
            index.push_back(i);
        }
    }
    if (start.empty())
        return out;

    const cv::Size window(settings.window, settings.window);
    const int levels = settings.pyramidLevels;
    const cv::TermCriteria criteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS,
                                    settings.maxIterations, settings.epsilon);
    // Each pyramid is built once and serves both directions.
    std::vector<cv::Mat> fromPyramid, toPyramid;
    cv::buildOpticalFlowPyramid(Wrap(from), fromPyramid, window, levels, true);
    cv::buildOpticalFlowPyramid(Wrap(to), toPyramid, window, levels, true);

    std::vector<cv::Point2f> forward, back;
    std::vector<unsigned char> forwardOk, backOk;
    std::vector<float> forwardErr, backErr;
    cv::calcOpticalFlowPyrLK(fromPyramid, toPyramid, start, forward, forwardOk, forwardErr, window,
                             levels, criteria);
    back = start;  // the start as first guess of the way back
    cv::calcOpticalFlowPyrLK(toPyramid, fromPyramid, forward, back, backOk, backErr, window, levels,
                             criteria, cv::OPTFLOW_USE_INITIAL_FLOW);

    for (std::size_t j = 0; j < start.size(); ++j) {
        TrackedPoint& t = out[index[j]];
        if (forwardOk[j] == 0 || !Inside(to, forward[j].x, forward[j].y))
            continue;  // lost: doubtful at its start
        t.x = forward[j].x;
        t.y = forward[j].y;
        const double missX = static_cast<double>(back[j].x) - start[j].x;
        const double missY = static_cast<double>(back[j].y) - start[j].y;
        t.doubtful =
            backOk[j] == 0 || !(std::sqrt(missX * missX + missY * missY) <= settings.backTolerance);
    }
    return out;
}
