#include "tracking/figure_tracker.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "tracking/flow_pictures.h"

namespace {

// Sizes for the picture's height: markers a few pixels across on pictures
// up to 600 lines, about twice as many pixels at 1080p.
struct Sizes {
    int wide = 31;    // window of the pass without a motion guess
    int levels = 4;   // pyramid levels above the picture
    int guided = 21;  // window of the pass from the motion guess
    int small = 11;   // a window that holds one marker and little else
    int patch = 15;   // the patch a marker's look is judged on
    // ... against where the user placed it, maybe many pictures before:
    // the marker and a thin ring, little of the limb that turns around it.
    int lookPatch = 11;
    double near = 5.0;     // proposals closer than this have run together
    double marker = 5.0;   // radius that holds a tape marker and its edge
    double search = 60.0;  // how far a doubtful marker is looked for
};

Sizes SizesFor(int height) {
    Sizes s;
    if (height <= 600) {
        s.wide = 21;
        s.levels = 3;
        s.guided = 15;
        s.small = 9;
        s.patch = 11;
        s.lookPatch = 9;
        s.near = 3.0;
        s.marker = 3.5;
        s.search = 30.0;
    }
    return s;
}

constexpr double kBackTolerance = 3.0;      // pixels, the way back to the start
constexpr double kMinLikeness = 0.75;       // look against where the user placed it
constexpr double kMinLikenessBefore = 0.7;  // look against the picture before
constexpr double kSameLook = 0.6;           // two hand-placed looks of one marker
constexpr double kCloseCall = 0.04;         // likeness apart: two candidates as good
constexpr double kNearGuess = 0.08;         // likeness given up for a candidate nearer the guess
constexpr double kStretch = 0.12;           // a segment's length change, relative
constexpr double kStretchPixels = 2.5;      // ... and at least this much
constexpr double kMarkerContrast = 20.0;    // grey levels: a marker stands out
constexpr double kSnap = 1.5;               // a click this close to a marker's centre means it
constexpr double kMinInSight = 0.6;         // of the marker seen where the user placed it
constexpr double kFlowAgainstMarker = 2.0;  // pixels between the flow and the marker

// A tape marker around a point: the centre of what stands out from the ring
// around it (brighter for `polarity` 1, darker for -1), and how much stands
// out, relative to the ring's light so that shade does not change it.
struct Blob {
    double x = 0.0, y = 0.0;
    double mass = 0.0;
    bool found = false;
};

double RingLevel(const GreyPicture& g, double x, double y, double inner, double outer) {
    double sum = 0.0;
    int count = 0;
    const int x0 = static_cast<int>(std::floor(x - outer)),
              x1 = static_cast<int>(std::ceil(x + outer));
    const int y0 = static_cast<int>(std::floor(y - outer)),
              y1 = static_cast<int>(std::ceil(y + outer));
    for (int v = std::max(0, y0); v <= std::min(g.height - 1, y1); ++v) {
        for (int u = std::max(0, x0); u <= std::min(g.width - 1, x1); ++u) {
            const double d = std::hypot(u - x, v - y);
            if (d >= inner && d <= outer) {
                sum += g.bytes[static_cast<std::size_t>(v) * g.width + u];
                ++count;
            }
        }
    }
    return count > 0 ? sum / count : 0.0;
}

Blob MarkerAt(const GreyPicture& g, double x, double y, double radius, int polarity) {
    Blob b;
    b.x = x;
    b.y = y;
    for (int round = 0; round < 4; ++round) {
        const double ring = RingLevel(g, b.x, b.y, radius + 1.0, radius + 3.0);
        double sw = 0.0, sx = 0.0, sy = 0.0;
        const int x0 = static_cast<int>(std::floor(b.x - radius)),
                  x1 = static_cast<int>(std::ceil(b.x + radius));
        const int y0 = static_cast<int>(std::floor(b.y - radius)),
                  y1 = static_cast<int>(std::ceil(b.y + radius));
        for (int v = std::max(0, y0); v <= std::min(g.height - 1, y1); ++v) {
            for (int u = std::max(0, x0); u <= std::min(g.width - 1, x1); ++u) {
                if (std::hypot(u - b.x, v - b.y) > radius)
                    continue;
                const double w =
                    polarity * (g.bytes[static_cast<std::size_t>(v) * g.width + u] - ring);
                if (w > 0) {
                    sw += w;
                    sx += w * u;
                    sy += w * v;
                }
            }
        }
        if (sw <= 0.0)
            return Blob{};
        const double nx = sx / sw, ny = sy / sw;
        const double moved = std::hypot(nx - b.x, ny - b.y);
        b.x = nx;
        b.y = ny;
        b.mass = sw / std::max(ring, 8.0);
        b.found = true;
        if (moved < 0.01)
            break;
    }
    return b;
}

// The tape markers within `radius` of `around`: spots whose middle stands out
// from the ring around them, each at its centre, strongest first.
std::vector<cv::Point2f> MarkersNear(const GreyPicture& g, cv::Point2f around, double radius,
                                     double markerRadius, int polarity) {
    const int inner = std::max(1, static_cast<int>(std::lround(markerRadius * 0.5)));
    const int outer = static_cast<int>(std::lround(markerRadius)) + 2;
    const int margin = outer + 1;
    const int x0 = std::max(0, static_cast<int>(around.x - radius) - margin);
    const int y0 = std::max(0, static_cast<int>(around.y - radius) - margin);
    const int x1 = std::min(g.width - 1, static_cast<int>(around.x + radius) + margin);
    const int y1 = std::min(g.height - 1, static_cast<int>(around.y + radius) + margin);
    std::vector<cv::Point2f> found;
    if (x1 - x0 < 2 * margin || y1 - y0 < 2 * margin)
        return found;
    const cv::Mat region = Wrap(g)(cv::Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1));
    cv::Mat sums;
    cv::integral(region, sums, CV_64F);
    auto boxSum = [&](int x, int y, int h) {
        return sums.at<double>(y + h + 1, x + h + 1) - sums.at<double>(y - h, x + h + 1) -
               sums.at<double>(y + h + 1, x - h) + sums.at<double>(y - h, x - h);
    };
    const int w = region.cols, h = region.rows;
    cv::Mat response(h, w, CV_64F, cv::Scalar(0.0));
    for (int y = margin; y < h - margin; ++y) {
        for (int x = margin; x < w - margin; ++x) {
            const double in = boxSum(x, y, inner);
            const double all = boxSum(x, y, outer);
            const double nIn = (2.0 * inner + 1) * (2.0 * inner + 1);
            const double nAll = (2.0 * outer + 1) * (2.0 * outer + 1);
            response.at<double>(y, x) = polarity * (in / nIn - (all - in) / (nAll - nIn));
        }
    }
    std::vector<std::pair<double, cv::Point2f>> peaks;
    for (int y = margin; y < h - margin; ++y) {
        for (int x = margin; x < w - margin; ++x) {
            const double r = response.at<double>(y, x);
            if (r < kMarkerContrast * 0.5 ||
                std::hypot(x0 + x - around.x, y0 + y - around.y) > radius)
                continue;
            bool peak = true;
            for (int dy = -2; dy <= 2 && peak; ++dy)
                for (int dx = -2; dx <= 2 && peak; ++dx)
                    peak = (dx == 0 && dy == 0) || response.at<double>(y + dy, x + dx) < r ||
                           (response.at<double>(y + dy, x + dx) == r &&
                            (dy > 0 || (dy == 0 && dx > 0)));
            if (peak)
                peaks.emplace_back(
                    r, cv::Point2f(static_cast<float>(x0 + x), static_cast<float>(y0 + y)));
        }
    }
    std::sort(peaks.begin(), peaks.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [r, p] : peaks) {
        const Blob b = MarkerAt(g, p.x, p.y, markerRadius, polarity);
        if (!b.found)
            continue;
        const cv::Point2f c(static_cast<float>(b.x), static_cast<float>(b.y));
        bool again = false;
        for (const cv::Point2f& q : found)
            again = again || std::hypot(q.x - c.x, q.y - c.y) < markerRadius;
        if (!again)
            found.push_back(c);
        if (found.size() >= 16)
            break;
    }
    return found;
}

