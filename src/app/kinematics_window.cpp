/*
 * Draws the view's kinematics as four charts in tabs and exports them as PNG or SVG. Refresh takes
 * one Kinematics result from the view, keeps it in m_kinematics and redraws every chart from that
 * copy; RefreshIfChanged does so only when a text signature of the data differs. Each drawing goes
 * through Fill, which picks a function that adds series to a PlotBuilder, whose destructor sets
 * the axis ranges. Exports call the same Fill on a chart of their own, so they show the data last
 * refreshed and leave the charts on the screen alone.
 */
#include "app/kinematics_window.h"

#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <functional>

#include "base/c_locale.h"
#include "files/kinematics_csv.h"
#include "view/recent_files.h"
#include "view/view.h"

namespace {

constexpr int kFitSamples = 100;

// Indexed by angle number, like kJointAngleNames, so an angle keeps its color whichever others are
// shown.
const QColor kAngleColors[kJointAngleCount] = {
    QColor(31, 119, 180), QColor(174, 199, 232), QColor(214, 39, 40),   QColor(255, 152, 150),
    QColor(44, 160, 44),  QColor(152, 223, 138), QColor(148, 103, 189), QColor(197, 176, 213),
    QColor(140, 86, 75),  QColor(196, 156, 148), QColor(50, 50, 50),
};
const QColor kTrajectoryColors[] = {
    QColor(31, 119, 180),  QColor(255, 127, 14), QColor(44, 160, 44),   QColor(214, 39, 40),
    QColor(148, 103, 189), QColor(140, 86, 75),  QColor(227, 119, 194), QColor(127, 127, 127),
};

// The ranges the axes must cover, grown by every point a plot adds.
struct Extent {
    // The limits start inverted, so the first point sets both ends. While nothing was added t0
    // stays above t1, which is how ~PlotBuilder recognizes an empty chart.
    double t0 = INFINITY, t1 = -INFINITY, v0 = INFINITY, v1 = -INFINITY;
    void Add(double t, double v) {
        t0 = std::min(t0, t);
        t1 = std::max(t1, t);
        v0 = std::min(v0, v);
        v1 = std::max(v1, v);
    }
};

// A chart being filled: its series share one time axis and one value axis.
class PlotBuilder {
public:
    // The axes join the chart here, before any series exists, because Attach can only tie a series
    // to axes the chart already has. The chart owns them from then on.
    PlotBuilder(QChart* chart, const QString& title, const QString& unit) : m_chart(chart) {
        chart->setTitle(title);
        chart->legend()->setAlignment(Qt::AlignBottom);
        m_time = new QValueAxis;
        m_time->setTitleText(QString::fromUtf8("Tiempo (s)"));
        m_value = new QValueAxis;
        m_value->setTitleText(unit);
        chart->addAxis(m_time, Qt::AlignBottom);
        chart->addAxis(m_value, Qt::AlignLeft);
    }
    // The ranges are known only after the last series, so they are set on destruction. A builder
    // must go out of scope before its chart is rendered, as it does at the end of each filling
    // function.
    ~PlotBuilder() {
        double t0 = m_extent.t0, t1 = m_extent.t1, v0 = m_extent.v0, v1 = m_extent.v1;
        // No points at all: the axis gets 0 to 1 in place of infinite limits.
        if (!(t0 <= t1)) {
            t0 = 0;
            t1 = 1;
        }
        if (!(v0 <= v1)) {
            v0 = 0;
            v1 = 1;
        }
        // A margin keeps the outer markers off the frame: times from 0 to 2 s give 0.08 s on each
        // side, so -0.08 to 2.08. A single time has no width to take a share of and gets half a
        // second each way.
        const double padT = t1 > t0 ? (t1 - t0) * 0.04 : 0.5;
        const double padV = v1 > v0 ? (v1 - v0) * 0.06 : 0.5;
        m_time->setRange(t0 - padT, t1 + padT);
        m_value->setRange(v0 - padV, v1 + padV);
        m_time->applyNiceNumbers();
        m_value->applyNiceNumbers();
        // Must follow applyNiceNumbers, whose range and tick count the step is computed from.
        TicksFromZero(m_time);
        TicksFromZero(m_value);
    }

