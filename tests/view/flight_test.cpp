// The flight fit on a synthetic flight with a known take-off: vx = 9.81 and
// vy = 19.62 m/s (angle atan 2), sampled at t = 0..4 s on a 4.905 m per
// 1000 pixel scale with height growing upwards, so every centre of gravity
// falls on a whole pixel.
#include <cerrno>
#include <cmath>

#include "files/kinematics_csv.h"
#include "files/safe_file_writer.h"
#include "support/sample_flight.h"
#include "support/temp_folder.h"
#include "support/view_fixture.h"

namespace {

class FlightTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        view->m_refPointsX = {Point{0, 0}, Point{1000, 0}};
        view->m_refPointsY = {Point{0, 1000}, Point{0, 0}};  // clicked upwards
        view->m_refLengthX = 4.905;
        view->m_refLengthY = 4.905;
        view->m_origin = Point{100, 5000};
        for (int t = 0; t <= 4; ++t) {
            // x = 9.81 t m = 2000 t px; height = 19.62 t - 4.905 t^2 m = 4000 t - 1000 t^2 px.
            view->m_figureCg[t] = Point{100 + 2000 * t, 5000 - (4000 * t - 1000 * t * t)};
            view->m_figureVisible[t] = 1;
            view->m_figures[t].fill(Point{7, 7});  // complete: every landmark captured
        }
    }
    void AnswerTimes(double first) {
        platform.QueueAnswer<CFlightTimesDlg>([first](CFlightTimesDlg& d) {
            for (int t = 0; t <= 4; ++t)
                d.m_timeText[t] = std::to_string(first + t);
        });
    }
};

TEST_F(FlightTest, KnownTakeoffVelocityAndFlightPath) {
    AnswerTimes(0.0);
    view->OnCommand(cmd::kTrayCubic);
    EXPECT_EQ(view->m_fitInvalid, 0);
    EXPECT_NEAR(view->m_horizontalCoef[1], 9.81, 1e-9);
    EXPECT_NEAR(view->m_horizontalCoef[0], 0.0, 1e-9);
    EXPECT_NEAR(view->m_verticalCoef[1], 19.62, 1e-9);
    EXPECT_NEAR(view->m_verticalCoef[0], 0.0, 1e-9);
    EXPECT_EQ(view->m_verticalCoef[2], 0.0);
    // y = 2 x - (4.905 / 9.81^2) x^2
    EXPECT_NEAR(view->m_flightPathCoef[0], 0.0, 1e-8);
    EXPECT_NEAR(view->m_flightPathCoef[1], 2.0, 1e-9);
    EXPECT_NEAR(view->m_flightPathCoef[2], -4.905 / (9.81 * 9.81), 1e-12);
    EXPECT_EQ(platform.takeoff.controls, (std::vector<std::string>{"9.810", "19.620", "63.435"}));
    EXPECT_TRUE(platform.takeoff.visible);
    EXPECT_EQ(view->m_cgSex, 0);  // "Mujer" is where the dialog starts
}

TEST_F(FlightTest, VyAddsGravityTimesTheFirstFiguresTime) {
    AnswerTimes(1.0);  // the same flight, clock started one second earlier
    view->OnCommand(cmd::kTrayCubic);
    // y = a + b t - 4.905 t^2 with t = s + 1: b = 19.62 + 9.81.
    EXPECT_NEAR(view->m_verticalCoef[1], 29.43, 1e-9);
    EXPECT_EQ(platform.takeoff.controls[1], "39.240");  // b + 9.81 * t0, a plus sign
}

TEST_F(FlightTest, MissingHorizontalLengthBorrowsTheVerticalReference) {
    view->m_refLengthX = 0.0;
    AnswerTimes(0.0);
    view->OnCommand(cmd::kTrayCubic);  // no message: both axes use 4.905 / -1000
    EXPECT_NEAR(view->m_horizontalCoef[1], -9.81, 1e-9);
    EXPECT_NEAR(view->m_verticalCoef[1], 19.62, 1e-9);
}

TEST_F(FlightTest, ZeroScaleFallsBackTo1To1WithItsMessage) {
    view->m_refLengthX = 0.0;
    view->m_refLengthY = 0.0;
    platform.ExpectMessage("La escala seleccionada no es correcta. \n Se usará escala 1:1");
    AnswerTimes(0.0);
    view->OnCommand(cmd::kTrayCubic);
    EXPECT_NEAR(view->m_horizontalCoef[1], 2000.0, 1e-6);  // pixels per second
    EXPECT_EQ(platform.messages.size(), 1u);
}