// How the figure whose landmarks are `points` (full-size pixels) moved from
// `last` to `now`, two pyramid levels `scale` times smaller: its bounding
// box matched over a search area as large again around it. False when the
// match is poor.
bool FigureShift(const cv::Mat& last, const cv::Mat& now, const std::vector<TrackPoint>& points,
                 double scale, cv::Point2f& shift) {
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (const TrackPoint& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    const int pad = 3;
    const cv::Rect box(static_cast<int>(x0 / scale) - pad, static_cast<int>(y0 / scale) - pad,
                       static_cast<int>((x1 - x0) / scale) + 2 * pad,
                       static_cast<int>((y1 - y0) / scale) + 2 * pad);
    const cv::Rect picture(0, 0, last.cols, last.rows);
    if ((box & picture) != box || box.width < 4 || box.height < 4)
        return false;
    const int reach = std::max(std::max(box.width, box.height), 16);
    const cv::Rect area =
        cv::Rect(box.x - reach, box.y - reach, box.width + 2 * reach, box.height + 2 * reach) &
        cv::Rect(0, 0, now.cols, now.rows);
    if (area.width <= box.width || area.height <= box.height)
        return false;
    cv::Mat score;
    cv::matchTemplate(now(area), last(box), score, cv::TM_CCOEFF_NORMED);
    double best = 0.0;
    cv::Point at;
    cv::minMaxLoc(score, nullptr, &best, nullptr, &at);
    if (!(best >= 0.3))
        return false;
    shift = cv::Point2f(static_cast<float>((area.x + at.x - box.x) * scale),
                        static_cast<float>((area.y + at.y - box.y) * scale));
    return true;
}

// Whether a hand-placed point lies on a tape marker, and which way it
// stands out.
int MarkerPolarity(const GreyPicture& g, double x, double y, double radius) {
    if (!Inside(g, x, y))
        return 0;
    const double ring = RingLevel(g, x, y, radius + 1.0, radius + 3.0);
    const double centre = RingLevel(g, x, y, 0.0, radius * 0.5);
    if (centre - ring >= kMarkerContrast)
        return 1;
    if (ring - centre >= kMarkerContrast)
        return -1;
    return 0;
}

double Distance(cv::Point2f a, cv::Point2f b) {
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

struct Candidate {
    cv::Point2f at;
    double likeness = -1.0;  // the worse of the two looks
    double back = 1e9;       // how far the way back misses the start
    bool valid = false;
    bool judged = false;
};

// One landmark being followed.
struct Follow {
    std::size_t landmark = 0;
    cv::Point2f start, guess;
    bool predicted = false;                    // the guess comes from motion, not the start alone
    const GreyPicture* lookPicture = nullptr;  // where the user placed it by hand
    cv::Point2f lookAt;
    bool startCovered = false;  // the start lies on something that covered the marker
    int polarity = 0;           // 0: no tape marker there
    Blob lookBlob;
    cv::Point2f offset;  // from the marker's centre to the hand-placed point
    std::vector<Candidate> candidates;
    // The proposal.
    bool found = false;
    cv::Point2f at;
    double likeness = -1.0;
    bool rival = false;    // another candidate as good lies on another marker
    bool doubtful = true;  // by its own look and flow
};

bool Better(const Candidate& c, const Candidate& d) {
    const bool cOk = c.back <= kBackTolerance, dOk = d.back <= kBackTolerance;
    return (cOk && !dOk) || (cOk == dOk && c.likeness > d.likeness);
}

}  // namespace

struct FigureTracker::Buffers {
    std::vector<cv::Mat> last, now;
    std::map<const GreyPicture*, std::vector<cv::Mat>> looks;
};

FigureTracker::FigureTracker() : m_buffers(std::make_unique<Buffers>()) {}
FigureTracker::~FigureTracker() = default;

std::vector<TrackedPoint> FigureTracker::Propose(const FigureFollowInput& in) {
    const std::size_t n = in.lastPoints.size();
    std::vector<TrackedPoint> out(n);
    auto placed = [&](std::size_t i) {
        return i < in.placed.size() && in.placed[i] && i < in.placedPoints.size();
    };
    auto reset = [&] {
        for (std::size_t i = 0; i < n; ++i) {
            out[i] = placed(i) ? TrackedPoint{in.placedPoints[i].x, in.placedPoints[i].y, false}
                               : TrackedPoint{in.lastPoints[i].x, in.lastPoints[i].y, true};
        }
    };
    reset();
    if (n == 0 || in.now == nullptr || in.last == nullptr || !WellFormed(*in.now) ||
        !WellFormed(*in.last) || !SameSize(*in.now, *in.last)) {
        return out;
    }
    const Sizes sz = SizesFor(in.now->height);
    const bool haveBefore = in.before != nullptr && WellFormed(*in.before) &&
                            SameSize(*in.before, *in.now) && in.beforePoints.size() == n;

    // OpenCV reports faults by exceptions; none may reach the caller.
    try {
        const cv::Mat lastPicture = Wrap(*in.last);
        const cv::Mat nowPicture = Wrap(*in.now);
        const cv::Size wide(sz.wide, sz.wide);
        cv::buildOpticalFlowPyramid(lastPicture, m_buffers->last, wide, sz.levels, true);
        cv::buildOpticalFlowPyramid(nowPicture, m_buffers->now, wide, sz.levels, true);
        m_buffers->looks.clear();
        const std::vector<cv::Mat> lastBase(m_buffers->last.begin(), m_buffers->last.begin() + 2);
        const std::vector<cv::Mat> nowBase(m_buffers->now.begin(), m_buffers->now.begin() + 2);

        // Without the figure before the last one, how the figure as a whole
        // moved: its picture found again, four times smaller, in the new one.
        bool shifted = false;
        cv::Point2f shift(0.0f, 0.0f);
        // (A small picture may have fewer levels than asked for.)
        if (!haveBefore && m_buffers->last.size() > 4 && m_buffers->now.size() > 4)
            shifted = FigureShift(m_buffers->last[4], m_buffers->now[4], in.lastPoints, 4.0, shift);

        // ---- the landmarks to follow: start, motion guess, hand-placed look
        std::vector<Follow> follows;
        std::vector<int> slot(n, -1);
        for (std::size_t i = 0; i < n; ++i) {
            if (placed(i) || !Inside(*in.last, in.lastPoints[i].x, in.lastPoints[i].y))
                continue;
            Follow f;
            f.landmark = i;
            f.start = cv::Point2f(static_cast<float>(in.lastPoints[i].x),
                                  static_cast<float>(in.lastPoints[i].y));
            f.guess = f.start;
            if (shifted && Inside(*in.now, f.start.x + shift.x, f.start.y + shift.y)) {
                f.guess = f.start + shift;
                f.predicted = true;
            }
            if (haveBefore && Inside(*in.before, in.beforePoints[i].x, in.beforePoints[i].y)) {
                const cv::Point2f g(
                    static_cast<float>(f.start.x +
                                       (f.start.x - in.beforePoints[i].x) * in.stepRatio),
                    static_cast<float>(f.start.y +
                                       (f.start.y - in.beforePoints[i].y) * in.stepRatio));
                if (Inside(*in.now, g.x, g.y)) {
                    f.guess = g;
                    f.predicted = true;
                }
            }
            // The newest hand-placed look that agrees with the one before it:
            // a point placed on a covered marker looks like what covered it.
            f.lookPicture = in.last;
            f.lookAt = f.start;
            std::vector<LandmarkLook> usable;
            if (i < in.looks.size()) {
                for (const LandmarkLook& l : in.looks[i]) {
                    if (l.picture != nullptr && WellFormed(*l.picture) &&
                        SameSize(*l.picture, *in.now) && Inside(*l.picture, l.at.x, l.at.y))
                        usable.push_back(l);
                }
            }
            for (std::size_t k = 0; k < usable.size(); ++k) {
                const cv::Point2f a(static_cast<float>(usable[k].at.x),
                                    static_cast<float>(usable[k].at.y));
                bool agrees = k + 1 >= usable.size();
                if (!agrees) {
                    const cv::Point2f b(static_cast<float>(usable[k + 1].at.x),
                                        static_cast<float>(usable[k + 1].at.y));
                    agrees = Likeness(Wrap(*usable[k + 1].picture), b, Wrap(*usable[k].picture), a,
                                      sz.patch) >= kSameLook;
                }
                if (agrees) {
                    f.lookPicture = usable[k].picture;
                    f.lookAt = a;
                    break;
                }
            }
            if (f.lookPicture != in.last) {
                f.startCovered = Likeness(Wrap(*f.lookPicture), f.lookAt, lastPicture, f.start,
                                          sz.patch) < kSameLook;
            }
            // A tape marker under the hand-placed point: proposals go to its
            // centre, keeping the user's offset when they clearly chose one.
            f.polarity = MarkerPolarity(*f.lookPicture, f.lookAt.x, f.lookAt.y, sz.marker);
            if (f.polarity != 0) {
                f.lookBlob =
                    MarkerAt(*f.lookPicture, f.lookAt.x, f.lookAt.y, sz.marker, f.polarity);
                const double d = std::hypot(f.lookBlob.x - f.lookAt.x, f.lookBlob.y - f.lookAt.y);
                if (!f.lookBlob.found || d > sz.marker)
                    f.polarity = 0;
                else if (d > kSnap)
                    f.offset = cv::Point2f(static_cast<float>(f.lookAt.x - f.lookBlob.x),
                                           static_cast<float>(f.lookAt.y - f.lookBlob.y));
            }
            slot[i] = static_cast<int>(follows.size());
            follows.push_back(f);
        }
        if (follows.empty())
            return out;

        const cv::TermCriteria criteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 30, 0.01);
        std::vector<float> err;
        auto flow = [&](const std::vector<cv::Mat>& from, const std::vector<cv::Mat>& to,
                        const std::vector<cv::Point2f>& a, std::vector<cv::Point2f>& b,
                        std::vector<unsigned char>& ok, int window, int levels) {
            cv::calcOpticalFlowPyrLK(from, to, a, b, ok, err, cv::Size(window, window), levels,
                                     criteria, cv::OPTFLOW_USE_INITIAL_FLOW);
        };
        // Candidates of the follows `which` from the picture before, one per
        // guess.
        auto addCandidates = [&](const std::vector<std::size_t>& which,
                                 const std::vector<cv::Point2f>& guesses, int window, int levels) {
            if (which.empty())
                return;
            std::vector<cv::Point2f> from, to = guesses;
            for (std::size_t j : which)
                from.push_back(follows[j].start);
            std::vector<unsigned char> ok;
            flow(m_buffers->last, m_buffers->now, from, to, ok, window, levels);
            for (std::size_t k = 0; k < which.size(); ++k) {
                Candidate c;
                c.at = to[k];
                c.valid = ok[k] != 0 && Inside(*in.now, to[k].x, to[k].y);
                follows[which[k]].candidates.push_back(c);
            }
        };
        // Every candidate not judged yet: refined on the picture itself with a
        // marker-sized window, then its way back and its looks.
        auto judge = [&] {
            std::vector<cv::Point2f> from, at;
            std::vector<std::pair<std::size_t, std::size_t>> owner;
            for (std::size_t j = 0; j < follows.size(); ++j) {
                for (std::size_t k = 0; k < follows[j].candidates.size(); ++k) {
                    Candidate& c = follows[j].candidates[k];
                    if (c.judged)
                        continue;
                    c.judged = true;
                    if (!c.valid)
                        continue;
                    from.push_back(follows[j].start);
                    at.push_back(c.at);
                    owner.emplace_back(j, k);
                }
            }
            if (from.empty())
                return;
            std::vector<cv::Point2f> refined = at;
            std::vector<unsigned char> ok;
            flow(lastBase, nowBase, from, refined, ok, sz.patch, 0);
            for (std::size_t q = 0; q < at.size(); ++q) {
                // The refinement may only nudge: a jump out of its own window
                // is a slide onto something else.
                if (ok[q] != 0 && Distance(refined[q], at[q]) <= sz.patch / 2 &&
                    Inside(*in.now, refined[q].x, refined[q].y))
                    at[q] = refined[q];
            }
            // From the start as first guess, on the picture itself with a
            // marker-sized window: a way back free to roam over coarse levels,
            // or over a window that holds a neighbour, wanders off even from
            // a right answer.
            std::vector<cv::Point2f> back = from;
            flow(nowBase, lastBase, at, back, ok, sz.small, 0);
            for (std::size_t q = 0; q < at.size(); ++q) {
                const auto [j, k] = owner[q];
                const Follow& f = follows[j];
                Candidate& c = follows[j].candidates[k];
                c.at = at[q];
                c.back = ok[q] != 0 ? Distance(back[q], from[q]) : 1e9;
                const double ref =
                    Likeness(Wrap(*f.lookPicture), f.lookAt, nowPicture, at[q], sz.lookPatch);
                const double before = Likeness(lastPicture, f.start, nowPicture, at[q], sz.patch);
                c.likeness = f.startCovered ? ref : std::min(ref, before);
            }
        };
        // The proposal of a follow from its candidates: of those that look
        // about as good as the best-looking one, the nearest to the motion
        // guess (a look-alike marker on the same limb looks as good). On a
        // tape marker the proposal is its centre.
        auto choose = [&](Follow& f) {
            const Candidate* top = nullptr;
            for (const Candidate& c : f.candidates) {
                if (c.valid && (top == nullptr || Better(c, *top)))
                    top = &c;
            }
            if (top == nullptr)
                return;  // lost
            const Candidate* best = top;
            const bool topOk = top->back <= kBackTolerance;
            for (const Candidate& c : f.candidates) {
                if (!f.predicted)
                    break;
                if (c.valid && (c.back <= kBackTolerance) == topOk &&
                    c.likeness >= top->likeness - kNearGuess &&
                    Distance(c.at, f.guess) < Distance(best->at, f.guess))
                    best = &c;
            }
            Follow g = f;  // the result, kept only when it is not worse
            g.found = true;
            g.at = best->at;
            g.likeness = best->likeness;
            g.rival = false;
            for (const Candidate& c : f.candidates) {
                if (c.valid && c.back <= kBackTolerance &&
                    Distance(c.at, best->at) > 2 * sz.marker &&
                    c.likeness >= best->likeness - kCloseCall)
                    g.rival = true;
            }
            const double ref =
                Likeness(Wrap(*f.lookPicture), f.lookAt, nowPicture, best->at, sz.lookPatch);
            const double before = Likeness(lastPicture, f.start, nowPicture, best->at, sz.patch);
            g.doubtful = best->back > kBackTolerance || !(ref >= kMinLikeness) ||
                         (!f.startCovered && !(before >= kMinLikenessBefore));
            // A marker seen much less than where the user placed it is covered.
            if (f.polarity != 0) {
                const Blob blob = MarkerAt(*in.now, best->at.x, best->at.y, sz.marker, f.polarity);
                if (!blob.found ||
                    std::hypot(blob.x - best->at.x, blob.y - best->at.y) > kFlowAgainstMarker) {
                    g.doubtful = true;
                } else {
                    g.at = cv::Point2f(static_cast<float>(blob.x + f.offset.x),
                                       static_cast<float>(blob.y + f.offset.y));
                    const double inSight = f.lookBlob.mass > 0 ? blob.mass / f.lookBlob.mass : 0.0;
                    if (!(inSight >= kMinInSight))
                        g.doubtful = true;
                }
            }
            if (!f.found || f.doubtful || !g.doubtful)
                f = g;
        };

        // ---- first pass: from the motion guess with a medium window and
        // with a marker-sized one (a neighbour close by pulls a wide window),
        // and with no guess over a wide window (the motion changed)
        {
            std::vector<std::size_t> all;
            std::vector<cv::Point2f> guesses, starts;
            for (std::size_t j = 0; j < follows.size(); ++j) {
                all.push_back(j);
                guesses.push_back(follows[j].guess);
                starts.push_back(follows[j].start);
            }
            addCandidates(all, guesses, sz.guided, sz.levels - 1);
            addCandidates(all, guesses, sz.small, 1);
            addCandidates(all, guesses, sz.small, 0);
            addCandidates(all, starts, sz.wide, sz.levels);
            // The tape marker nearest the guess.
            for (Follow& f : follows) {
                if (f.polarity == 0 || !f.predicted)
                    continue;
                const Blob b = MarkerAt(*in.now, f.guess.x, f.guess.y, sz.marker, f.polarity);
                Candidate c;
                c.at = cv::Point2f(static_cast<float>(b.x), static_cast<float>(b.y));
                c.valid = b.found && Inside(*in.now, b.x, b.y);
                f.candidates.push_back(c);
            }
            // From the look where the user placed the marker when the start is
            // a point on something that covered it.
            std::map<const GreyPicture*, std::vector<std::size_t>> byPicture;
            for (std::size_t j = 0; j < follows.size(); ++j) {
                if (follows[j].startCovered)
                    byPicture[follows[j].lookPicture].push_back(j);
            }
            for (const auto& [picture, which] : byPicture) {
                std::vector<cv::Mat>& pyramid = m_buffers->looks[picture];
                cv::buildOpticalFlowPyramid(Wrap(*picture), pyramid, wide, sz.levels, true);
                std::vector<cv::Point2f> a, b;
                for (std::size_t j : which) {
                    a.push_back(follows[j].lookAt);
                    b.push_back(follows[j].guess);
                }
                std::vector<unsigned char> ok;
                flow(pyramid, m_buffers->now, a, b, ok, sz.guided, sz.levels - 1);
                for (std::size_t k = 0; k < which.size(); ++k) {
                    Candidate c;
                    c.at = b[k];
                    c.valid = ok[k] != 0 && Inside(*in.now, b[k].x, b[k].y);
                    follows[which[k]].candidates.push_back(c);
                }
            }
            judge();
            for (Follow& f : follows)
                choose(f);
        }

        auto known = [&](int i) {
            return i >= 0 && static_cast<std::size_t>(i) < n && (placed(i) || slot[i] >= 0);
        };
        auto point = [&](int i) {
            if (placed(i))
                return cv::Point2f(static_cast<float>(in.placedPoints[i].x),
                                   static_cast<float>(in.placedPoints[i].y));
            const Follow& f = follows[slot[i]];
            return f.found ? f.at : f.start;
        };
        auto lastPoint = [&](int i) {
            return cv::Point2f(static_cast<float>(in.lastPoints[i].x),
                               static_cast<float>(in.lastPoints[i].y));
        };
        auto proposed = [&](int i) { return slot[i] >= 0; };
        auto ownDoubt = [&](int i) {
            return proposed(i) && (!follows[slot[i]].found || follows[slot[i]].doubtful);
        };
        auto keepsLength = [&](int a, int b) {
            const double before = Distance(lastPoint(a), lastPoint(b));
            const double now = Distance(point(a), point(b));
            return std::abs(now - before) <= std::max(kStretchPixels, kStretch * before);
        };
        // ---- the figure: segments keep their length from one figure to the
        // next, two markers do not run together, and every proposal is held
        // to the figure by a segment to a point that is not doubtful.
        // Whether a segment of kept length ties `i` to a point that is not
        // doubtful, other than `besides`.
        auto heldBy = [&](int i, int besides, const std::vector<bool>& doubt) {
            for (const auto& [a, b] : in.segments) {
                if (a != i && b != i)
                    continue;
                const int other = a == i ? b : a;
                if (other != i && other != besides && known(other) && !doubt[other] &&
                    keepsLength(a, b))
                    return true;
            }
            return false;
        };
        auto figureDoubts = [&] {
            std::vector<bool> doubt(n, false);
            for (std::size_t i = 0; i < n; ++i)
                doubt[i] = ownDoubt(static_cast<int>(i));
            for (const auto& [a, b] : in.segments) {
                if (!known(a) || !known(b) || keepsLength(a, b))
                    continue;
                // An end doubtful already explains it. Otherwise the end with
                // a look-alike elsewhere, or the one that looks worse, slid;
                // both when nothing tells them apart.
                if (ownDoubt(a) || ownDoubt(b))
                    continue;
                const bool rivalA = proposed(a) && follows[slot[a]].rival;
                const bool rivalB = proposed(b) && follows[slot[b]].rival;
                if (rivalA != rivalB) {
                    doubt[rivalA ? a : b] = true;
                    continue;
                }
                const double la = proposed(a) ? follows[slot[a]].likeness : 2.0;
                const double lb = proposed(b) ? follows[slot[b]].likeness : 2.0;
                if (proposed(a) && la <= lb + kCloseCall)
                    doubt[a] = true;
                if (proposed(b) && lb <= la + kCloseCall)
                    doubt[b] = true;
            }
            for (std::size_t a = 0; a < n; ++a) {
                for (std::size_t b = a + 1; b < n; ++b) {
                    const int ia = static_cast<int>(a), ib = static_cast<int>(b);
                    if (!known(ia) || !known(ib))
                        continue;
                    if (Distance(point(ia), point(ib)) < sz.near &&
                        Distance(lastPoint(ia), lastPoint(ib)) >= 2 * sz.near) {
                        // Run together on one marker: the one the rest of the
                        // figure holds in place is on its own.
                        const bool heldA = heldBy(ia, ib, doubt), heldB = heldBy(ib, ia, doubt);
                        doubt[a] = doubt[a] || (proposed(ia) && (!heldA || heldB));
                        doubt[b] = doubt[b] || (proposed(ib) && (!heldB || heldA));
                    }
                }
            }
            // Look-alike markers on one limb (toe on ankle, hand on wrist)
            // slide together: each keeps its neighbours' lengths to the other.
            for (bool changed = true; changed;) {
                changed = false;
                for (std::size_t i = 0; i < n; ++i) {
                    const int ii = static_cast<int>(i);
                    if (!proposed(ii) || doubt[i])
                        continue;
                    bool linked = false;
                    for (const auto& [a, b] : in.segments) {
                        const int other = a == ii ? b : (b == ii ? a : -1);
                        linked = linked || (other >= 0 && other != ii && known(other));
                    }
                    if (linked && !heldBy(ii, -1, doubt)) {
                        doubt[i] = true;
                        changed = true;
                    }
                }
            }
            return doubt;
        };
        std::vector<bool> doubt = figureDoubts();

        // ---- second pass: a doubtful landmark tried again from where its
        // neighbours that are not doubtful moved (the figure moves as one).
        {
            std::vector<std::size_t> which;
            std::vector<cv::Point2f> guesses;
            for (std::size_t j = 0; j < follows.size(); ++j) {
                const int i = static_cast<int>(follows[j].landmark);
                if (!doubt[i])
                    continue;
                for (const auto& [a, b] : in.segments) {
                    if (a != i && b != i)
                        continue;
                    const int other = a == i ? b : a;
                    if (other == i || !known(other) || doubt[other])
                        continue;
                    const cv::Point2f moved = point(other) - lastPoint(other);
                    const cv::Point2f g = follows[j].start + moved;
                    if (Inside(*in.now, g.x, g.y)) {
                        which.push_back(j);
                        guesses.push_back(g);
                    }
                }
            }
            if (!which.empty()) {
                addCandidates(which, guesses, sz.guided, 1);
                addCandidates(which, guesses, sz.small, 1);
                addCandidates(which, guesses, sz.small, 0);
                // The figure's guess is the one to be near now: the mean of
                // the neighbours' guesses.
                std::map<std::size_t, std::pair<cv::Point2f, int>> mean;
                for (std::size_t k = 0; k < which.size(); ++k) {
                    auto& [sum, count] = mean[which[k]];
                    sum += guesses[k];
                    ++count;
                }
                for (auto& [j, m] : mean) {
                    Follow& f = follows[j];
                    f.guess = m.first * (1.0f / static_cast<float>(m.second));
                    f.predicted = true;
                    if (f.polarity != 0) {
                        const Blob b =
                            MarkerAt(*in.now, f.guess.x, f.guess.y, sz.marker, f.polarity);
                        Candidate c;
                        c.at = cv::Point2f(static_cast<float>(b.x), static_cast<float>(b.y));
                        c.valid = b.found && Inside(*in.now, b.x, b.y);
                        f.candidates.push_back(c);
                    }
                }
                judge();
                for (auto& [j, m] : mean)
                    choose(follows[j]);
                doubt = figureDoubts();
            }
        }

        // ---- third pass: a doubtful landmark on a tape marker looked for
        // among the markers near it, taking the one marker that keeps its
        // segments to the points that are not doubtful, that no other
        // landmark holds, and that looks like it.
        for (int round = 0; round < 3; ++round) {
            bool changed = false;
            for (Follow& f : follows) {
                const int i = static_cast<int>(f.landmark);
                if (!doubt[i] || f.polarity == 0)
                    continue;
                std::vector<int> anchors;
                for (const auto& [a, b] : in.segments) {
                    const int other = a == i ? b : (b == i ? a : -1);
                    if (other >= 0 && other != i && known(other) && !doubt[other])
                        anchors.push_back(other);
                }
                if (anchors.empty())
                    continue;
                const cv::Point2f centre = f.predicted ? f.guess : f.start;
                const std::vector<cv::Point2f> spots =
                    MarkersNear(*in.now, centre, sz.search, sz.marker, f.polarity);
                int fitting = 0;
                cv::Point2f pick;
                double pickLikeness = 0.0;
                for (const cv::Point2f& spot : spots) {
                    const cv::Point2f at = spot + f.offset;
                    bool fits = true;
                    for (int k : anchors) {
                        const double before = Distance(f.start, lastPoint(k));
                        const double now = Distance(at, point(k));
                        fits = fits && std::abs(now - before) <=
                                           std::max(kStretchPixels, kStretch * before);
                    }
                    for (std::size_t k = 0; k < n && fits; ++k) {
                        const int kk = static_cast<int>(k);
                        if (kk != i && known(kk) && !doubt[k] &&
                            Distance(point(kk), at) < 2 * sz.near)
                            fits = false;  // another landmark's marker
                    }
                    if (!fits)
                        continue;
                    const double ref =
                        Likeness(Wrap(*f.lookPicture), f.lookAt, nowPicture, spot, sz.lookPatch);
                    const Blob blob = MarkerAt(*in.now, spot.x, spot.y, sz.marker, f.polarity);
                    const double inSight = f.lookBlob.mass > 0 ? blob.mass / f.lookBlob.mass : 0.0;
                    if (!(ref >= kMinLikeness) || !(inSight >= kMinInSight))
                        continue;
                    ++fitting;
                    pick = at;
                    pickLikeness = ref;
                }
                if (fitting == 1) {
                    f.found = true;
                    f.at = pick;
                    f.likeness = pickLikeness;
                    f.doubtful = false;
                    f.rival = false;
                    changed = true;
                }
            }
            if (!changed)
                break;
            doubt = figureDoubts();
        }

        for (const Follow& f : follows) {
            TrackedPoint& t = out[f.landmark];
            if (!f.found)
                continue;  // lost: doubtful at its start
            t.x = f.at.x;
            t.y = f.at.y;
            t.doubtful = doubt[f.landmark];
        }
    } catch (const cv::Exception&) {
        reset();
    }
    return out;
}