    // Ticks counted from zero by a round step: labels are the step's
    // multiples ("-0.10", "0.00", "0.10"), never "-0.00" from a step
    // that is not exact in binary.
    static void TicksFromZero(QValueAxis* axis) {
        const int n = axis->tickCount();
        const double raw = n > 1 ? (axis->max() - axis->min()) / (n - 1) : 0.0;
        // An axis without a positive, finite step keeps the ticks it has; the logarithm below
        // needs a value above zero.
        if (!(raw > 0.0) || !std::isfinite(raw))
            return;
        // Rounds the step to three significant digits. With 5 ticks over 0 to 0.8, raw is about
        // 0.2, its logarithm rounds down to -1, unit is 0.001 and step is 200 units, or 0.2.
        const double unit = std::pow(10.0, std::floor(std::log10(raw)) - 2);
        const double step = std::round(raw / unit) * unit;
        axis->setTickAnchor(0.0);
        axis->setTickInterval(step);
        // The anchor and the interval take effect only with dynamic ticks.
        axis->setTickType(QValueAxis::TicksDynamic);
    }

    // One quantity of the figures: filled points for those in the fit,
    // hollow ones for the others; both named `key` ("|ajuste", "|fuera").
    void Points(const QString& name, const QString& key, const QColor& color,
                const std::vector<FigureKinematics>& figures,
                const std::function<double(const FigureKinematics&)>& value) {
        QScatterSeries* in = Scatter(name, key + "|ajuste", color, true);
        QScatterSeries* out = Scatter(name, key + "|fuera", color, false);
        for (const FigureKinematics& f : figures) {
            const double v = value(f);
            // A figure lacking a finite time or value is left out of this quantity only. An
            // infinity let through would also stretch the extent and ruin the axis range.
            if (!std::isfinite(f.time) || !std::isfinite(v))
                continue;
            (f.inFit ? in : out)->append(f.time, v);
            m_extent.Add(f.time, v);
        }
        // One legend entry a quantity: the hollow points share the filled one's.
        Attach(in, true);
        Attach(out, false);
    }

    // A curve of time over [t0, t1].
    void Curve(const QString& name, const QString& key, const QColor& color, double t0, double t1,
               const std::function<double(double)>& value) {
        auto* s = new QLineSeries;
        s->setName(name);
        s->setObjectName(key);
        s->setPen(QPen(color, 1.5, Qt::DashLine));
        // Both ends are included, so 100 steps make 101 points: from 0 to 2 s they lie 0.02 s
        // apart, the last one exactly on t1.
        for (int i = 0; i <= kFitSamples; ++i) {
            const double t = t0 + (t1 - t0) * i / kFitSamples;
            const double v = value(t);
            if (std::isfinite(v)) {
                s->append(t, v);
                m_extent.Add(t, v);
            }
        }
        Attach(s, true);
    }

    // A polyline with its points (trajectory speeds).
    void Line(const QString& name, const QString& key, const QColor& color,
              const std::vector<QPointF>& points) {
        auto* s = new QLineSeries;
        s->setName(name);
        s->setObjectName(key);
        s->setPen(QPen(color, 1.5));
        s->setPointsVisible(true);
        // Nothing is filtered here, unlike in Points and Curve: the caller must pass finite
        // points, as FillTrajectories does.
        for (const QPointF& p : points) {
            s->append(p);
            m_extent.Add(p.x(), p.y());
        }
        Attach(s, true);
    }

private:
    QScatterSeries* Scatter(const QString& name, const QString& key, const QColor& color,
                            bool filled) {
        auto* s = new QScatterSeries;
        s->setName(name);
        s->setObjectName(key);
        s->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        s->setMarkerSize(8);
        s->setBorderColor(color);
        s->setPen(QPen(color, 1.5));
        s->setBrush(filled ? QBrush(color) : QBrush(Qt::NoBrush));
        return s;
    }
    void Attach(QAbstractSeries* s, bool inLegend) {
        // The series must be in the chart before an axis can be attached to it and before the
        // legend has a marker for it. The chart also takes ownership here.
        m_chart->addSeries(s);
        s->attachAxis(m_time);
        s->attachAxis(m_value);
        if (!inLegend) {
            for (QLegendMarker* m : m_chart->legend()->markers(s))
                m->setVisible(false);
        }
    }

