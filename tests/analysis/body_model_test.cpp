// Segment tables and the centre of gravity. Expected pixels are the truncated
// double sums worked out by hand (uniform figures) or separately from the
// segment formulas (the standing figure).
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "analysis/measurements.h"

namespace {

// Checks the segment tables first and then the centre of gravity that ComputeFigureCg derives from
// them and from a figure's landmarks. The figure number passed in is 1-based, while m_figures and
// m_figureCg are indexed from 0, so number 4 reads and writes index 3. m_cgSex picks the table
// rows: 0 for female, 1 for male. Each coordinate is a weighted sum in double, cut to an int by
// dropping the fraction.
const Rect kScreen{0, 0, 800, 600};

TEST(SegmentTableTest, MassFractionsAddUpWithPairedSegmentsTwice) {
    const double expected[2] = {0.9999, 1.0000};
    for (int sex = 0; sex < 2; ++sex) {
        SCOPED_TRACE(sex);
        double total = 0.0;
        // Rows 2 and 3 hold the mass fractions, rows 0 and 1 the ratios. Columns 0 to 5 are limb
        // segments present on both sides and count twice; columns 6 and 7, head and trunk, count
        // once.
        for (int k = 0; k < 8; ++k)
            total += SegmentTable[sex + 2][k] * (k < 6 ? 2 : 1);
        EXPECT_NEAR(total, expected[sex], 1e-9);
    }
}

TEST(SegmentTableTest, RatiosOfBothSexes) {
    const double female[8] = {0.4014, 0.4481, 0.3612, 0.7474, 0.4559, 0.5754, 0.4106, 0.5849};
    const double male[8] = {0.4415, 0.4524, 0.4095, 0.79, 0.4574, 0.5772, 0.4024, 0.5458};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(SegmentTable[0][k], female[k]);
        EXPECT_EQ(SegmentTable[1][k], male[k]);
    }
}

// Each pair names two landmark indices: 0 to 8 are the right side, 9 to 17 the left, 18 to 20 the
// suprasternal point and the head. Both the order of the pairs and the order within each are fixed
// here.
TEST(FigureSegmentsTest, TwentyFivePairsInOrder) {
    const int pairs[25][2] = {{0, 1},   {1, 2},   {0, 2},   {2, 3},   {3, 4},  {4, 5},   {5, 6},
                              {6, 7},   {7, 8},   {9, 10},  {10, 11}, {9, 11}, {11, 12}, {12, 13},
                              {13, 14}, {14, 15}, {15, 16}, {16, 17}, {4, 13}, {5, 14},  {5, 18},
                              {14, 18}, {13, 18}, {4, 18},  {19, 20}};
    for (int r = 0; r < 25; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(kFigureSegments[r].a, pairs[r][0]);
        EXPECT_EQ(kFigureSegments[r].b, pairs[r][1]);
    }
}

struct UniformCase {
    Point at;
    int sex;
    Point cg;
};

// With every landmark at one point the ratios cancel out, leaving the point times the sum of the
// masses.
TEST(ComputeFigureCgTest, UniformFiguresTruncateTheWeightedSum) {
    const UniformCase cases[] = {
        {{300, 100}, 0, {299, 99}},   // 0.9999 of the point: 299.97, 99.99
        {{300, 100}, 1, {300, 100}},  // masses add to 1.0000
        {{500, 500}, 1, {499, 499}},  // double sum a hair below 500
        {{0, 0}, 0, {0, 0}},          // empty figure
        {{0, 0}, 1, {0, 0}},
    };
    for (const UniformCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y << " sex " << c.sex);
        AnalysisState s(kScreen);
        s.m_cgSex = c.sex;
        s.m_figures[3].fill(Point{0, 0});
        for (int i = 0; i < kLandmarkCount; ++i)
            s.m_figures[3][i] = c.at;
        ComputeFigureCg(s, 4);
        EXPECT_EQ(s.m_figureCg[3], c.cg);
    }
}

// Rounding or flooring -0.705 would give -1; truncation gives 0. Likewise -1.024 becomes -1, where
// flooring would give -2.
TEST(ComputeFigureCgTest, NegativeSumsTruncateTowardZero) {
    struct Case {
        int vertexX;
        int sex;
        int cgX;
    };
    // Only the head term is nonzero: vertex.x * (1 - R6) * M6.
    const Case cases[] = {
        {-17, 1, 0},   // -17 * 0.5976 * 0.0694 = -0.705
        {-17, 0, 0},   // -17 * 0.5894 * 0.0668 = -0.669
        {-26, 0, -1},  // -1.024
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertexX);
        AnalysisState s(kScreen);
        s.m_cgSex = c.sex;
        // The other landmarks of a new state are (0, 0), so their terms vanish.
        s.m_figures[0][kVertex] = Point{c.vertexX, 0};
        ComputeFigureCg(s, 1);
        EXPECT_EQ(s.m_figureCg[0], (Point{c.cgX, 0}));
    }
}

