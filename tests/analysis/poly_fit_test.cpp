// The least-squares core of the flight fit: known polynomials come back, and
// singular systems stop with the solution column as it stands.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <vector>

#include "analysis/measurements.h"

namespace {

void ExpectRelativelyNear(double actual, double expected, double rel) {
    EXPECT_NEAR(actual, expected, rel * std::max(1.0, std::fabs(expected)));
}

struct KnownPolyCase {
    const char* name;
    int degree;
    std::array<double, 3> coef;
    std::vector<double> xs;
};

void PrintTo(const KnownPolyCase& c, std::ostream* os) {
    *os << c.name;
}

class FitKnownPolynomialTest : public ::testing::TestWithParam<KnownPolyCase> {};

TEST_P(FitKnownPolynomialTest, RecoversTheCoefficients) {
    const KnownPolyCase& c = GetParam();
    std::vector<double> ys;
    for (double x : c.xs)
        ys.push_back(c.coef[0] + c.coef[1] * x + c.coef[2] * x * x);
    const PolyFitResult r =
        FitPolynomial(c.xs.data(), ys.data(), static_cast<int>(c.xs.size()), c.degree);
    EXPECT_TRUE(r.reachedElimination);
    EXPECT_FALSE(r.missingPivot);
    for (int j = 0; j <= c.degree; ++j) {
        SCOPED_TRACE(j);
        ExpectRelativelyNear(r.coef[j], c.coef[j], 1e-9);
    }
    if (c.degree == 1) {
        EXPECT_EQ(r.coef[2], 0.0);  // row 3 is the zero row
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitKnownPolynomialTest,
    ::testing::Values(
        // A flight path in metres: y = 1.2 + 0.9 x - 0.35 x^2.
        KnownPolyCase{"flightPath", 2, {1.2, 0.9, -0.35}, {0.0, 0.3, 0.6, 0.9, 1.2, 1.5, 1.8}},
        KnownPolyCase{"threePoints", 2, {2.0, 3.0, -0.5}, {-1.0, 0.0, 2.0}},
        KnownPolyCase{"pixelParabola", 2, {700.0, -1.5, 0.004}, {100, 180, 260, 340, 420, 500}},
        // Vertical motion with gravity taken out: y + 4.905 t^2 = a + b t.
        KnownPolyCase{"vertical", 1, {1.05, 3.2, 0.0}, {0.0, 0.04, 0.08, 0.12, 0.16}},
        KnownPolyCase{"horizontal", 1, {-0.4, 6.5, 0.0}, {0.0, 0.04, 0.08, 0.12}},
        KnownPolyCase{"constant", 0, {2.5, 0.0, 0.0}, {1.0, 2.0, 3.0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FitPolynomialTest, LeastSquaresLineThroughScatteredPoints) {
    // Points (0,0), (1,1), (2,1), (3,3): normal equations 4a + 6b = 5 and
    // 6a + 14b = 12, so b = (4*12 - 6*5) / (4*14 - 6*6) = 0.9, a = -0.1.
    const double xs[] = {0, 1, 2, 3};
    const double ys[] = {0, 1, 1, 3};
    const PolyFitResult r = FitPolynomial(xs, ys, 4, 1);
    EXPECT_FALSE(r.missingPivot);
    EXPECT_NEAR(r.coef[0], -0.1, 1e-12);
    EXPECT_NEAR(r.coef[1], 0.9, 1e-12);
}

TEST(FitPolynomialTest, AllXEqualHasNoPivotInColumnTwo) {
    const double xs[] = {5, 5, 5, 5};
    const double ys[] = {1, 2, 3, 6};
    const PolyFitResult r = FitPolynomial(xs, ys, 4, 2);
    EXPECT_TRUE(r.reachedElimination);
    EXPECT_TRUE(r.missingPivot);
    // Column 1 was eliminated: row 1 is [1 5 25 | 3]; rows 2 and 3 became
    // exact zeros, and row 2 was exchanged with the zero row 4.
    EXPECT_DOUBLE_EQ(r.coef[0], 3.0);
    EXPECT_EQ(r.coef[1], 0.0);
    EXPECT_EQ(r.coef[2], 0.0);
}

TEST(FitPolynomialTest, AllTimesZeroGiveTheMeanAndNoSlope) {
    const double ts[] = {0, 0, 0};
    const double ys[] = {1.0, 2.0, 4.5};
    const PolyFitResult r = FitPolynomial(ts, ys, 3, 1);
    EXPECT_TRUE(r.reachedElimination);
    EXPECT_TRUE(r.missingPivot);
    EXPECT_DOUBLE_EQ(r.coef[0], 2.5);
    EXPECT_EQ(r.coef[1], 0.0);
    EXPECT_EQ(r.coef[2], 0.0);  // sum of t*y, also 0
}

TEST(FitPolynomialTest, FewerThanThreePointsStaySane) {
    struct Case {
        int count;
        bool reached;
        double coef0;
    };
    const double xs[] = {1.0, 2.0};
    const double ys[] = {4.0, 6.0};
    // 0 points: nothing to pivot. 1 point at x=1: row 1 = [1 1 1 | 4].
    // 2 points: [2 3 5 | 10] / [3 5 9 | 16] / [5 9 17 | 28] has rank 2;
    // after two columns row 1 = [1 0 -2 | 2], and column 3 has no pivot.
    const Case cases[] = {{0, false, 0.0}, {1, true, 4.0}, {2, true, 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const PolyFitResult r = FitPolynomial(xs, ys, c.count, 2);
        EXPECT_TRUE(r.missingPivot);
        EXPECT_EQ(r.reachedElimination, c.reached);
        EXPECT_DOUBLE_EQ(r.coef[0], c.coef0);
        for (double v : r.coef)
            EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(FitPolynomialTest, UnsupportedDegreeComputesNothing) {
    const double xs[] = {1, 2, 3, 4, 5};
    const double ys[] = {1, 4, 9, 16, 25};
    for (int degree : {-1, 3, 7}) {
        SCOPED_TRACE(degree);
        const PolyFitResult r = FitPolynomial(xs, ys, 5, degree);
        EXPECT_TRUE(r.missingPivot);
        EXPECT_FALSE(r.reachedElimination);
        for (double v : r.coef)
            EXPECT_EQ(v, 0.0);
    }
}

TEST(FitPolynomialTest, TwentyFivePointsOfAFlight) {
    // Heights of a flight with take-off at 1.1 m and vy = 3.4 m/s, one per
    // frame at 25 fps, with gravity added back: y + 4.905 t^2 = 1.1 + 3.4 t.
    double ts[25], ys[25];
    for (int i = 0; i < 25; ++i) {
        ts[i] = 0.04 * i;
        const double height = 1.1 + 3.4 * ts[i] - 4.905 * ts[i] * ts[i];
        ys[i] = height + 4.905 * ts[i] * ts[i];
    }
    const PolyFitResult r = FitPolynomial(ts, ys, 25, 1);
    EXPECT_FALSE(r.missingPivot);
    ExpectRelativelyNear(r.coef[0], 1.1, 1e-9);
    ExpectRelativelyNear(r.coef[1], 3.4, 1e-9);
}

}  // namespace