    QChart* m_chart;
    QValueAxis* m_time = nullptr;
    QValueAxis* m_value = nullptr;
    Extent m_extent;
};

// The times the fit's curves run over: those of the figures in the fit.
bool FitSpan(const Kinematics& k, double& t0, double& t1) {
    t0 = INFINITY;
    t1 = -INFINITY;
    for (const FigureKinematics& f : k.figures) {
        if (f.inFit && std::isfinite(f.time)) {
            t0 = std::min(t0, f.time);
            t1 = std::max(t1, f.time);
        }
    }
    return k.fit.valid && t0 < t1;
}

void FillCgPosition(QChart* chart, const Kinematics& k) {
    PlotBuilder b(chart, QString::fromUtf8("Centro de gravedad: posición"),
                  QString::fromUtf8(k.inPixels ? "Posición (px)" : "Posición (m)"));
    b.Points("x", "cg_x", QColor(31, 119, 180), k.figures,
             [](const FigureKinematics& f) { return f.cg.x; });
    b.Points("y", "cg_y", QColor(214, 39, 40), k.figures,
             [](const FigureKinematics& f) { return f.cg.y; });
    double t0, t1;
    if (FitSpan(k, t0, t1)) {
        const FitCurves fit = k.fit;
        b.Curve("x (ajuste)", "cg_x|curva", QColor(31, 119, 180), t0, t1,
                [fit](double t) { return fit.X(t); });
        b.Curve("y (ajuste)", "cg_y|curva", QColor(214, 39, 40), t0, t1,
                [fit](double t) { return fit.Y(t); });
    }
}

void FillCgVelocity(QChart* chart, const Kinematics& k) {
    PlotBuilder b(chart, QString::fromUtf8("Centro de gravedad: velocidad"),
                  QString::fromUtf8(k.inPixels ? "Velocidad (px/s)" : "Velocidad (m/s)"));
    b.Points("vx", "cg_vx", QColor(31, 119, 180), k.figures,
             [](const FigureKinematics& f) { return f.vx; });
    b.Points("vy", "cg_vy", QColor(214, 39, 40), k.figures,
             [](const FigureKinematics& f) { return f.vy; });
    b.Points("rapidez", "cg_speed", QColor(44, 160, 44), k.figures,
             [](const FigureKinematics& f) { return f.speed; });
    double t0, t1;
    if (FitSpan(k, t0, t1)) {
        const FitCurves fit = k.fit;
        // The fitted horizontal velocity does not depend on time, so this curve is a level line.
        b.Curve("vx (ajuste)", "cg_vx|curva", QColor(31, 119, 180), t0, t1,
                [fit](double) { return fit.vx; });
        b.Curve("vy (ajuste)", "cg_vy|curva", QColor(214, 39, 40), t0, t1,
                [fit](double t) { return fit.Vy(t); });
        // The fitted speed is the length of the fitted velocity vector, not a separate fit to the
        // speed points.
        b.Curve("rapidez (ajuste)", "cg_speed|curva", QColor(44, 160, 44), t0, t1,
                [fit](double t) { return std::hypot(fit.vx, fit.Vy(t)); });
    }
}

// `shown` is indexed up to kJointAngleCount - 1, so it must have that many entries; ShownAngles
// makes it that long.
void FillAngles(QChart* chart, const Kinematics& k, const std::vector<bool>& shown) {
    PlotBuilder b(chart, QString::fromUtf8("Ángulos"), QString::fromUtf8("Ángulo (°)"));
    for (int a = 0; a < kJointAngleCount; ++a) {
        if (!shown[a])
            continue;
        b.Points(QString::fromUtf8(kJointAngleNames[a]), QString("angle%1").arg(a), kAngleColors[a],
                 k.figures, [a](const FigureKinematics& f) { return f.angles[a]; });
    }
}

void FillTrajectories(QChart* chart, const Kinematics& k) {
    PlotBuilder b(chart, QString::fromUtf8("Trayectorias: rapidez"),
                  QString::fromUtf8(k.inPixels ? "Rapidez (px/s)" : "Rapidez (m/s)"));
    std::size_t i = 0;
    while (i < k.trajectoryPoints.size()) {
        // One line is drawn per run of neighboring points with the same trajectory number, so the
        // points of a trajectory must stand together in the vector. The inner loop takes at least
        // this point, which guarantees that the outer one ends.
        const int t = k.trajectoryPoints[i].trajectory;
        std::vector<QPointF> points;
        for (; i < k.trajectoryPoints.size() && k.trajectoryPoints[i].trajectory == t; ++i) {
            const TrajectoryPointKinematics& p = k.trajectoryPoints[i];
            if (std::isfinite(p.time) && std::isfinite(p.speed))
                points.emplace_back(p.time, p.speed);
        }
        // Numbers count from 0 in the data and from 1 in names and keys. The eight colors repeat:
        // trajectory 8 is shown as "Tray 9" in the first color again.
        b.Line(QString("Tray %1").arg(t + 1), QString("trajectory%1").arg(t + 1),
               kTrajectoryColors[t % 8], points);
    }
}

// `angles` is read for the angle plot alone, which is why the other drawing methods may pass an
// empty vector.
void Fill(QChart* chart, CKinematicsWindow::Plot plot, const Kinematics& k,
          const std::vector<bool>& angles) {
    switch (plot) {
        case CKinematicsWindow::kCgPosition:
            FillCgPosition(chart, k);
            break;
        case CKinematicsWindow::kCgVelocity:
            FillCgVelocity(chart, k);
            break;
        case CKinematicsWindow::kAngles:
            FillAngles(chart, k, angles);
            break;
        default:
            FillTrajectories(chart, k);
            break;
    }
}

}  // namespace