TEST_F(FlightTest, HiddenFiguresDoNotTakePartAndTwoAreNotEnough) {
    for (int t = 2; t <= 4; ++t)
        view->m_figureVisible[t] = 0;
    view->m_flightPathCoef = {1, 2, 3, 4};
    AnswerTimes(0.0);
    platform.ExpectMessage("No existe solución Unica");
    view->OnCommand(cmd::kTrayCubic);
    EXPECT_EQ(view->m_fitInvalid, 1);
    EXPECT_EQ(view->m_flightPathCoef, (std::array<double, 4>{1, 2, 3, 4}));
    EXPECT_FALSE(platform.takeoff.exists);
}

TEST_F(FlightTest, IncompleteVisibleFiguresStayOutAndPaneZeroSaysHowMany) {
    // An empty visible figure and one with a missing landmark would pull the
    // fit towards pixel (0, 0): the fit is the same as without them.
    view->m_figureVisible[5] = 1;
    view->m_figureVisible[6] = 1;
    view->m_figures[6].fill(Point{9, 9});
    view->m_figures[6][kVertex] = Point{0, 9};
    view->m_figureCg[6] = Point{9, 9};
    AnswerTimes(0.0);
    view->OnCommand(cmd::kTrayCubic);
    EXPECT_NEAR(view->m_horizontalCoef[1], 9.81, 1e-9);
    EXPECT_NEAR(view->m_verticalCoef[1], 19.62, 1e-9);
    EXPECT_EQ(platform.panes[0], "2 figuras sin completar no entran en el ajuste");

    // Two complete figures are not enough, whatever else is visible.
    for (int t = 2; t <= 4; ++t)
        view->m_figures[t][kRightToe] = Point{0, 0};
    AnswerTimes(0.0);
    platform.ExpectMessage("No existe solución Unica");
    view->OnCommand(cmd::kTrayCubic);
    EXPECT_EQ(view->m_fitInvalid, 1);
    EXPECT_EQ(platform.panes[0], "5 figuras sin completar no entran en el ajuste");
}

// The sample's flight digitized in the window's way: the scale marked on the
// sand's marks, the 12 figures clicked, all shown, the times typed.
class SampleFlightTest : public ViewTest {
protected:
    void MarkScale(int command, Point first, Point second) {
        QueueScaleAnswer(platform, "1");
        view->OnCommand(command);
        Paint();
        ClickAndPaint(first.x, first.y);
        ClickAndPaint(second.x, second.y);
    }
    void DigitizeAndFit() {
        view->OnCommand(cmd::kDigitize21);
        Paint();
        for (int f = 0; f < sample_flight::kPictures; ++f) {
            for (const Point p : sample_flight::Landmarks(f))
                ClickAndPaint(p.x, p.y);
        }
        // Capture hid the completed figures; show them all, and the empty
        // active one with them.
        platform.QueueAnswer<CFigureVisibilityDlg>([](CFigureVisibilityDlg& d) {
            for (int f = 0; f <= sample_flight::kPictures; ++f)
                d.m_showFigure[f] = 1;
        });
        view->OnCommand(cmd::kFigureVisibility);
        Paint();
        platform.QueueAnswer<CFlightTimesDlg>([](CFlightTimesDlg& d) {
            for (int f = 0; f < sample_flight::kPictures; ++f)
                d.m_timeText[f] = std::to_string(f / sample_flight::kFramesPerSecond);
        });
        view->OnCommand(cmd::kTrayCubic);
    }
};

