// Kinematics on hand-made figures and on the sample's flight: angles against
// their closed form, differences against exact derivatives, and which
// figures and times take part.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/flight_fit.h"
#include "analysis/kinematics.h"
#include "support/sample_flight.h"

namespace {

const Rect kScreen{0, 0, 1024, 768};
constexpr double kDeg = 180.0 / M_PI;

TEST(KinematicsTest, InteriorAnglesAndInclinationHaveTheirClosedForm) {
    struct Case {
        RealPoint a, vertex, b;
        double angle;
    };
    const Case angles[] = {
        {{1, 0}, {0, 0}, {0, 1}, 90.0},
        {{0, 1}, {0, 0}, {1, 0}, 90.0},  // the order of the rays does not matter
        {{-2, 0}, {0, 0}, {3, 0}, 180.0},
        {{1, 0}, {0, 0}, {5, 0}, 0.0},
        {{1, 0}, {0, 0}, {1, 1}, 45.0},
        {{2, 3},
         {1, 1},
         {1 + std::cos(2.5), 1 + std::sin(2.5)},
         (2.5 - std::atan2(2.0, 1.0)) * kDeg},
        {{1, 1}, {1, 1}, {4, 1}, 0.0},  // a ray without length
    };
    for (const Case& c : angles)
        EXPECT_NEAR(InteriorAngle(c.a, c.vertex, c.b), c.angle, 1e-9);

    struct Lean {
        RealPoint low, high;
        double angle;
    };
    const Lean leans[] = {
        {{0, 0}, {0, 2}, 0.0},
        {{0, 0}, {1, 1}, 45.0},  // towards +x: positive
        {{0, 0}, {-1, std::sqrt(3.0)}, -30.0},
        {{0, 0}, {1, 0}, 90.0},
        {{0, 0}, {0, -1}, 180.0},  // upside down
    };
    for (const Lean& l : leans)
        EXPECT_NEAR(InclinationFromVertical(l.low, l.high), l.angle, 1e-9);
}

// A figure in pixels whose joints make known angles once the scale is
// applied: 1 m is 100 pixels across and 50 pixels up, so the picture's own
// angles differ from the real ones.
TEST(KinematicsTest, FigureAnglesAreTakenInRealCoordinates) {
    AnalysisState s(kScreen);
    s.m_scaleSetX = s.m_scaleSetY = 1;
    s.m_refPointsX = {Point{0, 0}, Point{100, 0}};
    s.m_refPointsY = {Point{0, 500}, Point{0, 450}};
    s.m_origin = Point{100, 700};
    auto px = [](double x, double y) {
        return Point{int(std::lround(100 + x * 100)), int(std::lround(700 - y * 50))};
    };
    Figure& f = s.m_figures[0];
    f.fill(px(5, 5));
    // Right leg: hip (2, 4), knee (3, 3), ankle (3, 1), toe (4, 1).
    f[kRightHip] = px(2, 4);
    f[kRightKnee] = px(3, 3);
    f[kRightAnkle] = px(3, 1);
    f[kRightToe] = px(4, 1);
    // Trunk: hips at (0, 4) and (2, 4), notch at (3, 6): 45 degrees towards +x.
    f[kLeftHip] = px(0, 4);
    f[kSuprasternal] = px(3, 6);
    const Kinematics k = ComputeKinematics(s, StateClock(s, false));
    ASSERT_EQ(k.figures.size(), 1u);
    const auto& a = k.figures[0].angles;
    EXPECT_NEAR(a[kAnkleRight], 90.0, 1e-9);  // knee above the ankle, toe ahead
    EXPECT_NEAR(a[kKneeRight], 135.0, 1e-9);  // rays (-1, 1) to the hip, (0, -2) to the ankle
    EXPECT_NEAR(a[kTrunkInclination], 45.0, 1e-9);
    EXPECT_NEAR(a[kKneeLeft], 0.0, 1e-9);  // every other landmark at one spot
    EXPECT_NEAR(k.figures[0].landmarks[kRightToe].x, 4.0, 1e-12);
    EXPECT_NEAR(k.figures[0].landmarks[kRightToe].y, 1.0, 1e-12);
}

TEST(KinematicsTest, DifferencesAreCentralWithOneSidedEnds) {
    // x = t^2 at t = 0, 1, 3, 4: central differences of a parabola on
    // uneven steps are the slope at the midpoint of the two neighbours.
    const std::vector<double> t = {0, 1, 3, 4};
    const std::vector<double> x = {0, 1, 9, 16};
    const std::vector<double> v = Derivative(x, t);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_DOUBLE_EQ(v[0], 1.0);
    EXPECT_DOUBLE_EQ(v[1], 3.0);
    EXPECT_DOUBLE_EQ(v[2], 5.0);
    EXPECT_DOUBLE_EQ(v[3], 7.0);
    EXPECT_TRUE(std::isnan(Derivative({4.0}, {1.0})[0]));
    const std::vector<double> same = Derivative({1, 2, 3}, {0.5, 0.5, 0.5});
    for (double d : same)
        EXPECT_TRUE(std::isnan(d));
    const std::vector<double> unknown = Derivative({1, 2}, {0, NAN});
    EXPECT_TRUE(std::isnan(unknown[0]));
}

// The sample's twelve figures, "Escala x" alone on the sand's marks: the
// centre of gravity moves at 8 m/s forwards and 3 m/s upwards at take-off,
// with y upwards as the fit takes it.
void SampleState(AnalysisState& s) {
    using namespace sample_flight;
    s.m_scaleSetX = 1;
    s.m_refPointsX = {kMarkLeft, kMarkRight};
    s.m_refPointsY = {Point{0, kMarkLeft.x}, Point{0, kMarkRight.x}};  // the copy
    for (int f = 0; f < kPictures; ++f) {
        const auto l = Landmarks(f);
        for (int i = 0; i < 21; ++i)
            s.m_figures[f][i] = l[i];
        ComputeFigureCg(s, f + 1);
    }
}

TEST(KinematicsTest, TheSampleFlightsVelocityFollowsGravity) {
    using namespace sample_flight;
    AnalysisState s(kScreen);
    SampleState(s);
    s.m_figureVisible[0] = 1;
    s.m_figureVisible[12] = 1;  // empty: never plotted
    const Kinematics k = ComputeKinematics(s, StateClock(s, false));
    EXPECT_EQ(k.timeBase, TimeBase::FrameRate);
    ASSERT_EQ(k.figures.size(), std::size_t(kPictures));
    for (int f = 1; f + 1 < kPictures; ++f) {
        SCOPED_TRACE(f);
        const FigureKinematics& fk = k.figures[f];
        EXPECT_EQ(fk.figure, f);
        EXPECT_DOUBLE_EQ(fk.time, f / 25.0);
        EXPECT_EQ(fk.inFit, f == 0);
        // Pixel truncation and the lean of the pose: a few centimetres a second.
        EXPECT_NEAR(fk.vx, kVx, 0.2);
        EXPECT_NEAR(fk.vy, kVy - 9.81 * fk.time, 0.3);
        EXPECT_NEAR(fk.speed, std::hypot(fk.vx, fk.vy), 1e-12);
    }
    EXPECT_TRUE(k.figures[0].inFit);
    EXPECT_FALSE(k.fit.valid);
}

TEST(KinematicsTest, ClockOfTypedTimesOrOfTheFrameRate) {
    AnalysisState s(kScreen);
    s.m_figureTime[3] = 1.25;
    EXPECT_EQ(StateClock(s, true).base, TimeBase::FlightTimes);
    EXPECT_EQ(StateClock(s, true).time[3], 1.25);
    s.m_framesPerSecond = 50;
    EXPECT_EQ(StateClock(s, false).time[3], 3 / 50.0);
    EXPECT_EQ(StateClock(s, false).frame[3], -1);
    s.m_framesPerSecond = 0;  // a rate typed as text
    EXPECT_TRUE(std::isnan(StateClock(s, false).time[3]));
}

TEST(KinematicsTest, TrajectorySpeedsAndFitCurves) {
    AnalysisState s(kScreen);
    s.m_refLengthX = s.m_refLengthY = 1.0;
    s.m_refPointsX = {Point{0, 0}, Point{10, 0}};
    s.m_refPointsY = {Point{0, 10}, Point{0, 0}};
    s.m_origin = Point{0, 500};
    s.m_framesPerSecond = 10;
    s.m_trajectoryMax[2] = 3;
    s.m_trajectories[2][0] = Point{0, 500};
    s.m_trajectories[2][1] = Point{30, 460};  // 5 m in 0.1 s
    s.m_trajectories[2][2] = Point{60, 420};
    s.m_fitInvalid = 0;
    s.m_horizontalCoef = {1, 2, 0, 0};
    s.m_verticalCoef = {3, 4, 0, 0};
    const Kinematics k = ComputeKinematics(s, StateClock(s, false));
    ASSERT_EQ(k.trajectoryPoints.size(), 3u);
    for (const TrajectoryPointKinematics& p : k.trajectoryPoints) {
        EXPECT_EQ(p.trajectory, 2);
        EXPECT_NEAR(p.speed, 50.0, 1e-9);
        EXPECT_DOUBLE_EQ(p.time, p.point / 10.0);
    }
    EXPECT_NEAR(k.trajectoryPoints[2].position.y, 8.0, 1e-12);
    ASSERT_TRUE(k.fit.valid);
    EXPECT_DOUBLE_EQ(k.fit.X(2.0), 5.0);
    EXPECT_DOUBLE_EQ(k.fit.Y(1.0), 3 + 4 - 4.905);
    EXPECT_DOUBLE_EQ(k.fit.Vy(1.0), 4 - 9.81);
}

}  // namespace