CKinematicsWindow::CKinematicsWindow(const CVorView& view, QWidget* parent)
    : QDockWidget(QString::fromUtf8("Cinemática"), parent), m_view(view) {
    setObjectName("Kinematics");
    // Build must come first: Refresh writes to the label, the charts and the angle list it
    // creates.
    Build();
    Refresh();
}

void CKinematicsWindow::Build() {
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    m_timeBase = new QLabel(body);
    m_timeBase->setObjectName("TimeBase");
    m_timeBase->setWordWrap(true);
    layout->addWidget(m_timeBase);

    m_tabs = new QTabWidget(body);
    const char* tabNames[kPlotCount] = {"Posición CG", "Velocidad CG", "Ángulos", "Trayectorias"};
    // Tabs are added in Plot order, since CurrentPlot and SetCurrentPlot convert directly between
    // tab index and Plot.
    for (int p = 0; p < kPlotCount; ++p) {
        m_charts[p] = new QChartView(new QChart, body);
        m_charts[p]->setRenderHint(QPainter::Antialiasing);
        m_charts[p]->setMinimumSize(360, 260);
        QWidget* page = m_charts[p];
        // The angle tab holds a page with the check list beside the chart, while m_charts still
        // points to the chart view itself.
        if (p == kAngles) {
            page = new QWidget(body);
            auto* row = new QHBoxLayout(page);
            row->setContentsMargins(0, 0, 0, 0);
            m_angleChoice = new QListWidget(page);
            m_angleChoice->setObjectName("AngleChoice");
            for (int a = 0; a < kJointAngleCount; ++a) {
                auto* item = new QListWidgetItem(QString::fromUtf8(kJointAngleNames[a]));
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                const bool shown = a == kKneeRight || a == kKneeLeft || a == kTrunkInclination;
                item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
                m_angleChoice->addItem(item);
            }
            m_angleChoice->setMaximumWidth(170);
            // Ticking an angle redraws its chart from the stored m_kinematics, without computing
            // anything again.
            connect(m_angleChoice, &QListWidget::itemChanged, this, [this] { DrawAngles(); });
            row->addWidget(m_angleChoice);
            row->addWidget(m_charts[p], 1);
        }
        m_tabs->addTab(page, QString::fromUtf8(tabNames[p]));
    }
    layout->addWidget(m_tabs, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(
        QString::fromUtf8("Puntos rellenos: figuras del ajuste (visibles); huecos: las demás."),
        body));
    bottom->addStretch(1);
    auto* png = new QPushButton(QString::fromUtf8("Guardar PNG…"), body);
    auto* svg = new QPushButton(QString::fromUtf8("Guardar SVG…"), body);
    connect(png, &QPushButton::clicked, this,
            [this] { SaveCurrentPlotAs("Imagen PNG (*.png)|*.png||", ".png"); });
    connect(svg, &QPushButton::clicked, this,
            [this] { SaveCurrentPlotAs("Dibujo SVG (*.svg)|*.svg||", ".svg"); });
    bottom->addWidget(png);
    bottom->addWidget(svg);
    layout->addLayout(bottom);
    setWidget(body);
}

