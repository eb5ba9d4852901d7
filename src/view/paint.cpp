// OnDraw: the paint of the view. It is not a pure drawing of the state: it
// also ends capture cycles (a completed reference disarms its mode, a
// distance or angle is evaluated, shown in pane 2 and logged), recomputes the
// CG of the figure before the active one and creates the hidden results
// panel at the first paint. The order of the steps is behaviour; keep it.
#include <algorithm>
#include <cmath>

#include "analysis/flight_fit.h"
#include "base/c_locale.h"
#include "image/avi_source.h"
#include "image/frame_rate.h"
#include "view/display_text.h"
#include "view/palette.h"
#include "view/view.h"

namespace {

const Pen kDefaultPen{1, MakeRgb(0, 0, 0)};
const Pen kRedPen{2, MakeRgb(255, 0, 0)};
const Pen kGreenPen{2, MakeRgb(0, 255, 0)};
const Pen kBluePen{2, MakeRgb(0, 0, 255)};
constexpr ColorRef kDefaultBrush = MakeRgb(255, 255, 255);
constexpr const char* kPaneBlanks19 = "                   ";
constexpr const char* kPaneBlanks11 = "           ";

// The canvas with the pen it holds, so that a step can put back the pen it
// replaced (the device context's SelectObject).
class PenTracker {
public:
    explicit PenTracker(Canvas& canvas) : m_canvas(canvas) {}
    Pen Select(const Pen& pen) {
        const Pen previous = m_current;
        m_canvas.SetPen(pen);
        m_current = pen;
        return previous;
    }
    const Pen& Current() const { return m_current; }

private:
    Canvas& m_canvas;
    Pen m_current = kDefaultPen;
};

void Marker(Canvas& canvas, Point p, int r) {
    canvas.Ellipse(BoxAround(p, r));
}

// The empty slots of a trajectory: not drawn as the next point, since large
// pictures hold them.
bool IsEmptySlot(Point p) {
    return p == Point{2000, 2000} || p == Point{1000, 1000};
}

// A polyline of stored points through the view transform.
void MappedPolyline(Canvas& canvas, const ViewTransform& t, const Point* points, int count) {
    if (t.IsIdentity()) {
        canvas.Polyline(points, count);
        return;
    }
    Point mapped[kTrajectorySlots];
    const int n = std::clamp(count, 0, kTrajectorySlots);
    for (int i = 0; i < n; ++i)
        mapped[i] = t.ToClient(points[i]);
    canvas.Polyline(mapped, n);
}

}  // namespace

