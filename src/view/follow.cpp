// "Seguir": the points of the next figure, or the next trajectory point,
// proposed by tracking from the picture they were stored on to the picture
// shown now, and stored as if the user had clicked them there.
//
// The one thing to know: stored points are picture pixels, as tracking works,
// whatever the zoom; each stored point remembers the picture it was stored on.
#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/measurements.h"
#include "base/c_locale.h"
#include "tracking/figure_tracker.h"
#include "tracking/point_tracker.h"
#include "view/display_text.h"
#include "view/view.h"

namespace {

constexpr const char* kFollowNoMode = " Seguir: elige Cg 21, Cg 13 o Marcar";
constexpr const char* kFollowOriginFirst = " Seguir: marca antes el origen";
constexpr const char* kFollowNoFigure = " Seguir: no hay cuerpo anterior";
constexpr const char* kFollowNoPoint = " Seguir: la trayectoria no tiene puntos";
constexpr const char* kFollowNoPicture = " Seguir: no hay imagen";
constexpr const char* kFollowNoFigurePicture = " Seguir: falta la imagen del cuerpo anterior";
constexpr const char* kFollowNoPointPicture = " Seguir: falta la imagen del punto anterior";
constexpr const char* kFollowSamePicture = " Seguir: es la misma imagen";
constexpr const char* kNextDoubtfulNoMode = " Siguiente dudoso: elige Cg 21 o Cg 13";
constexpr const char* kNextDoubtfulNoFigure = " Siguiente dudoso: no hay cuerpo propuesto";
constexpr const char* kNextDoubtfulNone = " Siguiente dudoso: no quedan puntos dudosos";
constexpr const char* kFollowOtherSize = " Seguir: las imagenes no son del mismo tama\xC3\xB1o";

const Pen kDoubtfulPen{2, MakeRgb(255, 128, 0)};
constexpr int kDoubtfulBox = 5;  // half side of the square around a doubtful point

Point RoundToPixel(double x, double y) {
    return Point{static_cast<std::int32_t>(std::lround(x)),
                 static_cast<std::int32_t>(std::lround(y))};
}

// The landmarks a capture stores from `next` until the figure is complete, in
// order (the reduced capture skips the left side, which it copies).
std::vector<int> LandmarksToComplete(int next, bool reduced) {
    std::vector<int> order;
    for (int n = next; n >= 0 && n <= kVertex;) {
        order.push_back(n);
        ++n;
        if (reduced && n == kLeftToe)
            n = kSuprasternal;
    }
    return order;
}

void DoubtfulBox(Canvas& canvas, Point p) {
    // Held at the ends of the int range: a doubtful point may be a loaded one.
    const Rect box = BoxAround(p, kDoubtfulBox);
    canvas.MoveTo(Point{box.left, box.top});
    canvas.LineTo(Point{box.right, box.top});
    canvas.LineTo(Point{box.right, box.bottom});
    canvas.LineTo(Point{box.left, box.bottom});
    canvas.LineTo(Point{box.left, box.top});
}

}  // namespace

FollowPictureKey CVorView::ShownPictureKey() const {
    if (m_sourceKind == SourceKind::Film)
        return FollowPictureKey{-1, m_imagePath, m_videoFrame};
    if ((m_sourceKind == SourceKind::Jpeg || m_sourceKind == SourceKind::Bmp) && m_pixels)
        return FollowPictureKey{static_cast<int>(m_sourceKind), m_imagePath, -1};
    return FollowPictureKey{};
}

bool CVorView::FigureDrawn(int k) const {
    if (k < 0 || k >= kMaxFigures)
        return false;
    return m_figureVisible[k] != 0 ||
           (k == m_follow.shownProposal && m_follow.shownOn == ShownPictureKey());
}

