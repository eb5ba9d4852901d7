// "Cinemática" in the window: figures digitized with real clicks appear in
// its plots with the values "Exportar CSV" writes, filled when they take part
// in the fit and hollow when capture hid them; the plots follow every new
// figure; a plot saved as PNG and SVG.
#include <QChart>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QScatterSeries>
#include <QValueAxis>
#include <cmath>
#include <sstream>

#include "app/app_fixture.h"
#include "app/kinematics_window.h"
#include "files/kinematics_csv.h"
#include "support/sample_flight.h"
#include "support/text_format.h"
#include "view/commands.h"

namespace {

QScatterSeries* Series(QChart* chart, const QString& key) {
    for (QAbstractSeries* s : chart->series()) {
        if (s->objectName() == key)
            return qobject_cast<QScatterSeries*>(s);
    }
    return nullptr;
}

class KinematicsWindowTest : public AppTest {
protected:
    void Digitize(int picture) {
        for (const Point p : sample_flight::Landmarks(picture))
            QTest::mouseClick(&Widget(), Qt::LeftButton, {}, QPoint(p.x, p.y));
    }
};

TEST_F(KinematicsWindowTest, PlotsShowTheDigitizedFiguresAsTheCsvHasThem) {
    Start();
    Frame().resize(1400, 900);
    Frame().OnCommand(cmd::kDigitize21);
    for (int f = 0; f < 3; ++f)
        Digitize(f);
    EXPECT_EQ(Frame().KinematicsWindow(), nullptr);
    Frame().OnCommand(cmd::kKinematics);
    CKinematicsWindow* window = Frame().KinematicsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Cinemática"));
    EXPECT_TRUE(window->TimeBaseText().contains("N Frames (25 por segundo)"));
    // No scale was marked: the window says its positions are pixels.
    auto* timeBase = window->findChild<QLabel*>("TimeBase");
    ASSERT_NE(timeBase, nullptr);
    EXPECT_TRUE(timeBase->text().contains(QString::fromUtf8("en píxeles")));
    // So do the units of the plots of positions and speeds; with a scale
    // they are metres.
    auto unit = [&](CKinematicsWindow::Plot plot) {
        const auto axes = window->Chart(plot)->axes(Qt::Vertical);
        return axes.isEmpty() ? QString() : axes.first()->titleText();
    };
    EXPECT_EQ(unit(CKinematicsWindow::kCgPosition), QString::fromUtf8("Posición (px)"));
    EXPECT_EQ(unit(CKinematicsWindow::kCgVelocity), QString::fromUtf8("Velocidad (px/s)"));
    EXPECT_EQ(unit(CKinematicsWindow::kTrajectories), QString::fromUtf8("Rapidez (px/s)"));
    EXPECT_EQ(unit(CKinematicsWindow::kAngles), QString::fromUtf8("Ángulo (°)"));
    View().m_scaleSetX = 1;
    window->Refresh();
    EXPECT_EQ(unit(CKinematicsWindow::kCgPosition), QString::fromUtf8("Posición (m)"));
    EXPECT_EQ(unit(CKinematicsWindow::kCgVelocity), QString::fromUtf8("Velocidad (m/s)"));
    EXPECT_EQ(unit(CKinematicsWindow::kTrajectories), QString::fromUtf8("Rapidez (m/s)"));
    EXPECT_FALSE(timeBase->text().contains(QString::fromUtf8("en píxeles")));
    View().m_scaleSetX = 0;

    // Capture hides each figure once it is complete: hollow points. Figure 1
    // shown again takes part in the fit: filled.
    View().m_figureVisible[0] = 1;
    window->Refresh();
    auto check = [&](int figures) {
        const auto rows = CsvRows(FormatKinematicsCsv(View().ComputeKinematicsNow()));
        ASSERT_EQ(rows.size(), std::size_t(figures + 1));
        QChart* chart = window->Chart(CKinematicsWindow::kCgPosition);
        QScatterSeries* in = Series(chart, "cg_y|ajuste");
        QScatterSeries* out = Series(chart, "cg_y|fuera");
        ASSERT_NE(in, nullptr);
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(in->count(), 1);
        ASSERT_EQ(out->count(), figures - 1);
        for (int r = 1; r <= figures; ++r) {
            const QPointF p = r == 1 ? in->at(0) : out->at(r - 2);
            EXPECT_EQ(p.x(), std::stod(rows[r][2])) << r;  // time (s)
            EXPECT_EQ(p.y(), std::stod(rows[r][4])) << r;  // CG y (m)
        }
        QScatterSeries* knee = Series(window->Chart(CKinematicsWindow::kAngles), "angle2|fuera");
        ASSERT_NE(knee, nullptr);  // the right knee is shown from the start
        EXPECT_EQ(knee->at(0).y(), std::stod(rows[2][8 + 42 + kKneeRight]));
    };
    check(3);
    // The plots follow the next figure as it is clicked.
    Digitize(3);
    check(4);
    // The speeds need two figures: the first speed is a number.
    QScatterSeries* speed = Series(window->Chart(CKinematicsWindow::kCgVelocity), "cg_speed|fuera");
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->count(), 3);

