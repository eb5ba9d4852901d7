// The second printed page of "Imprimir gráficas": the centre of gravity's
// position and the knee angles against time, drawn in twips (y up, the top
// of the printable area at 0) through the same Canvas as the results page.
// Points of figures in the fit are filled, the others hollow; the fit's
// curves are drawn over the points when a fit exists.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/c_locale.h"
#include "view/printing.h"
#include "view/view.h"

namespace {

constexpr ColorRef kBlack = MakeRgb(0, 0, 0);
constexpr ColorRef kWhite = MakeRgb(255, 255, 255);
const FontDesc kTitleFont{"Courier New", 200, 400};
const FontDesc kLabelFont{"Courier New", 140, 400};
constexpr int kMarker = 45;  // half the side of a point's box, twips

// The vectors t, v and filled run in parallel, as do curveT and curveV: DrawPlot walks the first
// of each group and indexes the others with it, so each group must keep equal lengths.
struct PlotSeries {
    std::string name;
    ColorRef color;
    std::vector<double> t, v;
    std::vector<bool> filled;
    std::vector<double> curveT, curveV;  // the fit's curve, when one exists
};

// A step of 1, 2 or 5 times a power of ten giving about `ticks` intervals.
double NiceStep(double span, int ticks) {
    // The span must be positive, since the logarithm of zero gives no usable power; AxisOver
    // widens a flat range before calling. A span of 1.7 over 5 ticks gives raw 0.34 and power 0.1,
    // so 0.1 and 0.2 are too small and 0.5 is returned.
    const double raw = span / ticks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0}) {
        if (m * power >= raw)
            return m * power;
    }
    // Reached when raw lies above 5 powers: raw 0.64 with power 0.1 gives a step of 1.
    return 10.0 * power;
}

struct Axis {
    double lo = 0, hi = 1, step = 0.2;
};

// Taken by value because the non-finite entries are erased from it. With nothing left, the default
// axis from 0 to 1 stands, so the plot still gets a frame and ticks.
Axis AxisOver(std::vector<double> values) {
    values.erase(
        std::remove_if(values.begin(), values.end(), [](double x) { return !std::isfinite(x); }),
        values.end());
    Axis a;
    if (values.empty())
        return a;
    const auto [mn, mx] = std::minmax_element(values.begin(), values.end());
    double lo = *mn, hi = *mx;
    // Equal values would make the step's logarithm and the division in DrawPlot's place() break
    // down. Values all at 2 become the range 1.5 to 2.5.
    if (hi - lo < 1e-9) {
        lo -= 0.5;
        hi += 0.5;
    }
    a.step = NiceStep(hi - lo, 5);
    // Both ends move outwards to multiples of the step, so ticks fall on round values and the data
    // stays inside: 0.13 to 1.83 with step 0.5 becomes 0 to 2.
    a.lo = std::floor(lo / a.step) * a.step;
    a.hi = std::ceil(hi / a.step) * a.step;
    return a;
}

// One plot in `frame` (twips: left, top, right, bottom with top > bottom).
void DrawPlot(Canvas& page, const Rect& frame, const std::string& title, const std::string& unit,
              const std::vector<PlotSeries>& series) {
    // Points and curves of all the series share one pair of axes; nothing clips to the frame here,
    // so a curve left out of the ranges could run past it.
    std::vector<double> ts, vs;
    for (const PlotSeries& s : series) {
        ts.insert(ts.end(), s.t.begin(), s.t.end());
        vs.insert(vs.end(), s.v.begin(), s.v.end());
        ts.insert(ts.end(), s.curveT.begin(), s.curveT.end());
        vs.insert(vs.end(), s.curveV.begin(), s.curveV.end());
    }
    const Axis at = AxisOver(ts);
    const Axis av = AxisOver(vs);
    const double width = frame.right - frame.left;
    const double height = frame.top - frame.bottom;
    // Offsets are added to the bottom edge because y grows upwards: in a frame from -7200 to
    // -1700, the value 1 on an axis from 0 to 2 lands at -7200 + 2750 = -4450.
    auto place = [&](double t, double v) {
        return Point{
            frame.left + static_cast<int>(std::lround((t - at.lo) / (at.hi - at.lo) * width)),
            frame.bottom + static_cast<int>(std::lround((v - av.lo) / (av.hi - av.lo) * height))};
    };

    page.SetPen(Pen{1, kBlack});
    page.SetBrush(kWhite);
    page.SetFont(kTitleFont);
    page.TextOut(Point{frame.left, frame.top + 420}, title);
    page.SetFont(kLabelFont);
    page.TextOut(Point{frame.left - 1100, frame.top + 200}, unit);
    page.TextOut(Point{frame.right - 1300, frame.bottom - 330}, "Tiempo (s)");
    page.Rectangle(frame);
    // Ticks with their values.
    for (double t = at.lo; t <= at.hi + at.step / 2; t += at.step) {
        const Point p = place(t, av.lo);
        page.MoveTo(p);
        page.LineTo(Point{p.x, p.y + 80});
        page.TextOut(Point{p.x - 200, p.y - 60},
                     FormatCLocale("%.2f", std::fabs(t) < 1e-12 ? 0.0 : t));
    }
    // The half step of slack keeps the last tick when repeated addition ends slightly above hi.
    for (double v = av.lo; v <= av.hi + av.step / 2; v += av.step) {
        const Point p = place(at.lo, v);
        page.MoveTo(p);
        page.LineTo(Point{p.x + 80, p.y});
        // A zero reached by adding steps may be a tiny negative number, which would print as
        // "-0.00".
        page.TextOut(Point{p.x - 1000, p.y + 70},
                     FormatCLocale("%7.2f", std::fabs(v) < 1e-12 ? 0.0 : v));
    }
    // The series, with their legend above the frame's right half.
    int legendX = frame.left + static_cast<int>(width / 2);
    for (const PlotSeries& s : series) {
        page.SetPen(Pen{1, s.color});
        page.MoveTo(Point{legendX, frame.top + 260});
        page.LineTo(Point{legendX + 300, frame.top + 260});
        page.SetPen(Pen{1, kBlack});
        page.TextOut(Point{legendX + 360, frame.top + 330}, s.name);
        // Advances by the line sample and its gap, 140 twips per byte of the name, and a space of
        // 300: "x" takes 800.
        legendX += 360 + 140 * static_cast<int>(s.name.size()) + 300;

        page.SetPen(Pen{1, s.color});
        // The curve is drawn before the points, so their markers lie on top of it.
        if (s.curveT.size() >= 2) {
            std::vector<Point> curve;
            for (std::size_t i = 0; i < s.curveT.size(); ++i)
                curve.push_back(place(s.curveT[i], s.curveV[i]));
            page.Polyline(curve.data(), static_cast<int>(curve.size()));
        }
        for (std::size_t i = 0; i < s.t.size(); ++i) {
            // AxisOver ignored these values too, and a NaN has no place on the page.
            if (!std::isfinite(s.t[i]) || !std::isfinite(s.v[i]))
                continue;
            const Point p = place(s.t[i], s.v[i]);
            page.SetBrush(s.filled[i] ? s.color : kWhite);
            page.Ellipse(Rect{p.x - kMarker, p.y + kMarker, p.x + kMarker, p.y - kMarker});
        }
    }
    page.SetPen(Pen{1, kBlack});
    page.SetBrush(kWhite);
}

}  // namespace