bool CVorView::ShownFollowPicture(FollowPlace& place) {
    place = FollowPlace{};
    const FollowPictureKey key = ShownPictureKey();
    const std::uint8_t* bits = nullptr;
    int width = 0, height = 0, stride = 0;
    if (m_sourceKind == SourceKind::Film) {
        const DrawnFilmPicture* drawn = m_film.LastDrawn();
        if (drawn == nullptr || drawn->frame != m_videoFrame)
            return false;  // the frame shown is not the one asked for
        place.frame = m_videoFrame;
        bits = drawn->bits;
        width = drawn->width;
        height = drawn->height;
        stride = drawn->stride;
    } else if ((m_sourceKind == SourceKind::Jpeg || m_sourceKind == SourceKind::Bmp) && m_pixels) {
        bits = m_pixels.get();
        width = m_imageWidth;
        height = m_imageHeight;
        stride = m_imageWidth * 3;
    } else {
        return false;
    }
    place.picture = m_follow.pictures.Find(key);
    if (place.picture != 0) {
        const GreyPicture* held = m_follow.pictures.Get(place.picture);
        if (held != nullptr && held->width == width && held->height == height)
            return true;
    }
    place.picture = m_follow.pictures.Store(key, GreyFromBottomUpBgr(bits, width, height, stride));
    return place.picture != 0;
}

void CVorView::RememberFigurePicture(int figure) {
    FollowPlace place;
    ShownFollowPicture(place);
    m_follow.FigurePlace(figure) = place;
}

void CVorView::RememberTrajectoryPicture(int trajectory, int slot) {
    FollowPlace place;
    ShownFollowPicture(place);
    m_follow.TrajectoryPlace(trajectory, slot) = place;
    m_follow.LastTrajectorySlot(trajectory) = slot;
}

void CVorView::OnFollow() {
    if (m_markOrigin == 1) {
        m_platform.SetPaneText(0, kFollowOriginFirst);
    } else if (m_idleTrajectory == 0) {
        FollowTrajectory();
    } else if (m_idleDigitize21 == 0) {
        FollowFigure(false);
    } else if (m_idleDigitize13 == 0) {
        FollowFigure(true);
    } else {
        m_platform.SetPaneText(0, kFollowNoMode);
    }
}

// The grey pictures to track between: the one `from` was stored on and the
// one shown now. False, with the reason in pane 0, when there is nothing to
// track on.
bool CVorView::FollowPictures(const FollowPlace& from, const char* noFromText, FollowPlace& shown,
                              const GreyPicture*& before, const GreyPicture*& now) {
    if (!ShownFollowPicture(shown)) {
        m_platform.SetPaneText(0, kFollowNoPicture);
        return false;
    }
    before = m_follow.pictures.Get(from.picture);
    if (before == nullptr) {
        m_platform.SetPaneText(0, noFromText);
        return false;
    }
    if (from.picture == shown.picture) {
        m_platform.SetPaneText(0, kFollowSamePicture);
        return false;
    }
    now = m_follow.pictures.Get(shown.picture);
    if (now == nullptr || now->width != before->width || now->height != before->height) {
        m_platform.SetPaneText(0, kFollowOtherSize);
        return false;
    }
    return true;
}

// Tracks `starts` (picture pixels, stored on `from`) onto the picture shown
// now. False, with the reason in pane 0, when there is nothing to track on.
bool CVorView::TrackOntoShownPicture(const FollowPlace& from, const char* noFromText,
                                     const std::vector<TrackPoint>& starts,
                                     std::vector<TrackedPoint>& tracked) {
    FollowPlace shown;
    const GreyPicture* before = nullptr;
    const GreyPicture* now = nullptr;
    if (!FollowPictures(from, noFromText, shown, before, now))
        return false;
    tracked = m_follow.tracker.Track(*before, *now, starts);
    return true;
}

