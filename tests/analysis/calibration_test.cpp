// Pixel-to-real conversion, the pointer readout and reference marking with
// the isotropic copy.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/measurements.h"

namespace {

// These tests calibrate an AnalysisState and then read back its stored reference or a converted
// point. A reference is either written straight into the fields or built with AcceptScaleLength
// followed by StoreReferenceClick for each of its two ends. The expected values follow one rule
// per axis: real = (pixel - origin) * length / (second reference pixel - first reference pixel).
// The length has to be accepted before the clicks, because accepting it starts the click count at
// 0 again.
const Rect kScreen{0, 0, 1024, 768};

TEST(CalibrationTest, FreshPointerReadoutIsInPixels) {
    AnalysisState s(kScreen);
    // 100 px right of and 50 px above the origin (0, 768).
    const Point p{100, 718};
    // The readout drops the sign that RealCoordinates keeps: 718 - 768 = -50 is shown as 50.
    const RealPoint r = PointerReadout(s, p);
    EXPECT_EQ(r.x, 100.0);
    EXPECT_EQ(r.y, 50.0);
    const RealPoint signedReal = RealCoordinates(s, p);
    EXPECT_EQ(signedReal.x, 100.0);
    EXPECT_EQ(signedReal.y, -50.0);  // picture y grows downwards
}

TEST(CalibrationTest, ReadoutIsAbsoluteForAReversedReference) {
    AnalysisState s(kScreen);
    s.m_origin = Point{0, 0};
    AcceptScaleLength(s, ReferenceAxis::X, 2.0);
    StoreReferenceClick(s, ReferenceAxis::X, Point{300, 10});
    StoreReferenceClick(s, ReferenceAxis::X, Point{100, 10});  // right to left: -200 px
    // The span is 100 - 300 = -200 px, so 50 * 2.0 / -200 = -0.5, and the readout shows 0.5.
    EXPECT_DOUBLE_EQ(RealCoordinates(s, Point{50, 0}).x, -0.5);
    EXPECT_DOUBLE_EQ(PointerReadout(s, Point{50, 0}).x, 0.5);
}

TEST(CalibrationTest, ZeroPixelReferenceIsNotFiniteInTheReadout) {
    AnalysisState s(kScreen);
    // Both ends have x = 40, so the horizontal span is 0 whatever their y values are. The readout
    // passes the result of that division on instead of replacing it with a number.
    s.m_refPointsX = {Point{40, 0}, Point{40, 9}};
    EXPECT_FALSE(std::isfinite(PointerReadout(s, Point{10, 0}).x));
}

TEST(CalibrationTest, OnlyScaleXGivesTheSameScaleOnBothAxes) {
    AnalysisState s(kScreen);
    s.m_origin = Point{0, 0};
    AcceptScaleLength(s, ReferenceAxis::X, 10.0);
    // Only the entered axis gets its flag, although the length goes to both. The flag tells an
    // entered axis from a copied one.
    EXPECT_EQ(s.m_scaleSetX, 1);
    EXPECT_EQ(s.m_scaleSetY, 0);
    EXPECT_EQ(s.m_refLengthX, 10.0);
    EXPECT_EQ(s.m_refLengthY, 10.0);
    EXPECT_EQ(s.m_refPointsX[0], (Point{0, 0}));
    EXPECT_EQ(s.m_refPointsX[1], (Point{1, 1}));
    EXPECT_EQ(s.m_refClickCount, 0);

    // The return value is the number of clicks stored so far.
    EXPECT_EQ(StoreReferenceClick(s, ReferenceAxis::X, Point{100, 300}), 1);
    EXPECT_EQ(StoreReferenceClick(s, ReferenceAxis::X, Point{300, 310}), 2);
    // The copy turns the click's x into the other reference's y: 100 and 300 come from the x
    // values, not from the clicked heights 300 and 310.
    EXPECT_EQ(s.m_refPointsY[0].y, 100);
    EXPECT_EQ(s.m_refPointsY[1].y, 300);

    // The span is 300 - 100 = 200 px on both axes, so one pixel is 10.0 / 200 = 0.05.
    const RealPoint r = RealCoordinates(s, Point{1, 1});
    EXPECT_DOUBLE_EQ(r.x, 0.05);
    EXPECT_DOUBLE_EQ(r.y, 0.05);
}

TEST(CalibrationTest, ScaleYCopiesIntoTheXReference) {
    AnalysisState s(kScreen);
    AcceptScaleLength(s, ReferenceAxis::Y, 2.5);
    EXPECT_EQ(s.m_refLengthX, 2.5);
    StoreReferenceClick(s, ReferenceAxis::Y, Point{7, 400});
    // From the Y axis the copy runs the other way, y into x, and is made at each click rather than
    // after the second.
    EXPECT_EQ(s.m_refPointsX[0].x, 400);
    EXPECT_EQ(s.m_refPointsX[1].x, 1);  // slot 1 still the unit point
    StoreReferenceClick(s, ReferenceAxis::Y, Point{7, 150});
    EXPECT_EQ(s.m_refPointsX[1].x, 150);
}

TEST(CalibrationTest, SecondAxisWithItsOwnLengthIsMarkedSeparately) {
    AnalysisState s(kScreen);
    AcceptScaleLength(s, ReferenceAxis::X, 4.0);
    StoreReferenceClick(s, ReferenceAxis::X, Point{10, 0});
    StoreReferenceClick(s, ReferenceAxis::X, Point{110, 0});
    // X is already entered, so this length stays on Y and the clicks that follow are no longer
    // copied into the X reference.
    AcceptScaleLength(s, ReferenceAxis::Y, 3.0);
    EXPECT_EQ(s.m_refLengthX, 4.0);  // X already has its length
    EXPECT_EQ(s.m_refLengthY, 3.0);
    EXPECT_EQ(s.m_refClickCount, 0);
    StoreReferenceClick(s, ReferenceAxis::Y, Point{0, 500});
    StoreReferenceClick(s, ReferenceAxis::Y, Point{0, 200});
    EXPECT_EQ(s.m_refPointsX[0].x, 10);
    EXPECT_EQ(s.m_refPointsX[1].x, 110);
    EXPECT_EQ(s.m_refPointsY[0].y, 500);
    EXPECT_EQ(s.m_refPointsY[1].y, 200);
}

TEST(CalibrationTest, SetOneIsIndependentOfSetZero) {
    AnalysisState s(kScreen);
    AcceptScaleLength(s, ReferenceAxis::X1, 6.0);
    StoreReferenceClick(s, ReferenceAxis::X1, Point{20, 0});
    StoreReferenceClick(s, ReferenceAxis::X1, Point{80, 0});
    EXPECT_EQ(s.m_scaleSetX1, 1);
    EXPECT_EQ(s.m_refLengthY1, 6.0);
    EXPECT_EQ(s.m_refPointsX1[1].x, 80);
    EXPECT_EQ(s.m_refPointsY1[0].y, 20);
    EXPECT_EQ(s.m_refPointsY1[1].y, 80);
    // Set 0 untouched.
    EXPECT_EQ(s.m_scaleSetX, 0);
    EXPECT_EQ(s.m_refLengthX, 1.0);
    EXPECT_EQ(s.m_refLengthY, 1.0);
    EXPECT_EQ(s.m_refPointsX[1], (Point{1, 1}));
    EXPECT_EQ(s.m_refPointsY[1], (Point{1, 1}));
}

TEST(CalibrationTest, ThirdReferenceClickStoresNothing) {
    AnalysisState s(kScreen);
    AcceptScaleLength(s, ReferenceAxis::Y1, 1.5);
    StoreReferenceClick(s, ReferenceAxis::Y1, Point{1, 10});
    StoreReferenceClick(s, ReferenceAxis::Y1, Point{1, 20});
    // A reference has two slots. A further click returns 2 and leaves both the reference and its
    // copy as they were.
    EXPECT_EQ(StoreReferenceClick(s, ReferenceAxis::Y1, Point{1, 30}), 2);
    EXPECT_EQ(s.m_refPointsY1[0], (Point{1, 10}));
    EXPECT_EQ(s.m_refPointsY1[1], (Point{1, 20}));
    EXPECT_EQ(s.m_refPointsX1[1].x, 20);
}

TEST(CalibrationTest, ResetReferencesTurnsTheVerticalSign) {
    AnalysisState s(kScreen);
    const Point above{0, 768 - 50};
    EXPECT_EQ(RealCoordinates(s, above).y, -50.0);
    s.ResetReferences();
    // The same point changes from -50 to 50, so a state after ResetReferences is not
    // interchangeable with a fresh one.
    EXPECT_EQ(RealCoordinates(s, above).y, 50.0);
    EXPECT_EQ(RealCoordinates(s, above).x, 0.0);
}

}  // namespace