void CVorView::OnDraw(Canvas& canvas) {
    PenTracker pens(canvas);

    // 1-2. Background.
    // The screen's rectangle, and the view's client area where it is larger
    // (a window on a monitor bigger than the one the view was given).
    canvas.SetBrush(m_backgroundColor);
    const Rect area = m_platform.ClientRect();
    canvas.FillRect(Rect{0, 0, std::max(m_screenRect.Width(), area.right),
                         std::max(m_screenRect.Height(), area.bottom)},
                    m_backgroundColor);

    // 3. Film frame, at every paint.
    if (m_sourceKind == SourceKind::Film) {
        // The read-ahead scales the pictures ahead as they are drawn here.
        const Rect client = m_platform.ClientRect();
        m_film.ScaleFor(ScaledPicture::Scales(m_viewTransform)
                            ? ScaledPicture::Placement(m_viewTransform, client)
                            : PicturePlacement{0.0, 0.0, 0.0, Rect{}});
        if (const DrawnFilmPicture* frame = AviFrameToDraw(m_film, m_videoFrame)) {
            const PictureRows rows{
                frame->bits, frame->width, frame->height, frame->stride,
                (m_pictureVersion << 32) ^ static_cast<std::uint32_t>(frame->frame)};
            m_scaledPicture.Draw(canvas, rows, m_viewTransform, client, frame->scaled);
        }
        // A film that stopped (a picture beyond its memory) or a picture
        // refused for its work says why, once.
        std::string stopped;
        if (m_film.TakeStopMessage(stopped))
            m_platform.MessageBox(stopped);
    }

    // 4. Still picture, only when a redraw of it was requested.
    if (m_redrawImage == 1) {
        PaintStillPicture(canvas);
        m_redrawImage = 0;
    }

    // 5-6. Pens are constants here; the mode texts of the status bar.
    PaintStatusTexts();

    // 7. The results panel exists from the first paint on, hidden.
    if (!m_platform.PanelExists(PanelId::MeasureResults)) {
        m_platform.CreatePanel(PanelId::MeasureResults, m_resultsPanel);
        m_platform.ShowPanel(PanelId::MeasureResults, false);
    }

    // 8. Trajectories as lines.
    for (int k = 0; k < kMaxTrajectories; ++k) {
        if (m_trajectoryVisible[k] == 0)
            continue;
        const Pen previous = pens.Select(Pen{1, FigurePaletteColor(k)});
        const int count = std::min(m_trajectoryMax[k], kTrajectorySlots);
        if (count > 0)
            MappedPolyline(canvas, m_viewTransform, m_trajectories[k].data(), count);
        pens.Select(previous);
    }

    // 9. Markers of the active trajectory, and the slot the next click fills.
    {
        const int a = m_activeTrajectory;
        for (int i = 0; i < m_trajectoryMax[a] && i < kTrajectorySlots; ++i) {
            Marker(canvas, ToClient(m_trajectories[a][i]), 2);
        }
        const int next = m_trajectoryCount[a];
        if (next >= 0 && next < kTrajectorySlots && !IsEmptySlot(m_trajectories[a][next]))
            Marker(canvas, ToClient(m_trajectories[a][next]), 2);
    }

    // 10. Origin.
    if (m_origin.x != 0) {
        pens.Select(kBluePen);
        Marker(canvas, ToClient(m_origin), 2);
        pens.Select(kDefaultPen);
    }

    // 11-12. Last-click markers, then the completions.
    PaintLastClickMarkers(canvas);
    PaintCompletions(canvas);

    // 13. Figures.
    PaintFigures(canvas);
    PaintDoubtfulMarks(canvas);

    // 14. CG of the figure before the active one.
    ComputeFigureCg(*this, m_activeFigure);

    // 15. CG markers. A figure not yet complete has no centre of gravity
    // (its stored one is the picture's corner or a stale value): no marker.
    pens.Select(kRedPen);
    if (m_cgHidden == 0 || m_idleDistance == 0) {
        ComputeFigureCg(*this, m_activeFigure);
        for (int k = 0; k < kMaxFigures; ++k) {
            if (m_figureVisible[k] != 0 && FigureComplete(*this, k))
                Marker(canvas, ToClient(m_figureCg[k]), 3);
        }
    }

    // 16. The log is nearly full.
    if (m_logEnabled != 0 && m_logCount == kLogWarningCount) {
        m_platform.MessageBox("Debes de grabar el fichero log \n antes de continuar");
    }

    // 17. Idle: pane 0 blank.
    if (m_idleAngleRef == 1 && m_idleDigitize21 == 1 && m_idleDigitize13 == 1 &&
        m_idleTrajectory == 1 && m_idleDistance == 1 && m_idleDistance1 == 1 && m_idleScaleX == 1 &&
        m_idleScaleY == 1 && m_markOrigin == 0) {
        m_platform.SetPaneText(0, kPaneBlanks19);
    }

    // 18. Back to the device context's own pen and brush.
    canvas.SetPen(kDefaultPen);
    canvas.SetBrush(kDefaultBrush);
}

void CVorView::PaintStillPicture(Canvas& canvas) {
    if (!m_pixels)
        return;
    // Drawn from the picture's own rows (rows padded to 4 bytes: a copy made
    // once per picture only for widths whose rows are not).
    int stride = 0;
    const std::uint8_t* rows =
        m_alignedPixels.For(m_pixels.get(), m_imageWidth, m_imageHeight, m_pictureVersion, stride);
    if (rows == nullptr)
        return;
    const PictureRows picture{rows, m_imageWidth, m_imageHeight, stride, m_pictureVersion};
    const Rect client = m_platform.ClientRect();
    const PicturePlacement placement = ScaledPicture::Placement(m_viewTransform, client);
    const ScaledPart* ready =
        m_stillScaledVersion == m_pictureVersion ? m_stillScaling.Scaled(placement) : nullptr;
    // A member read ahead comes scaled to the placement it was wanted at.
    if (ready == nullptr && m_shownFromAhead && m_aheadScaledVersion == m_pictureVersion &&
        m_aheadShown.scaledAt.scale > 0 && m_aheadShown.scaledAt == placement)
        ready = &m_aheadShown.scaled;
    m_scaledPicture.Draw(canvas, picture, m_viewTransform, client, ready);
}