    // Axis labels are multiples of a round step from zero: the time axis,
    // which starts a little before the first figure's 0 s, reads "0.00" at
    // zero, never "-0.00".
    for (int plot = 0; plot < CKinematicsWindow::kPlotCount; ++plot) {
        for (QAbstractAxis* a : window->Chart(static_cast<CKinematicsWindow::Plot>(plot))->axes()) {
            auto* axis = qobject_cast<QValueAxis*>(a);
            ASSERT_NE(axis, nullptr);
            EXPECT_EQ(axis->tickType(), QValueAxis::TicksDynamic);
            EXPECT_EQ(axis->tickAnchor(), 0.0);
            const double step = axis->tickInterval();
            ASSERT_GT(step, 0.0);
            // Dynamic ticks stand a whole number of steps from the anchor.
            for (int k = static_cast<int>(std::ceil(axis->min() / step)); k * step <= axis->max();
                 ++k) {
                const double t = axis->tickAnchor() + k * step;
                EXPECT_NE(QString::number(t, 'f', 2), "-0.00") << plot << " " << t;
            }
        }
    }

    const QString png = TempPath("cg.png");
    ASSERT_TRUE(window->SavePlot(CKinematicsWindow::kCgPosition, png));
    QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(),
              QSize(CKinematicsWindow::kExportWidth, CKinematicsWindow::kExportHeight));
    EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(Qt::white));
    // Points of both quantities are drawn in their colours.
    int blue = 0, red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            auto near = [&](int r, int g, int b) {
                return std::abs(c.red() - r) + std::abs(c.green() - g) + std::abs(c.blue() - b) <
                       30;
            };
            blue += near(31, 119, 180);
            red += near(214, 39, 40);
        }
    }
    EXPECT_GT(blue, 40);
    EXPECT_GT(red, 40);

    const QString svg = TempPath("cg.svg");
    ASSERT_TRUE(window->SavePlot(CKinematicsWindow::kCgPosition, svg));
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("<svg"));
    EXPECT_TRUE(text.contains(QString::fromUtf8("Centro de gravedad").toUtf8()));

    // A trajectory timed by a film's frames, under figures timed by
    // "N Frames": the window says so.
    EXPECT_FALSE(timeBase->text().contains("Trayectorias"));
    View().m_trajectories[0][0] = Point{10, 10};
    View().m_trajectories[0][1] = Point{20, 10};
    View().m_trajectoryMax[0] = 2;
    View().m_trajectoryStamps[0] = CVorView::FilmStamp{0, 0.0};
    View().m_trajectoryStamps[1] = CVorView::FilmStamp{2, 0.08};
    window->Refresh();
    EXPECT_TRUE(timeBase->text().contains("N Frames (25 por segundo)"));
    EXPECT_TRUE(timeBase->text().contains(
        QString::fromUtf8("Trayectorias marcadas en un vídeo: el instante del fotograma")))
        << timeBase->text().toStdString();
}

}  // namespace