namespace {

// Everything the plots are drawn from, as text: equal texts draw equal plots.
std::string Signature(const Kinematics& k) {
    std::string s = FormatKinematicsCsv(k) + FormatTrajectoriesCsv(k);
    // 17 significant digits tell any two different doubles apart, so even the smallest change of
    // the fit changes the signature.
    s += FormatCLocale("%d %d %.17g %.17g %.17g %.17g", int(k.timeBase), int(k.fit.valid), k.fit.x0,
                       k.fit.vx, k.fit.a, k.fit.b);
    // A figure that enters or leaves the fit moves between filled and hollow points, so the flags
    // count as drawn data.
    for (const FigureKinematics& f : k.figures)
        s += f.inFit ? '1' : '0';
    return s;
}

}  // namespace

void CKinematicsWindow::RefreshIfChanged() {
    if (Signature(m_view.ComputeKinematicsNow()) != m_drawn)
        Refresh();
}

void CKinematicsWindow::Refresh() {
    // Stored before anything else, because TimeBaseText and the four drawing methods all read
    // m_kinematics.
    m_kinematics = m_view.ComputeKinematicsNow();
    m_drawn = Signature(m_kinematics);
    QString text = TimeBaseText();
    // Without a scale of set 0 the fit and the plots are in picture pixels
    // (their axes say px): said here, where the time base is.
    if (m_kinematics.inPixels)
        text += QString::fromUtf8(
            "\nSin escala (Escala x / Escala y): las posiciones están en píxeles, no en metros.");
    m_timeBase->setText(text);
    DrawCgPosition();
    DrawCgVelocity();
    DrawAngles();
    DrawTrajectories();
}

namespace {

std::vector<bool> ShownAngles(const QListWidget* list) {
    // The vector has its full length even if the list is shorter; angles without an item count as
    // hidden.
    std::vector<bool> shown(kJointAngleCount, false);
    for (int a = 0; a < kJointAngleCount && a < list->count(); ++a)
        shown[a] = list->item(a)->checkState() == Qt::Checked;
    return shown;
}

// A chart view's chart emptied for a new drawing (a new chart: axes and
// series are its children).
QChart* FreshChart(QChartView* view) {
    auto* chart = new QChart;
    QChart* old = view->chart();
    // setChart hands the previous chart back to the caller, so it is deleted here, once the view
    // no longer uses it. A pointer obtained from Chart() is therefore dead after the next redraw
    // of that plot.
    view->setChart(chart);
    delete old;
    return chart;
}

}  // namespace

void CKinematicsWindow::DrawCgPosition() {
    Fill(FreshChart(m_charts[kCgPosition]), kCgPosition, m_kinematics, {});
}
void CKinematicsWindow::DrawCgVelocity() {
    Fill(FreshChart(m_charts[kCgVelocity]), kCgVelocity, m_kinematics, {});
}
void CKinematicsWindow::DrawAngles() {
    Fill(FreshChart(m_charts[kAngles]), kAngles, m_kinematics, ShownAngles(m_angleChoice));
}
void CKinematicsWindow::DrawTrajectories() {
    Fill(FreshChart(m_charts[kTrajectories]), kTrajectories, m_kinematics, {});
}