void CVorView::PaintStatusTexts() {
    // Nothing shown (a film or picture closed, by "Cerrar Grafico" or by an
    // "Abrir Grafico" cancelled): no name is left in the status bar.
    if (m_sourceKind == SourceKind::None && !m_pixels)
        m_platform.SetPaneText(5, "");
    if (m_sourceKind == SourceKind::Film)
        m_platform.SetPaneText(5, FramePaneText());
    if (m_sourceKind == SourceKind::Jpeg || m_sourceKind == SourceKind::Bmp) {
        m_platform.SetPaneText(5, FormatCLocale("...%s", LastChars(m_imageOpenPath, 15).c_str()));
    }
    if (CaptureArmed() && m_markOrigin == 0) {
        m_platform.SetPaneText(0, FormatCLocale(" Cuerpo: %d ", m_activeFigure + 1));
        const int n = (m_nextLandmark >= 0 && m_nextLandmark < kFigureSlots) ? m_nextLandmark : 0;
        m_platform.SetPaneText(
            2, FormatCLocale("  %s ", LabelForDisplay(kBodyPointLabels[n]).c_str()));
    }
    if (m_idleTrajectory == 0 && m_markOrigin == 0) {
        m_platform.SetPaneText(0, FormatCLocale(" Trayectoria %d ", m_activeTrajectory + 1));
        m_platform.SetPaneText(
            2, FormatCLocale("  Fotograma: %d ", m_trajectoryCount[m_activeTrajectory] + 1));
    }
    if ((m_idleDistance == 0 || m_idleDistance1 == 0) && m_fixedPoint == 0 && m_markOrigin == 0) {
        m_platform.SetPaneText(1, kPaneBlanks11);
    }
    if (m_logEnabled != 0)
        m_platform.SetPaneText(4, FormatCLocale(" Log %d ", m_logCount));
    m_platform.SetPaneText(3, m_cgSex != 0 ? " Hombre" : " Mujer");
    PaintFollowReport();
}

void CVorView::PaintLastClickMarkers(Canvas& canvas) {
    if ((m_idleDistance == 0 || m_idleDistance1 == 0) && m_distClickCount >= 1 &&
        m_distClickCount <= 2) {
        Marker(canvas, ToClient(m_measurePoints[m_distClickCount - 1]), 2);
    }
    if (m_idleScaleX == 0 && m_refClickCount >= 1 && m_refClickCount <= 2) {
        Marker(canvas, ToClient(m_refPointsX[m_refClickCount - 1]), 2);
    }
    if (m_idleScaleY == 0 && m_refClickCount >= 1 && m_refClickCount <= 2) {
        Marker(canvas, ToClient(m_refPointsY[m_refClickCount - 1]), 2);
    }
    if (m_idleAngleRef == 0 && m_angleRefClickCount >= 1 && m_angleRefClickCount <= 2) {
        Marker(canvas, ToClient(m_angleRef[m_angleRefClickCount - 1]), 2);
    }
    if ((m_idleAngle2 == 0 || m_idleAngle3 == 0) && m_angleClickCount >= 1 &&
        m_angleClickCount <= kAnglePointSlots) {
        Marker(canvas, ToClient(m_anglePoints[m_angleClickCount - 1]), 2);
    }
}