TEST_F(SampleFlightTest, TakeoffIsTheTruthWhicheverWayTheScaleWasMarked) {
    using namespace sample_flight;
    const Point low{460, 430};
    const Point high{460, 280};  // one metre above `low`
    struct Case {
        const char* name;
        std::vector<std::tuple<int, Point, Point>> scales;
    };
    const Case cases[] = {
        {"Escala x alone", {{cmd::kScaleX, kMarkLeft, kMarkRight}}},
        {"Escala x alone, marked right to left", {{cmd::kScaleX, kMarkRight, kMarkLeft}}},
        {"Escala y alone, bottom to top", {{cmd::kScaleY, low, high}}},
        {"Escala x, then Escala y bottom to top",
         {{cmd::kScaleX, kMarkLeft, kMarkRight}, {cmd::kScaleY, low, high}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view = std::make_unique<CVorView>(platform);
        for (const auto& [command, first, second] : c.scales)
            MarkScale(command, first, second);
        DigitizeAndFit();
        ASSERT_EQ(view->m_fitInvalid, 0);
        const double sign = std::get<1>(c.scales[0]).x > std::get<2>(c.scales[0]).x ? -1.0 : 1.0;
        EXPECT_NEAR(view->m_horizontalCoef[1], sign * kVx, 0.01 * kVx);
        EXPECT_NEAR(view->m_verticalCoef[1], kVy, 0.01 * kVy);
        const double angle = std::atan2(view->m_verticalCoef[1], sign * view->m_horizontalCoef[1]);
        EXPECT_NEAR(angle * 180.0 / M_PI, TrueAngle(), 0.5);
        EXPECT_EQ(platform.panes[0], "1 figuras sin completar no entran en el ajuste");
    }
}

TEST_F(SampleFlightTest, ExportCsvTakesTheTypedTimesOnceConfirmedAndTheRateBefore) {
    MarkScale(cmd::kScaleX, sample_flight::kMarkLeft, sample_flight::kMarkRight);
    view->m_framesPerSecond = 50;
    EXPECT_EQ(view->ComputeKinematicsNow().timeBase, TimeBase::FrameRate);
    DigitizeAndFit();  // times typed at 25 a second
    TempFolder folder;
    platform.QueuePath("SaveFile", true, folder / "salto.csv");
    view->OnCommand(cmd::kExportCsv);
    ASSERT_EQ(platform.fileDialogs.size(), 1u);
    EXPECT_FALSE(platform.fileDialogs[0].open);
    EXPECT_EQ(platform.fileDialogs[0].defaultExt, "csv");
    const Kinematics k = view->ComputeKinematicsNow();
    EXPECT_EQ(k.timeBase, TimeBase::FlightTimes);
    EXPECT_EQ(ReadFile(folder / "salto.csv"), FormatKinematicsCsv(k));
    EXPECT_TRUE(FileExists(folder / "salto_trayectorias.csv"));
    ASSERT_EQ(k.figures.size(), 12u);
    EXPECT_DOUBLE_EQ(k.figures[11].time, 11 / 25.0);
    EXPECT_TRUE(k.fit.valid);
    // The fit's curve passes through the centres of gravity it was made of.
    EXPECT_NEAR(k.fit.Y(k.figures[4].time), k.figures[4].cg.y, 0.02);

    // A new analysis forgets the typed times.
    platform.QueueAnswer("SaveChanges", DialogAnswer{DialogAnswer::No, {}, {}});
    view->OnCommand(cmd::kResetData);
    EXPECT_EQ(view->ComputeKinematicsNow().timeBase, TimeBase::FrameRate);

    // A file that cannot be written is told, with its name.
    platform.QueuePath("SaveFile", true, folder / "no/such/folder.csv");
    platform.ExpectMessage(SaveFailureMessage(folder / "no/such/folder.csv", ENOENT));
    view->OnCommand(cmd::kExportCsv);
}

TEST_F(FlightTest, CancelledTimesEndTheFitButInvalidateIt) {
    view->m_fitInvalid = 0;
    platform.QueueAnswer<CFlightTimesDlg>(DialogAnswer::Cancel);
    view->OnCommand(cmd::kTrayCubic);
    EXPECT_EQ(view->m_fitInvalid, 1);
    EXPECT_EQ(view->m_figureTime[0], 0.0);
    EXPECT_FALSE(platform.takeoff.exists);
}

TEST_F(FlightTest, HombreRecomputesOnlyTheFigureBeforeTheActiveOne) {
    view->m_figures[0].fill(Point{300, 100});
    view->m_figures[1].fill(Point{300, 100});
    view->m_figureCg[0] = Point{299, 99};
    view->m_figureCg[1] = Point{299, 99};
    view->m_activeFigure = 2;
    platform.QueueAnswer<CFlightTimesDlg>([](CFlightTimesDlg& d) { d.m_sexChoice = 0; });
    // Two figures standing still are no flight: the fit says so for both
    // coordinates.
    platform.ExpectMessage("No existe solución Unica");
    platform.ExpectMessage("No existe solución Unica");
    view->OnCommand(cmd::kTrayCubic);
    EXPECT_EQ(view->m_cgSex, 1);
    EXPECT_EQ(view->m_figureCg[1], (Point{300, 100}));
    EXPECT_EQ(view->m_figureCg[0], (Point{299, 99}));
}

}  // namespace
