// The flight fit on a synthetic flight with a known take-off (vx = 9.81,
// vy = 19.62 m/s at t = 0..4 s, 4.905 m per 1000 pixels, height upwards), its
// scale rules, and the degenerate cases: too few figures, one common time.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/flight_fit.h"

namespace {

const Rect kScreen{0, 0, 1024, 768};

void MakeFlight(AnalysisState& s) {
    s.m_refPointsX = {Point{0, 0}, Point{1000, 0}};
    s.m_refPointsY = {Point{0, 1000}, Point{0, 0}};
    s.m_refLengthX = 4.905;
    s.m_refLengthY = 4.905;
    s.m_origin = Point{100, 5000};
    for (int t = 0; t <= 4; ++t) {
        s.m_figureCg[t] = Point{100 + 2000 * t, 5000 - (4000 * t - 1000 * t * t)};
        s.m_figureVisible[t] = 1;
        s.m_figures[t].fill(Point{7, 7});  // complete: every landmark captured
        s.m_figureTime[t] = t + 1.0;       // the clock started one second before take-off
    }
}

TEST(FlightFitTest, KnownFlightGivesItsCoefficientsAndTakeoff) {
    AnalysisState s(kScreen);
    MakeFlight(s);
    s.m_horizontalCoef = {7, 7, 7, 7};
    const FlightScale scale = FlightFitScale(s);
    EXPECT_FALSE(scale.fallback);
    const FlightFit fit = ComputeFlightFit(s, scale.scale);
    EXPECT_FALSE(fit.tooFewFigures);
    EXPECT_EQ(fit.passesWithoutSolution, 0);
    EXPECT_EQ(fit.fitInvalid, 0);
    EXPECT_NEAR(fit.flightPathCoef[1], 2.0, 1e-9);
    EXPECT_NEAR(fit.flightPathCoef[2], -4.905 / (9.81 * 9.81), 1e-12);
    // In the clock's time t = s + 1: y + 4.905 t^2 = a + (19.62 + 9.81) t.
    EXPECT_NEAR(fit.verticalCoef[1], 29.43, 1e-9);
    EXPECT_NEAR(fit.horizontalCoef[1], 9.81, 1e-9);
    EXPECT_EQ(fit.horizontalCoef[2], 7.0);  // two coefficients of this pass are stored
    EXPECT_EQ(fit.horizontalCoef[3], 7.0);
    // vy = b + 9.81 t0, angle in degrees.
    EXPECT_NEAR(fit.takeoff.vx, 9.81, 1e-9);
    EXPECT_NEAR(fit.takeoff.vy, 39.24, 1e-9);
    EXPECT_NEAR(fit.takeoff.angle, std::atan2(39.24, 9.81) * 180.0 / M_PI, 1e-9);
    EXPECT_EQ(s.m_horizontalCoef[1], 7.0);  // the state is the caller's to change

    s.m_verticalCoef = fit.verticalCoef;
    s.m_horizontalCoef = fit.horizontalCoef;
    const TakeoffValues again = ComputeTakeoff(s);
    EXPECT_EQ(again.vx, fit.takeoff.vx);
    EXPECT_EQ(again.vy, fit.takeoff.vy);
    EXPECT_EQ(again.angle, fit.takeoff.angle);
}

TEST(FlightFitTest, ScaleBorrowsAnAxisAndFallsBackTo1To1) {
    AnalysisState s(kScreen);
    MakeFlight(s);
    s.m_refLengthX = 0.0;  // x borrows the vertical reference
    FlightScale scale = FlightFitScale(s);
    EXPECT_FALSE(scale.fallback);
    EXPECT_EQ(scale.scale.lengthX, 4.905);
    EXPECT_EQ(scale.scale.pixelsX, -1000);
    EXPECT_EQ(scale.scale.pixelsY, -1000);

    s.m_refLengthY = 0.0;
    scale = FlightFitScale(s);
    EXPECT_TRUE(scale.fallback);
    EXPECT_EQ(scale.scale.lengthX, 1.0);
    EXPECT_EQ(scale.scale.lengthY, 1.0);
    EXPECT_EQ(scale.scale.pixelsX, 1);
    EXPECT_EQ(scale.scale.pixelsY, 1);
}

TEST(FlightFitTest, AScaleEnteredOnOneAxisOnlyMakesHeightGrowUpwards) {
    // The copy made for the other axis follows the picture's direction; the
    // fit reads it with real y upwards. Two entered axes keep their clicks.
    struct Case {
        const char* name;
        int setX, setY;
        std::array<Point, 2> x, y;
        std::int64_t pixelsX, pixelsY;
    };
    const Case cases[] = {
        {"x only, left to right", 1, 0, {{{300, 0}, {450, 0}}}, {{{0, 300}, {0, 450}}}, 150, -150},
        {"x only, right to left", 1, 0, {{{450, 0}, {300, 0}}}, {{{0, 450}, {0, 300}}}, -150, -150},
        {"y only, bottom to top", 0, 1, {{{430, 0}, {280, 0}}}, {{{0, 430}, {0, 280}}}, 150, -150},
        {"y only, top to bottom", 0, 1, {{{280, 0}, {430, 0}}}, {{{0, 280}, {0, 430}}}, 150, 150},
        {"both, y top to bottom", 1, 1, {{{300, 0}, {450, 0}}}, {{{0, 280}, {0, 430}}}, 150, 150},
        {"neither: pixels, y down", 0, 0, {{{0, 0}, {1, 1}}}, {{{0, 0}, {1, 1}}}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnalysisState s(kScreen);
        s.m_scaleSetX = c.setX;
        s.m_scaleSetY = c.setY;
        s.m_refPointsX = c.x;
        s.m_refPointsY = c.y;
        const FlightScale scale = FlightFitScale(s);
        EXPECT_FALSE(scale.fallback);
        EXPECT_EQ(scale.scale.pixelsX, c.pixelsX);
        EXPECT_EQ(scale.scale.pixelsY, c.pixelsY);
    }
}

TEST(FlightFitTest, AFigureIsCompleteWhenAll21LandmarksAreCaptured) {
    AnalysisState s(kScreen);
    EXPECT_FALSE(FigureComplete(s, 0));
    s.m_figures[0].fill(Point{5, 0});                     // y may be 0; x decides
    s.m_figures[0][kCentreOfGravityLabel] = Point{0, 0};  // slot 21 is never written
    EXPECT_TRUE(FigureComplete(s, 0));
    for (int k = 0; k < kLandmarkCount; ++k) {
        s.m_figures[0][k].x = 0;
        EXPECT_FALSE(FigureComplete(s, 0)) << k;
        s.m_figures[0][k].x = -3;
    }
    EXPECT_FALSE(FigureComplete(s, -1));
    EXPECT_FALSE(FigureComplete(s, kMaxFigures));
    s.m_figureVisible[0] = 1;
    s.m_figureVisible[3] = 1;
    EXPECT_EQ(IncompleteVisibleFigures(s), 1);
}

TEST(FlightFitTest, DegenerateData) {
    AnalysisState s(kScreen);
    MakeFlight(s);
    s.m_flightPathCoef = {1, 2, 3, 4};
    for (int t = 2; t <= 4; ++t)
        s.m_figureVisible[t] = 0;
    FlightFit fit = ComputeFlightFit(s, FlightFitScale(s).scale);
    EXPECT_TRUE(fit.tooFewFigures);
    EXPECT_EQ(fit.fitInvalid, 1);
    EXPECT_EQ(fit.flightPathCoef, (std::array<double, 4>{1, 2, 3, 4}));

    // Three figures at one time: both time passes lack a pivot, the path
    // pass does not; the stopped passes still store their column.
    s.m_figureVisible[2] = 1;
    for (int t = 0; t <= 4; ++t)
        s.m_figureTime[t] = 0.5;
    fit = ComputeFlightFit(s, FlightFitScale(s).scale);
    EXPECT_FALSE(fit.tooFewFigures);
    EXPECT_EQ(fit.passesWithoutSolution, 2);
    EXPECT_EQ(fit.fitInvalid, 0);
    EXPECT_NEAR(fit.flightPathCoef[1], 2.0, 1e-9);
}

}  // namespace