void CVorView::PaintCompletions(Canvas& canvas) {
    if (m_idleScaleX == 0 && m_refClickCount == 2) {
        MappedPolyline(canvas, m_viewTransform, m_refPointsX.data(), 2);
        m_idleScaleX = 1;
    }
    if (m_idleScaleX1 == 0 && m_refClickCount == 2) {
        MappedPolyline(canvas, m_viewTransform, m_refPointsX1.data(), 2);
        m_idleScaleX1 = 1;
    }
    if (m_idleScaleY == 0 && m_refClickCount == 2) {
        MappedPolyline(canvas, m_viewTransform, m_refPointsY.data(), 2);
        m_idleScaleY = 1;
    }
    if (m_idleScaleY1 == 0 && m_refClickCount == 2) {
        MappedPolyline(canvas, m_viewTransform, m_refPointsY1.data(), 2);
        m_idleScaleY1 = 1;
    }
    if (m_idleAngleRef == 0 && m_angleRefClickCount == 2) {
        MappedPolyline(canvas, m_viewTransform, m_angleRef.data(), 2);
        m_idleAngleRef = 1;
    }
    if ((m_idleDistance == 0 || m_idleDistance1 == 0) && m_distClickCount == 2) {
        MappedPolyline(canvas, m_viewTransform, m_measurePoints.data(), 2);
        if (EvaluateDistance(*this).scaleFallback)
            m_platform.MessageBox("Escala 1:1");
        const double r = std::sqrt(m_lastDistX * m_lastDistX + m_lastDistY * m_lastDistY);
        m_platform.SetPaneText(
            2, FormatCLocale(" X=%5.2f Y=%5.2f R=%5.2f", m_lastDistX, m_lastDistY, r));
        if (m_logEnabled != 0)
            AppendLogEntry(FormatCLocale("D  %5.2f m.", r));
        m_distClickCount = m_fixedPoint != 0 ? 1 : 0;
    }
    auto angleDone = [&](int points) {
        MappedPolyline(canvas, m_viewTransform, m_anglePoints.data(), points);
        m_platform.SetPaneText(2, FormatCLocale(" A=%5.2f", MeasureAngle(*this)));
        if (m_logEnabled != 0)
            AppendLogEntry(FormatCLocale("A %3.0f grados", MeasureAngle(*this)));
        m_angleClickCount = 0;
        for (Point& p : m_anglePoints)
            p.x = -1;
    };
    if (m_idleAngle2 == 0 && m_angleClickCount == 2)
        angleDone(2);
    if (m_idleAngle3 == 0 && m_angleClickCount == 3)
        angleDone(3);
}

void CVorView::PaintFigures(Canvas& canvas) {
    // The pen state continues from the steps before: the default pen. The
    // green pen that marks the next landmark stays selected, so the pen each
    // figure puts back (and draws its landmark markers with) is the default
    // pen for the first figure drawn and the green pen for the later ones.
    Pen current = kDefaultPen;
    for (int k = 0; k < kMaxFigures; ++k) {
        if (!FigureDrawn(k))
            continue;
        const Figure& P = m_figures[k];
        const Pen remembered = current;
        canvas.SetPen(Pen{1, FigurePaletteColor(k)});
        for (int row = 0; row < 24; ++row) {
            const SegmentPair s = kFigureSegments[row];
            if (P[s.b].x != 0) {
                canvas.MoveTo(ToClient(P[s.a]));
                canvas.LineTo(ToClient(P[s.b]));
            }
        }
        if (P[kVertex].x != 0) {
            StoreHeadOutline(k, false);
            const auto& outline = m_headOutline[k];
            canvas.MoveTo(ToClient(outline[0]));
            for (int j = 1; j < kHeadOutlineVertices; ++j)
                canvas.LineTo(ToClient(outline[j]));
            canvas.LineTo(ToClient(outline[0]));
        }
        canvas.SetPen(remembered);
        for (int i = 0; i < kLandmarkCount; ++i) {
            if (P[i].x != 0)
                Marker(canvas, ToClient(P[i]), 2);
        }
        // The landmark the next capture click replaces, in green; a landmark
        // not captured yet has no place to mark.
        canvas.SetPen(kGreenPen);
        current = kGreenPen;
        if (m_activeFigure >= 0 && m_activeFigure < kMaxFigures && m_nextLandmark >= 0 &&
            m_nextLandmark < kFigureSlots && m_figures[m_activeFigure][m_nextLandmark].x != 0) {
            Marker(canvas, ToClient(m_figures[m_activeFigure][m_nextLandmark]), 2);
        }
    }
}

void CVorView::StoreHeadOutline(int k, bool singlePrecisionStep) {
    const Figure& P = m_figures[k];
    const double dx = static_cast<double>(P[kVertex].x) - P[kGonion].x;
    const double dy = static_cast<double>(P[kVertex].y) - P[kGonion].y;
    const double L = std::sqrt(dx * dx + dy * dy);
    const double cx = (static_cast<double>(P[kGonion].x) + P[kVertex].x) * 0.5;
    const double cy = (static_cast<double>(P[kGonion].y) + P[kVertex].y) * 0.5;
    for (int j = 0; j < kHeadOutlineVertices; ++j) {
        const double angle =
            singlePrecisionStep ? static_cast<double>(static_cast<float>(j) * 0.3142f) : j * 0.3142;
        m_headOutline[k][j] = Point{TruncateToInt32(std::cos(angle) * L * 0.4 + cx),
                                    TruncateToInt32(std::sin(angle) * L * 0.4 + cy)};
    }
}