void CKinematicsWindow::ShowAngle(int angle, bool shown) {
    if (angle < 0 || angle >= m_angleChoice->count())
        return;
    // No drawing call is needed: a changed check state emits itemChanged, which is connected to
    // DrawAngles.
    m_angleChoice->item(angle)->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
}

QChart* CKinematicsWindow::Chart(Plot plot) const {
    return m_charts[plot]->chart();
}

CKinematicsWindow::Plot CKinematicsWindow::CurrentPlot() const {
    // currentIndex is -1 when no tab is current; the clamp turns that into the first plot.
    return static_cast<Plot>(std::clamp(m_tabs->currentIndex(), 0, kPlotCount - 1));
}

void CKinematicsWindow::SetCurrentPlot(Plot plot) {
    m_tabs->setCurrentIndex(plot);
}

QString CKinematicsWindow::TimeBaseText() const {
    std::string text = CVorView::TimeBaseText(m_kinematics.timeBase, m_view.m_framesPerSecond);
    const std::string trajectories =
        CVorView::TrajectoryTimeText(m_kinematics, m_view.m_framesPerSecond);
    if (!trajectories.empty())
        text += "\n" + trajectories;
    return QString::fromStdString(text);
}

namespace {

// A chart view of its own for an export, laid out at `size` without
// appearing on the screen (the chart's layout runs from the event loop).
void LayOut(QChartView& view, QSize size) {
    // Set before show(), so the view gets a real layout without a window appearing.
    view.setAttribute(Qt::WA_DontShowOnScreen, true);
    view.setRenderHint(QPainter::Antialiasing);
    view.setFrameShape(QFrame::NoFrame);
    view.resize(size);
    view.show();
    // Runs several rounds because handling one layout event can post another. The program's other
    // pending events are delivered here as well.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

}  // namespace

QImage CKinematicsWindow::Render(Plot plot, QSize size) const {
    auto* chart = new QChart;
    Fill(chart, plot, m_kinematics, ShownAngles(m_angleChoice));
    QChartView view(chart);
    LayOut(view, size);
    QImage image(size, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before painting.
    image.fill(Qt::white);
    QPainter painter(&image);
    view.render(&painter);
    return image;
}

bool CKinematicsWindow::SavePlot(Plot plot, const QString& path) const {
    const QSize size(kExportWidth, kExportHeight);
    // The path alone decides the format: whatever does not end in .svg, in upper or lower case, is
    // written as PNG.
    if (!path.endsWith(".svg", Qt::CaseInsensitive))
        return Render(plot, size).save(path, "PNG");
    auto* chart = new QChart;
    Fill(chart, plot, m_kinematics, ShownAngles(m_angleChoice));
    QChartView view(chart);
    LayOut(view, size);
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(chart->title());
    QPainter painter;
    // begin() is called explicitly so that a file that cannot be opened for writing is reported as
    // a failure.
    if (!painter.begin(&svg))
        return false;
    view.render(&painter);
    return painter.end();
}

void CKinematicsWindow::SaveCurrentPlotAs(const char* filter, const char* extension) {
    // The program's own save dialog, in the folder results were last saved
    // in ("Exportar CSV", "Trayectorias" > "Grabar").
    const std::string chosen = m_view.m_platform.FileDialog(
        FileDialogOptions{false, extension + 1, "", filter,
                          LastDialogFolder(m_view.m_platform, DialogFolder::Results)});
    if (chosen.empty())
        return;
    // Remembered before saving, so the next dialog starts in this folder even if the write fails.
    RememberDialogFolder(m_view.m_platform, DialogFolder::Results, chosen);
    QString path = QString::fromStdString(chosen);
    // Makes the format follow the button pressed, since SavePlot looks only at the path: "salto"
    // becomes "salto.png", and "salto.svg" chosen for a PNG becomes "salto.svg.png".
    if (!path.endsWith(extension, Qt::CaseInsensitive))
        path += extension;
    if (!SavePlot(CurrentPlot(), path))
        m_view.m_platform.MessageBox("No se ha podido grabar el fichero :\n" + path.toStdString());
}