// Recomputes the kinematics for this page, sorts them into four series and hands them to DrawPlot
// in pairs.
void CVorView::OnPrintPlots(Canvas& page, int printableWidthMm) {
    const int w = PrintPictureScale(printableWidthMm);
    // Follows the results page's 800-unit frame, 200 twips short of its right edge; at a scale of
    // 5 or less the minimum of 4000 applies.
    const int right = std::max(800 * w - 200, 4000);
    const Kinematics k = ComputeKinematicsNow();

    page.SetFont(kTitleFont);
    // The literal is split because a hex escape takes every hex digit that follows, and the "f"
    // would be read as part of it.
    page.TextOut(Point{500, -400},
                 "Gr\xC3\xA1"
                 "ficas");
    page.SetFont(kLabelFont);
    page.TextOut(Point{500, -750}, TimeBaseText(k.timeBase, m_framesPerSecond));

    PlotSeries x{"x", MakeRgb(31, 119, 180), {}, {}, {}, {}, {}};
    PlotSeries y{"y", MakeRgb(214, 39, 40), {}, {}, {}, {}, {}};
    PlotSeries kneeR{"Rodilla der.", MakeRgb(31, 119, 180), {}, {}, {}, {}, {}};
    PlotSeries kneeL{"Rodilla izq.", MakeRgb(214, 39, 40), {}, {}, {}, {}, {}};
    // Starting from these infinities, t0 < t1 stays false until two different times in the fit
    // have been seen.
    double t0 = INFINITY, t1 = -INFINITY;
    for (const FigureKinematics& f : k.figures) {
        // Non-finite values are stored as well, which keeps the vectors aligned; DrawPlot skips
        // them.
        x.t.push_back(f.time);
        x.v.push_back(f.cg.x);
        x.filled.push_back(f.inFit);
        y.t.push_back(f.time);
        y.v.push_back(f.cg.y);
        y.filled.push_back(f.inFit);
        kneeR.t.push_back(f.time);
        kneeR.v.push_back(f.angles[kKneeRight]);
        kneeR.filled.push_back(f.inFit);
        kneeL.t.push_back(f.time);
        kneeL.v.push_back(f.angles[kKneeLeft]);
        kneeL.filled.push_back(f.inFit);
        if (f.inFit && std::isfinite(f.time)) {
            t0 = std::min(t0, f.time);
            t1 = std::max(t1, f.time);
        }
    }
    if (k.fit.valid && t0 < t1) {
        // 51 samples cover only the time between the first and last figure in the fit: from 0.2 to
        // 0.7 s they are 0.01 s apart.
        for (int i = 0; i <= 50; ++i) {
            const double t = t0 + (t1 - t0) * i / 50;
            x.curveT.push_back(t);
            x.curveV.push_back(k.fit.X(t));
            y.curveT.push_back(t);
            y.curveV.push_back(k.fit.Y(t));
        }
    }
    // The left edge at 1500 leaves room for the value labels, and the 1700 twips between the two
    // frames hold the time labels and the second title.
    DrawPlot(page, Rect{1500, -1700, right, -7200}, "Centro de gravedad: posici\xC3\xB3n",
             k.inPixels ? "Posici\xC3\xB3n (px)" : "Posici\xC3\xB3n (m)", {x, y});
    DrawPlot(page, Rect{1500, -8900, right, -14400}, "Rodillas: \xC3\xA1ngulo interior",
             "\xC3\x81ngulo (\xC2\xB0)", {kneeR, kneeL});
    page.SetFont(FontDesc{});
}