TEST(ComputeFigureCgTest, StandingFigureBothSexes) {
    const Point pts[kLandmarkCount] = {
        {412, 598}, {380, 600}, {388, 585}, {395, 500}, {400, 410}, {405, 280}, {430, 350},
        {450, 410}, {458, 440}, {352, 596}, {330, 601}, {338, 583}, {350, 498}, {385, 412},
        {370, 282}, {350, 352}, {340, 415}, {336, 446}, {390, 270}, {398, 240}, {392, 190}};
    // Weighted sums: female 387.473 / 391.105, male 387.458 / 387.347.
    const Point expected[2] = {{387, 391}, {387, 387}};
    for (int sex = 0; sex < 2; ++sex) {
        SCOPED_TRACE(sex);
        AnalysisState s(kScreen);
        s.m_cgSex = sex;
        for (int i = 0; i < kLandmarkCount; ++i)
            s.m_figures[24][i] = pts[i];
        // 25 is the highest valid number; the loop below checks that the other 24 figures are left
        // alone.
        ComputeFigureCg(s, 25);
        EXPECT_EQ(s.m_figureCg[24], expected[sex]);
        for (int f = 0; f < 24; ++f)
            EXPECT_EQ(s.m_figureCg[f], (Point{0, 0}));
    }
}

// The male rows add up to 1.0000, so x stays at 300, and a y formula that read any x would no
// longer give 0.
TEST(ComputeFigureCgTest, EachAxisUsesOnlyItsOwnCoordinates) {
    AnalysisState s(kScreen);
    s.m_cgSex = 1;
    for (int i = 0; i < kLandmarkCount; ++i)
        s.m_figures[0][i] = Point{300, 0};
    ComputeFigureCg(s, 1);
    EXPECT_EQ(s.m_figureCg[0], (Point{300, 0}));
}

TEST(ComputeFigureCgTest, NumbersOutsideOneToTwentyFiveComputeNothing) {
    AnalysisState s(kScreen);
    for (Figure& f : s.m_figures)
        for (int i = 0; i < kLandmarkCount; ++i)
            f[i] = Point{300, 100};
    // The marker (7, 7) differs from both the initial (0, 0) and anything these landmarks could
    // give, so even a write of zeros would show.
    for (Point& p : s.m_figureCg)
        p = Point{7, 7};
    for (int n : {0, -1, 26, 1000})
        ComputeFigureCg(s, n);
    for (const Point& p : s.m_figureCg)
        EXPECT_EQ(p, (Point{7, 7}));
}

TEST(ComputeFigureCgTest, UnexpectedSexUsesTheFemaleRows) {
    AnalysisState s(kScreen);
    s.m_cgSex = 5;
    for (int i = 0; i < kLandmarkCount; ++i)
        s.m_figures[0][i] = Point{300, 100};
    ComputeFigureCg(s, 1);
    // The female masses add up to 0.9999, hence (299, 99); the male rows would give (300, 100).
    EXPECT_EQ(s.m_figureCg[0], (Point{299, 99}));
}

TEST(ComputeFigureCgTest, ExtremeCoordinatesStayWithinInt) {
    AnalysisState s(kScreen);
    // Trunk term: c18 - (S - H) * R7 can leave the range of the landmarks.
    s.m_figures[0][kSuprasternal] = Point{INT32_MAX, INT32_MIN};
    // Hips and shoulders lie at opposite ends of the int range, so their difference is close to
    // 2^32 in size. Subtracting them as int would overflow, which is undefined in C++, so the
    // arithmetic must be done in double. The checks below compare only the signs.
    s.m_figures[0][kRightHip] = Point{INT32_MAX, INT32_MIN};
    s.m_figures[0][kLeftHip] = Point{INT32_MAX, INT32_MIN};
    s.m_figures[0][kRightShoulder] = Point{INT32_MIN, INT32_MAX};
    s.m_figures[0][kLeftShoulder] = Point{INT32_MIN, INT32_MAX};
    ComputeFigureCg(s, 1);
    EXPECT_GT(s.m_figureCg[0].x, 0);
    EXPECT_LT(s.m_figureCg[0].y, 0);
}

}  // namespace