void CVorView::FollowFigure(bool reduced) {
    const int a = m_activeFigure;
    if (a <= 0 || a >= kMaxFigures) {
        m_platform.SetPaneText(0, kFollowNoFigure);
        return;
    }
    const std::vector<int> order = LandmarksToComplete(m_nextLandmark, reduced);
    const Figure& previous = m_figures[a - 1];
    for (int i = 0; i < kLandmarkCount; ++i) {
        if (previous[i].x == 0) {
            m_platform.SetPaneText(0, kFollowNoFigure);
            return;
        }
    }
    if (order.empty()) {
        m_platform.SetPaneText(0, kFollowNoFigure);
        return;
    }
    const FollowPlace& lastPlace = m_follow.FigurePlace(a - 1);
    FollowPlace shown;
    const GreyPicture* last = nullptr;
    const GreyPicture* now = nullptr;
    if (!FollowPictures(lastPlace, kFollowNoFigurePicture, shown, last, now))
        return;

    // Everything tracking needs in picture pixels: the whole figure before
    // (and the one before it, for the motion), where the user placed each
    // landmark by hand, and the landmarks of this figure placed by hand.
    auto start = [](const FollowNote& note, Point p) {
        TrackPoint t;
        FollowMemory::StartOf(note, p, t.x, t.y);
        return t;
    };
    FigureFollowInput in;
    in.now = now;
    in.last = last;
    for (int i = 0; i < kLandmarkCount; ++i)
        in.lastPoints.push_back(start(m_follow.LandmarkNote(a - 1, i), previous[i]));
    if (a >= 2) {
        const FollowPlace& beforePlace = m_follow.FigurePlace(a - 2);
        const GreyPicture* before = m_follow.pictures.Get(beforePlace.picture);
        const Figure& older = m_figures[a - 2];
        const bool complete = std::all_of(older.begin(), older.begin() + kLandmarkCount,
                                          [](Point p) { return p.x != 0; });
        if (before != nullptr && before != last && complete) {
            in.before = before;
            for (int i = 0; i < kLandmarkCount; ++i)
                in.beforePoints.push_back(start(m_follow.LandmarkNote(a - 2, i), older[i]));
            // Film frames stepped unevenly scale the motion.
            const int f0 = beforePlace.frame, f1 = lastPlace.frame, f2 = shown.frame;
            if (f0 >= 0 && f1 > f0 && f2 > f1)
                in.stepRatio = static_cast<double>(f2 - f1) / (f1 - f0);
        }
    }
    in.looks.resize(kLandmarkCount);
    for (int i = 0; i < kLandmarkCount; ++i) {
        for (int k = a - 1; k >= 0 && in.looks[i].size() < 3; --k) {
            const Point p = m_figures[k][i];
            if (p.x == 0 || FollowMemory::Proposed(m_follow.LandmarkNote(k, i), p))
                continue;
            const FollowPlace& place = m_follow.FigurePlace(k);
            const GreyPicture* picture = m_follow.pictures.Get(place.picture);
            if (picture != nullptr)
                in.looks[i].push_back(LandmarkLook{picture, TrackPoint{double(p.x), double(p.y)}});
        }
    }
    in.placed.assign(kLandmarkCount, false);
    in.placedPoints.assign(kLandmarkCount, TrackPoint{});
    for (int i = 0; i < m_nextLandmark && i < kLandmarkCount; ++i) {
        const Point p = m_figures[a][i];
        if (p.x != 0 && !FollowMemory::Proposed(m_follow.LandmarkNote(a, i), p)) {
            in.placed[i] = true;
            in.placedPoints[i] = TrackPoint{static_cast<double>(p.x), static_cast<double>(p.y)};
        }
    }
    for (const SegmentPair& s : kFigureSegments)
        in.segments.emplace_back(s.a, s.b);
    const std::vector<TrackedPoint> tracked = m_follow.figureTracker.Propose(in);

    // Stored through the capture's own steps, which complete the figure (and
    // clear its doubts); then what tracking says of the points it stored,
    // copied to the left side where the reduced capture copied the right.
    std::vector<Point> stored(order.size());
    for (std::size_t j = 0; j < order.size(); ++j) {
        stored[j] = RoundToPixel(tracked[order[j]].x, tracked[order[j]].y);
        CaptureFigureClick(stored[j], reduced);
    }
    int doubtful = 0;
    for (std::size_t j = 0; j < order.size(); ++j) {
        const TrackedPoint& t = tracked[order[j]];
        m_follow.LandmarkNote(a, order[j]) = FollowNote{true, t.doubtful, stored[j], t.x, t.y};
        doubtful += t.doubtful ? 1 : 0;
    }
    if (reduced && std::find(order.begin(), order.end(), kRightHand) != order.end()) {
        for (int i = 0; i <= kRightHand; ++i)
            m_follow.LandmarkNote(a, kLeftToe + i) = m_follow.LandmarkNote(a, i);
    }
    m_follow.lastProposed = a;
    // Still drawn with its doubts after the next figure became active.
    m_follow.shownProposal = a;
    m_follow.shownOn = ShownPictureKey();
    m_followReport = doubtful;
    // The figure is to be checked where it went: a zoomed view goes with it.
    int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    for (int i = 0; i < kLandmarkCount; ++i) {
        const Point p = m_figures[a][i];
        if (p.x == 0)
            continue;
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    if (left <= right) {
        BringIntoView(Point{static_cast<std::int32_t>((std::int64_t{left} + right) / 2),
                            static_cast<std::int32_t>((std::int64_t{top} + bottom) / 2)});
    }
    FullRedraw();
}

void CVorView::FollowTrajectory() {
    const int t = m_activeTrajectory;
    const int count = m_trajectoryCount[t];
    if (count <= 0 || count > kTrajectorySlots) {
        m_platform.SetPaneText(0, kFollowNoPoint);
        return;
    }
    // The last point marked: the slot before the count, or slot 299 once the
    // count is held at 299 and that slot has been written.
    int last = count - 1;
    if (count == kTrajectoryCountLimit && m_follow.LastTrajectorySlot(t) == kTrajectorySlots - 1)
        last = kTrajectorySlots - 1;
    const Point from = m_trajectories[t][last];
    TrackPoint start;
    FollowMemory::StartOf(m_follow.TrajectoryNote(t, last), from, start.x, start.y);
    std::vector<TrackedPoint> tracked;
    if (!TrackOntoShownPicture(m_follow.TrajectoryPlace(t, last), kFollowNoPointPicture, {start},
                               tracked)) {
        return;
    }
    const Point p = RoundToPixel(tracked[0].x, tracked[0].y);
    const int slot = StoreTrajectoryPoint(p);
    m_follow.TrajectoryNote(t, slot) =
        FollowNote{true, tracked[0].doubtful, p, tracked[0].x, tracked[0].y};
    m_followReport = tracked[0].doubtful ? 1 : 0;
    // The point is to be checked where it went: a zoomed view goes with it.
    BringIntoView(p);
    FullRedraw();
}

void CVorView::OnNextDoubtful() {
    if (!CaptureArmed()) {
        m_platform.SetPaneText(0, kNextDoubtfulNoMode);
        return;
    }
    const int a = m_follow.lastProposed;
    if (a < 0 || a >= kMaxFigures) {
        m_platform.SetPaneText(0, kNextDoubtfulNoFigure);
        return;
    }
    const bool reduced = m_idleDigitize13 == 0;
    auto doubtful = [&](int n) {
        if (reduced && n >= kLeftToe && n <= kLeftHand)
            return false;  // copies of the right side
        return FollowMemory::Doubtful(m_follow.LandmarkNote(a, n), m_figures[a][n]);
    };
    // From the landmark the next click places, past it when it is itself
    // doubtful (Tab again moves on); round to the first.
    int from = 0;
    if (m_activeFigure == a && m_nextLandmark >= 0 && m_nextLandmark < kLandmarkCount)
        from = doubtful(m_nextLandmark) ? m_nextLandmark + 1 : m_nextLandmark;
    for (int k = 0; k < kLandmarkCount; ++k) {
        const int n = (from + k) % kLandmarkCount;
        if (doubtful(n)) {
            m_activeFigure = a;
            m_nextLandmark = n;
            m_figureVisible[a] = 1;
            // The point is to be clicked again: a zoomed view goes to it.
            BringIntoView(m_figures[a][n]);
            FullRedraw();
            return;
        }
    }
    m_platform.SetPaneText(0, kNextDoubtfulNone);
}

void CVorView::PaintDoubtfulMarks(Canvas& canvas) {
    bool any = false;
    auto box = [&](Point p) {
        if (!any)
            canvas.SetPen(kDoubtfulPen);
        any = true;
        DoubtfulBox(canvas, p);
    };
    for (int k = 0; k < kMaxFigures; ++k) {
        if (!FigureDrawn(k))
            continue;
        for (int i = 0; i < kLandmarkCount; ++i) {
            const Point p = m_figures[k][i];
            if (p.x != 0 && FollowMemory::Doubtful(m_follow.LandmarkNote(k, i), p))
                box(ToClient(p));
        }
    }
    for (int t = 0; t < kMaxTrajectories; ++t) {
        if (m_trajectoryVisible[t] == 0 && t != m_activeTrajectory)
            continue;
        const int max = std::min(m_trajectoryMax[t], kTrajectorySlots);
        for (int i = 0; i < max; ++i) {
            const Point p = m_trajectories[t][i];
            if (FollowMemory::Doubtful(m_follow.TrajectoryNote(t, i), p))
                box(ToClient(p));
        }
    }
}

void CVorView::PaintFollowReport() {
    if (m_followReport < 0)
        return;
    m_platform.SetPaneText(2, FollowReportText(m_followReport));
    m_followReport = -1;
}
