// "Seguir": the points of the next figure, or the next trajectory point,
// proposed by tracking from the picture they were stored on to the picture
// shown now, and stored as if the user had clicked them there.
//
// The one thing to know: stored points are picture pixels, as tracking works,
// whatever the zoom; each stored point remembers the picture it was stored on.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/c_locale.h"
#include "tracking/point_tracker.h"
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

bool CVorView::ShownFollowPicture(FollowPlace& place) {
    place = FollowPlace{};
    FollowPictureKey key;
    const std::uint8_t* bits = nullptr;
    int width = 0, height = 0, stride = 0;
    if (m_sourceKind == SourceKind::Film) {
        const DrawnFilmPicture* drawn = m_film.LastDrawn();
        if (drawn == nullptr || drawn->frame != m_videoFrame)
            return false;  // the frame shown is not the one asked for
        key = FollowPictureKey{-1, m_imagePath, m_videoFrame};
        bits = drawn->bits;
        width = drawn->width;
        height = drawn->height;
        stride = drawn->stride;
    } else if ((m_sourceKind == SourceKind::Jpeg || m_sourceKind == SourceKind::Bmp) && m_pixels) {
        key = FollowPictureKey{static_cast<int>(m_sourceKind), m_imagePath, -1};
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

// Tracks `starts` (picture pixels, stored on `from`) onto the picture shown
// now. False, with the reason in pane 0, when there is nothing to track on.
bool CVorView::TrackOntoShownPicture(const FollowPlace& from, const char* noFromText,
                                     const std::vector<TrackPoint>& starts,
                                     std::vector<TrackedPoint>& tracked) {
    FollowPlace shown;
    if (!ShownFollowPicture(shown)) {
        m_platform.SetPaneText(0, kFollowNoPicture);
        return false;
    }
    const GreyPicture* before = m_follow.pictures.Get(from.picture);
    if (before == nullptr) {
        m_platform.SetPaneText(0, noFromText);
        return false;
    }
    if (from.picture == shown.picture) {
        m_platform.SetPaneText(0, kFollowSamePicture);
        return false;
    }
    const GreyPicture* now = m_follow.pictures.Get(shown.picture);
    if (now == nullptr || now->width != before->width || now->height != before->height) {
        m_platform.SetPaneText(0, kFollowOtherSize);
        return false;
    }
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
    std::vector<TrackPoint> starts;
    for (int i : order) {
        if (previous[i].x == 0) {
            m_platform.SetPaneText(0, kFollowNoFigure);
            return;
        }
        TrackPoint s;
        FollowMemory::StartOf(m_follow.LandmarkNote(a - 1, i), previous[i], s.x, s.y);
        starts.push_back(s);
    }
    if (order.empty()) {
        m_platform.SetPaneText(0, kFollowNoFigure);
        return;
    }
    std::vector<TrackedPoint> tracked;
    if (!TrackOntoShownPicture(m_follow.FigurePlace(a - 1), kFollowNoFigurePicture, starts,
                               tracked)) {
        return;
    }
    // Stored through the capture's own steps, which complete the figure (and
    // clear its doubts); then what tracking says of the points it stored,
    // copied to the left side where the reduced capture copied the right.
    std::vector<Point> stored(order.size());
    for (std::size_t j = 0; j < order.size(); ++j) {
        stored[j] = RoundToPixel(tracked[j].x, tracked[j].y);
        CaptureFigureClick(stored[j], reduced);
    }
    for (std::size_t j = 0; j < order.size(); ++j) {
        m_follow.LandmarkNote(a, order[j]) =
            FollowNote{true, tracked[j].doubtful, stored[j], tracked[j].x, tracked[j].y};
    }
    if (reduced && std::find(order.begin(), order.end(), kRightHand) != order.end()) {
        for (int i = 0; i <= kRightHand; ++i)
            m_follow.LandmarkNote(a, kLeftToe + i) = m_follow.LandmarkNote(a, i);
    }
    int doubtful = 0;
    for (int i = 0; i < kLandmarkCount; ++i) {
        if (reduced && i >= kLeftToe && i <= kLeftHand)
            continue;  // copies of the right side
        if (FollowMemory::Doubtful(m_follow.LandmarkNote(a, i), m_figures[a][i]))
            ++doubtful;
    }
    m_followReport = doubtful;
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
    FullRedraw();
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
        if (m_figureVisible[k] == 0)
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
    m_platform.SetPaneText(2, FormatCLocale("Revisar: %d puntos", m_followReport));
    m_followReport = -1;
}
