// Angles against the reference and at a vertex, and distances with the
// reference in use, including the 1:1 fallback.
#include <gtest/gtest.h>

#include <ostream>

#include "analysis/measurements.h"

namespace {

// Puts points into an AnalysisState and checks the angle or distance computed from them. The angle
// cases write the points and the click count directly, while the distance tests go through
// StoreDistanceClick, which also selects the reference set. Screen y grows downwards, yet angles
// count anticlockwise as seen on screen. A distance is scaled per axis by reference length over
// signed pixel span, so the direction in which a reference was clicked decides the sign.
const Rect kScreen{0, 0, 1024, 768};

struct AngleCase {
    const char* name;
    int count;  // 3: three-point, 2: two-point
    Point ref0, ref1;
    Point p0, p1, p2;
    double degrees;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AngleCase. Failures then show the case name instead of raw bytes.
void PrintTo(const AngleCase& c, std::ostream* os) {
    *os << c.name;
}

class MeasureAngleTest : public ::testing::TestWithParam<AngleCase> {};

TEST_P(MeasureAngleTest, Degrees) {
    const AngleCase& c = GetParam();
    AnalysisState s(kScreen);
    s.m_angleRef = {c.ref0, c.ref1};
    s.m_anglePoints[0] = c.p0;
    s.m_anglePoints[1] = c.p1;
    s.m_anglePoints[2] = c.p2;
    // The count decides how the points are read: with 3, p1 is the vertex between two arms; with
    // 2, the line from p0 to p1 is measured against the reference.
    s.m_angleClickCount = c.count;
    EXPECT_NEAR(MeasureAngle(s), c.degrees, 1e-4);
}

const Point kR0{0, 0}, kR1{1, 0}, kNone{-1, -1};

// The angle runs from the first arm to the second: right to up is 90, and swapping the arms gives
// 270, not 90. Against an upward reference, a line to the right gives 270. Two coincident points
// give 180.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeasureAngleTest,
    ::testing::Values(
        AngleCase{"ang3Right", 3, kR0, kR1, {110, 100}, {100, 100}, {100, 90}, 90.0},
        AngleCase{"ang3Swapped", 3, kR0, kR1, {100, 90}, {100, 100}, {110, 100}, 270.0},
        AngleCase{"ang3Straight", 3, kR0, kR1, {90, 100}, {100, 100}, {110, 100}, 180.0},
        AngleCase{"ang2Rising", 2, kR0, kR1, {0, 100}, {100, 0}, kNone, 45.0},
        AngleCase{"ang2Falling", 2, kR0, kR1, {100, 0}, {0, 100}, kNone, 225.0},
        AngleCase{
            "ang2UpReference", 2, {100, 200}, {100, 100}, {100, 100}, {200, 100}, kNone, 270.0},
        AngleCase{"ang2Coincident", 2, kR0, kR1, {5, 5}, {5, 5}, kNone, 180.0}),
    [](const auto& info) { return std::string(info.param.name); });

// Results are brought into 0 to 360, so (-1, -1) gives 225 where a bare atan2 gives -135. The zero
// vector gives 0. No y flip happens here: positive dy is 90.
TEST(DirectionDegreesTest, QuadrantsInZeroTo360) {
    struct Case {
        float dx, dy;
        double degrees;
    };
    const Case cases[] = {{1, 0, 0.0},    {0, 1, 90.0},    {-1, 0, 180.0},
                          {0, -1, 270.0}, {-1, -1, 225.0}, {0, 0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        EXPECT_NEAR(DirectionDegrees(c.dx, c.dy), c.degrees, 1e-12);
    }
}

struct DistanceCase {
    const char* name;
    int set;
    bool fallback;
    double dx, dy, r;
};

// Two clicks (10, 10) then (13, 14) against a prepared state.
void Measure(AnalysisState& s, int set) {
    // The clicks differ by 3 and 4 pixels, so at one unit per pixel r is exactly 5.
    StoreDistanceClick(s, set, Point{10, 10});
    StoreDistanceClick(s, set, Point{13, 14});
}

TEST(EvaluateDistanceTest, FreshStateMeasuresPixels) {
    AnalysisState s(kScreen);
    Measure(s, 0);
    const DistanceResult d = EvaluateDistance(s);
    EXPECT_FALSE(d.scaleFallback);
    EXPECT_DOUBLE_EQ(s.m_lastDistX, 3.0);
    EXPECT_DOUBLE_EQ(s.m_lastDistY, 4.0);  // lower on the screen: positive
    EXPECT_DOUBLE_EQ(d.r, 5.0);
}

// The Y reference of set 1 spans -1 pixel for a length of 1, so 4 pixels down become -4. The
// length r is unaffected by the sign.
TEST(EvaluateDistanceTest, SetOneDefaultsTurnTheVerticalSign) {
    AnalysisState s(kScreen);
    Measure(s, 1);
    EXPECT_EQ(s.m_measureRefY0, 1);
    EXPECT_EQ(s.m_measureRefY1, 0);
    const DistanceResult d = EvaluateDistance(s);
    EXPECT_FALSE(d.scaleFallback);
    EXPECT_DOUBLE_EQ(s.m_lastDistX, 3.0);
    EXPECT_DOUBLE_EQ(s.m_lastDistY, -4.0);
    EXPECT_DOUBLE_EQ(d.r, 5.0);
}

// A fault on one axis drops both references. With zeroPixelX the Y reference is usable and would
// give 4 / -3, yet the result is 4. A length of 0.00009 counts as unusable although it is
// positive.
TEST(EvaluateDistanceTest, DegenerateReferencesFallBackToOneToOne) {
    struct Case {
        const char* name;
        void (*prepare)(AnalysisState&);
    };
    const Case cases[] = {
        {"zeroPixelX",
         [](AnalysisState& s) {
             s.m_refPointsX = {Point{50, 0}, Point{50, 80}};
         }},
        {"zeroPixelY",
         [](AnalysisState& s) {
             s.m_refPointsY = {Point{0, 60}, Point{9, 60}};
         }},
        {"zeroLengthX", [](AnalysisState& s) { s.m_refLengthX = 0.0; }},
        {"tinyLengthY", [](AnalysisState& s) { s.m_refLengthY = 0.00009; }},
        {"negativeLengthX", [](AnalysisState& s) { s.m_refLengthX = -2.0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnalysisState s(kScreen);
        // This has to come before prepare, which replaces it in the zeroPixelY case.
        s.m_refPointsY = {Point{0, 0}, Point{0, -3}};  // would turn Y if it were used
        c.prepare(s);
        // Copied after prepare, so it holds the faulty reference that must still be there after
        // the fallback.
        const auto refX = s.m_refPointsX;
        Measure(s, 0);
        const DistanceResult d = EvaluateDistance(s);
        EXPECT_TRUE(d.scaleFallback);
        EXPECT_DOUBLE_EQ(s.m_lastDistX, 3.0);
        EXPECT_DOUBLE_EQ(s.m_lastDistY, 4.0);
        EXPECT_DOUBLE_EQ(d.r, 5.0);
        EXPECT_EQ(s.m_measureRefX0, 0);
        EXPECT_EQ(s.m_measureRefX1, 1);
        EXPECT_EQ(s.m_measureRefY0, 0);
        EXPECT_EQ(s.m_measureRefY1, 1);
        EXPECT_EQ(s.m_measureLengthX, 1.0);
        EXPECT_EQ(s.m_measureLengthY, 1.0);
        EXPECT_EQ(s.m_refPointsX, refX);  // the reference set keeps its fault
    }
}

TEST(EvaluateDistanceTest, CalibratedDistanceFollowsTheReferences) {
    AnalysisState s(kScreen);
    AcceptScaleLength(s, ReferenceAxis::X, 2.0);
    StoreReferenceClick(s, ReferenceAxis::X, Point{100, 0});
    StoreReferenceClick(s, ReferenceAxis::X, Point{300, 0});  // 0.01 per px both ways
    AcceptScaleLength(s, ReferenceAxis::Y, 1.0);
    StoreReferenceClick(s, ReferenceAxis::Y, Point{0, 400});
    StoreReferenceClick(s, ReferenceAxis::Y, Point{0, 300});  // bottom to top: -0.01 per px
    StoreDistanceClick(s, 0, Point{0, 0});
    // 300 pixels to the left give -3.0; 400 pixels down give -4.0, because the Y reference was
    // clicked upwards.
    StoreDistanceClick(s, 0, Point{-300, 400});
    const DistanceResult d = EvaluateDistance(s);
    EXPECT_FALSE(d.scaleFallback);
    EXPECT_DOUBLE_EQ(s.m_lastDistX, -3.0);
    EXPECT_DOUBLE_EQ(s.m_lastDistY, -4.0);
    EXPECT_DOUBLE_EQ(d.r, 5.0);
}

TEST(EvaluateDistanceTest, ThirdDistanceClickStoresNothing) {
    AnalysisState s(kScreen);
    Measure(s, 0);
    // The return value is the click count, which stays at 2 once both ends are stored.
    EXPECT_EQ(StoreDistanceClick(s, 0, Point{99, 99}), 2);
    EXPECT_EQ(s.m_measurePoints[1], (Point{13, 14}));
}

}  // namespace
