// The flight fit on a synthetic flight with a known take-off: vx = 9.81 and
// vy = 19.62 m/s (angle atan 2), sampled at t = 0..4 s on a 4.905 m per
// 1000 pixel scale with height growing upwards, so every centre of gravity
// falls on a whole pixel.
#include <cmath>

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
