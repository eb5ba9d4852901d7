// Fresh state, both resets and the action log.
#include <gtest/gtest.h>

#include <cstring>

#include "analysis/analysis_state.h"

namespace {

// Constructs an AnalysisState from a screen rectangle and compares its public fields with literal
// values, as built and again after each of the two resets. The reset tests first move fields off
// their defaults, since a field still at its default would match whether or not the reset wrote
// it. Fields that a reset must leave alone get marker values and are compared afterwards. The last
// tests fill the log through AppendLogEntry and compare the landmark labels byte for byte. Tests
// that need a state build their own, so they can run in any order.
const Rect kScreen{0, 0, 1280, 1024};

TEST(AnalysisStateTest, FreshStateHasItsInitialValues) {
    AnalysisState s(kScreen);
    // One comparison covers the four flags because they hold 0 or 1; values of opposite sign would
    // cancel out in the sum.
    EXPECT_EQ(s.m_scaleSetX + s.m_scaleSetY + s.m_scaleSetX1 + s.m_scaleSetY1, 0);
    EXPECT_EQ(s.m_refLengthX, 1.0);
    EXPECT_EQ(s.m_refLengthY, 1.0);
    EXPECT_EQ(s.m_refLengthX1, 1.0);
    EXPECT_EQ(s.m_refLengthY1, 1.0);
    EXPECT_EQ(s.m_measureRefX0, 0);
    EXPECT_EQ(s.m_measureRefX1, 1);
    // The Y indices start the other way round from the X ones: 1 then 0.
    EXPECT_EQ(s.m_measureRefY0, 1);
    EXPECT_EQ(s.m_measureRefY1, 0);
    // Only the landmark slots are compared here; a figure has kFigureSlots slots, which is more.
    for (const Figure& f : s.m_figures)
        for (int i = 0; i < kLandmarkCount; ++i)
            EXPECT_EQ(f[i], (Point{0, 0}));
    EXPECT_EQ(s.m_angleRef[0], (Point{0, 0}));
    // The default angle reference runs one pixel to the right, so it has a usable direction (0
    // degrees) before the user sets one.
    EXPECT_EQ(s.m_angleRef[1], (Point{1, 0}));
    // Unset angle points are (-1, -1), unlike unset landmarks, which are (0, 0).
    for (const Point& p : s.m_anglePoints)
        EXPECT_EQ(p, (Point{-1, -1}));
    for (const Point& p : s.m_figureCg)
        EXPECT_EQ(p, (Point{0, 0}));
    EXPECT_EQ(s.m_refPointsX[0], (Point{0, 0}));
    EXPECT_EQ(s.m_refPointsX[1], (Point{1, 1}));
    EXPECT_EQ(s.m_refPointsY[0], (Point{0, 0}));
    EXPECT_EQ(s.m_refPointsY[1], (Point{1, 1}));
    EXPECT_EQ(s.m_refPointsX1[0], (Point{0, 0}));
    EXPECT_EQ(s.m_refPointsX1[1], (Point{1, 1}));
    // The second Y reference runs from (1, 1) to (0, 0), opposite to the first, which gives
    // vertical distances measured with it the other sign.
    EXPECT_EQ(s.m_refPointsY1[0], (Point{1, 1}));
    EXPECT_EQ(s.m_refPointsY1[1], (Point{0, 0}));
    // A new state fills every trajectory slot with (2000, 2000), not the (1000, 1000) that
    // ResetData writes. ASSERT stops at the first wrong slot instead of reporting each one.
    for (const Trajectory& t : s.m_trajectories)
        for (const Point& p : t)
            ASSERT_EQ(p, (Point{2000, 2000}));
    // For these flags 1 is the resting value, so code that tests them must read 0 as "in progress"
    // or, for m_cgHidden, "shown".
    const int flags[] = {s.m_idleScaleX,     s.m_idleScaleY,   s.m_cgHidden,
                         s.m_idleAngle2,     s.m_idleAngle3,   s.m_idleDigitize21,
                         s.m_idleDigitize13, s.m_idleDistance, s.m_idleAngleRef,
                         s.m_idleScaleX1,    s.m_idleScaleY1,  s.m_idleDistance1,
                         s.m_idleTrajectory};
    for (int f : flags)
        EXPECT_EQ(f, 1);
    EXPECT_EQ(s.m_refClickCount + s.m_nextLandmark + s.m_distClickCount + s.m_angleRefClickCount +
                  s.m_angleClickCount,
              0);
    for (int i = 0; i < kMaxTrajectories; ++i) {
        EXPECT_EQ(s.m_trajectoryMax[i], 0);
        EXPECT_EQ(s.m_trajectoryCount[i], 0);
        EXPECT_EQ(s.m_trajectoryVisible[i], 0);
    }
    // Figure 0 is the one visible at the start, matching m_activeFigure of 0.
    EXPECT_EQ(s.m_figureVisible[0], 1);
    for (int i = 1; i < kMaxFigures; ++i)
        EXPECT_EQ(s.m_figureVisible[i], 0);
    EXPECT_EQ(s.m_activeFigure, 0);
    EXPECT_EQ(s.m_fixedPoint, 0);
    EXPECT_EQ(s.m_activeTrajectory, 0);
    EXPECT_EQ(s.m_fitInvalid, 1);
    EXPECT_EQ(s.m_framesPerSecond, 25);
    for (double t : s.m_figureTime)
        EXPECT_EQ(t, 0.0);
    // The y of 1024 is the bottom of kScreen, as y grows downwards.
    EXPECT_EQ(s.m_origin, (Point{0, 1024}));
    EXPECT_EQ(s.m_markOrigin, 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.m_flightPathCoef[i], 0.0);
        EXPECT_EQ(s.m_verticalCoef[i], 0.0);
        EXPECT_EQ(s.m_horizontalCoef[i], 0.0);
    }
    EXPECT_EQ(s.m_printDefaultResults, 1);
    EXPECT_TRUE(s.m_printHeader.empty());
    EXPECT_EQ(s.m_lastDistX, 0.0);
    EXPECT_EQ(s.m_lastDistY, 0.0);
    EXPECT_EQ(s.m_logCount, 0);
    EXPECT_EQ(s.m_logEnabled, 0);
    EXPECT_EQ(s.m_cgSex, 0);
    EXPECT_EQ(s.m_screenRect, kScreen);
    // Red is the lowest byte of the colour: 0x808040 gives 0x40, where a reader expecting red
    // first would get 0x80.
    EXPECT_EQ(s.m_backgroundColor, 0x808040u);
    EXPECT_EQ(RedOf(s.m_backgroundColor), 0x40);
    EXPECT_EQ(s.m_redrawImage, 0);
}

// This rectangle starts at neither x 0 nor y 0, which separates the possible formulas: the
// origin's x is 0, not the left edge -1920, and its y is the bottom 1090, not the height 1080.
TEST(AnalysisStateTest, OriginSitsOnTheScreenBottom) {
    AnalysisState s(Rect{-1920, 10, 0, 1090});
    EXPECT_EQ(s.m_origin, (Point{0, 1090}));
}

TEST(AnalysisStateTest, ResetReferencesRestoresUnitReferencesOnly) {
    AnalysisState s(kScreen);
    s.m_refPointsX = {Point{5, 6}, Point{7, 8}};
    s.m_refPointsY = {Point{9, 10}, Point{11, 12}};
    s.m_refPointsX1 = {Point{13, 14}, Point{15, 16}};
    s.m_refPointsY1 = {Point{17, 18}, Point{19, 20}};
    s.m_refLengthX = 2.0;
    s.m_refLengthY = 3.0;
    s.m_refLengthX1 = 4.0;
    s.m_refLengthY1 = 5.0;
    s.m_scaleSetX = s.m_scaleSetY = s.m_scaleSetX1 = s.m_scaleSetY1 = 1;
    // From here on the fields lie outside the reset, and their values must survive it.
    s.m_origin = Point{33, 44};
    s.m_angleRef = {Point{3, 3}, Point{4, 4}};
    s.m_idleDistance = 0;
    s.m_refClickCount = 2;
    s.m_measureLengthX = 7.0;

    s.ResetReferences();

    EXPECT_EQ(s.m_refPointsX[0], (Point{0, 0}));
    EXPECT_EQ(s.m_refPointsX[1], (Point{1, 1}));
    // The first Y reference does not go back to its constructed value: a new state has (0, 0) then
    // (1, 1), while the reset leaves (1, 1) then (0, 0). Swapping the ends changes the sign of
    // vertical distances.
    EXPECT_EQ(s.m_refPointsY[0], (Point{1, 1}));
    EXPECT_EQ(s.m_refPointsY[1], (Point{0, 0}));
    EXPECT_EQ(s.m_refPointsX1[0], (Point{0, 0}));
    EXPECT_EQ(s.m_refPointsX1[1], (Point{1, 1}));
    EXPECT_EQ(s.m_refPointsY1[0], (Point{1, 1}));
    EXPECT_EQ(s.m_refPointsY1[1], (Point{0, 0}));
    EXPECT_EQ(s.m_refLengthX, 1.0);
    EXPECT_EQ(s.m_refLengthY, 1.0);
    EXPECT_EQ(s.m_refLengthX1, 1.0);
    EXPECT_EQ(s.m_refLengthY1, 1.0);
    EXPECT_EQ(s.m_scaleSetX + s.m_scaleSetY + s.m_scaleSetX1 + s.m_scaleSetY1, 0);
    // Untouched.
    EXPECT_EQ(s.m_origin, (Point{33, 44}));
    EXPECT_EQ(s.m_angleRef[0], (Point{3, 3}));
    EXPECT_EQ(s.m_idleDistance, 0);
    EXPECT_EQ(s.m_refClickCount, 2);
    // The length in use for measuring is separate from the reference lengths, so it keeps 7.0
    // while m_refLengthX returns to 1.0.
    EXPECT_EQ(s.m_measureLengthX, 7.0);
}

TEST(AnalysisStateTest, ResetDataClearsCaptureAndKeepsTheRest) {
    AnalysisState s(kScreen);
    // Three flags are cleared as samples; the others are already 1 and must stay so.
    s.m_idleAngle3 = 0;
    s.m_cgHidden = 0;
    s.m_idleTrajectory = 0;
    s.m_refClickCount = 2;
    s.m_distClickCount = 1;
    s.m_angleRefClickCount = 2;
    s.m_angleClickCount = 2;
    s.m_nextLandmark = 7;
    s.m_activeFigure = 4;
    s.m_fixedPoint = 1;
    s.m_activeTrajectory = 3;
    s.m_fitInvalid = 0;
    for (int t = 0; t < kMaxTrajectories; ++t) {
        s.m_trajectoryMax[t] = 200;
        s.m_trajectoryCount[t] = 150;
        s.m_trajectoryVisible[t] = 1;
        // Each slot gets a value made of its own indices, so the checks below can tell a slot that
        // was kept from one that was overwritten or moved.
        for (int k = 0; k < kTrajectorySlots; ++k)
            s.m_trajectories[t][k] = Point{k, t};
    }
    for (int f = 0; f < kMaxFigures; ++f) {
        s.m_figureVisible[f] = 1;
        s.m_figureCg[f] = Point{f + 1, f + 2};
        // The added 1 keeps every slot away from (0, 0), the value the reset writes.
        for (int i = 0; i < kFigureSlots; ++i)
            s.m_figures[f][i] = Point{i + 1, f + 1};
        s.m_headOutline[f][0] = Point{9, 9};
    }
    s.AppendLogEntry("D   1.00 m.");
    s.m_refLengthX = 2.5;
    s.m_refPointsX = {Point{10, 0}, Point{60, 0}};
    s.m_origin = Point{5, 6};
    s.m_markOrigin = 1;
    s.m_angleRef = {Point{1, 2}, Point{3, 4}};
    s.m_figureTime[2] = 0.08;
    s.m_flightPathCoef[1] = 3.5;
    s.m_framesPerSecond = 50;
    s.m_logEnabled = 1;
    s.m_cgSex = 1;

    s.ResetData();

    // The array copies the flags, so it must be built after ResetData; built earlier it would
    // still hold the zeros set above.
    const int flags[] = {s.m_idleScaleX,     s.m_idleScaleY,   s.m_cgHidden,
                         s.m_idleAngle2,     s.m_idleAngle3,   s.m_idleDigitize21,
                         s.m_idleDigitize13, s.m_idleDistance, s.m_idleAngleRef,
                         s.m_idleScaleX1,    s.m_idleScaleY1,  s.m_idleDistance1,
                         s.m_idleTrajectory};
    for (int f : flags)
        EXPECT_EQ(f, 1);
    EXPECT_EQ(s.m_refClickCount, 0);
    EXPECT_EQ(s.m_distClickCount, 0);
    EXPECT_EQ(s.m_angleRefClickCount, 0);
    EXPECT_EQ(s.m_angleClickCount, 0);
    EXPECT_EQ(s.m_nextLandmark, 0);
    EXPECT_EQ(s.m_activeFigure, 0);
    EXPECT_EQ(s.m_fixedPoint, 0);
    EXPECT_EQ(s.m_activeTrajectory, 0);
    EXPECT_EQ(s.m_fitInvalid, 1);
    // Emptying the log is checked through the count alone, not through the stored texts.
    EXPECT_EQ(s.m_logCount, 0);
    for (int t = 0; t < kMaxTrajectories; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(s.m_trajectoryMax[t], 0);
        EXPECT_EQ(s.m_trajectoryCount[t], 0);
        EXPECT_EQ(s.m_trajectoryVisible[t], 0);
        // The reset rewrites just the first 100 slots of a trajectory. Later slots keep old
        // points, for instance (100, 0) in slot 100 of trajectory 0, so the count has to decide
        // which slots are valid.
        for (int k = 0; k < 100; ++k)
            ASSERT_EQ(s.m_trajectories[t][k], (Point{1000, 1000}));
        for (int k = 100; k < kTrajectorySlots; ++k)
            ASSERT_EQ(s.m_trajectories[t][k], (Point{k, t}));
    }
    for (int f = 0; f < kMaxFigures; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(s.m_figureVisible[f], f == 0 ? 1 : 0);
        EXPECT_EQ(s.m_figureCg[f], (Point{0, 0}));
        for (int i = 0; i < kLandmarkCount; ++i)
            EXPECT_EQ(s.m_figures[f][i], (Point{0, 0}));
        // The head outline is not cleared with the landmarks of its figure.
        EXPECT_EQ(s.m_headOutline[f][0], (Point{9, 9}));
    }
    // Kept.
    EXPECT_EQ(s.m_refLengthX, 2.5);
    // Scale, origin and angle reference outlive the captured data, so a new capture can go on with
    // the same calibration.
    EXPECT_EQ(s.m_refPointsX[1], (Point{60, 0}));
    EXPECT_EQ(s.m_origin, (Point{5, 6}));
    EXPECT_EQ(s.m_markOrigin, 1);
    EXPECT_EQ(s.m_angleRef[1], (Point{3, 4}));
    EXPECT_EQ(s.m_figureTime[2], 0.08);
    EXPECT_EQ(s.m_flightPathCoef[1], 3.5);
    EXPECT_EQ(s.m_framesPerSecond, 50);
    EXPECT_EQ(s.m_logEnabled, 1);
    EXPECT_EQ(s.m_cgSex, 1);
}

TEST(AnalysisStateTest, LogHolds400EntriesAndRefusesThe401st) {
    AnalysisState s(kScreen);
    for (int i = 0; i < kLogCapacity; ++i)
        ASSERT_TRUE(s.AppendLogEntry("A  45 grados"));
    // The literal 400 pins kLogCapacity itself, since the loop above would follow any change to
    // the constant.
    EXPECT_EQ(s.m_logCount, 400);
    // A full log answers false and drops the new entry; the count and the last entry, at index
    // 399, stay as they were.
    EXPECT_FALSE(s.AppendLogEntry("D   2.00 m."));
    EXPECT_EQ(s.m_logCount, 400);
    EXPECT_EQ(s.m_logEntries[399], "A  45 grados");
}

// The first entry is one character longer than the second, so a store with room for 12 would cut
// it or let it run into its neighbour.
TEST(AnalysisStateTest, LongLogEntryIsKeptWholeAndApart) {
    AnalysisState s(kScreen);
    ASSERT_TRUE(s.AppendLogEntry("D  1234.56 m."));  // a distance of 1000 or more: 13 chars
    ASSERT_TRUE(s.AppendLogEntry("A  90 grados"));
    EXPECT_EQ(s.m_logCount, 2);
    EXPECT_EQ(s.m_logEntries[0], "D  1234.56 m.");
    EXPECT_EQ(s.m_logEntries[1], "A  90 grados");
}

TEST(AnalysisStateTest, LandmarkLabelsAreStoredBytes) {
    // The wrist labels are split after \xA4 because a hex escape takes in every hex digit that
    // follows, and e, c and a are all hex digits. A lone 0xA4 is not valid UTF-8 either, so these
    // labels must be handled as single-byte text.
    const char* expected[kFigureSlots] = {"Puntera der.",
                                          "Talon der.  ",
                                          "Tobillo der.",
                                          "Rodilla der.",
                                          "Cadera der. ",
                                          "Hombro der. ",
                                          "Codo der.   ",
                                          "Mu\xA4"
                                          "eca der. ",
                                          "Mano derecha",
                                          "Puntera izq.",
                                          "Talon izq.  ",
                                          "Tobillo izq.",
                                          "Rodilla izq.",
                                          "Cadera izq. ",
                                          "Hombro izq. ",
                                          "Codo izq.   ",
                                          "Mu\xA4"
                                          "eca izq. ",
                                          "Mano izq.   ",
                                          "Supraextern.",
                                          "Gonio Maxil.",
                                          "Vertex\t\t ",
                                          "C.D.G.      "};
    for (int i = 0; i < kFigureSlots; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(kBodyPointLabels[i], expected[i]);
        // Labels are padded with spaces to 12 characters, except the vertex one: 6 letters, 2 tabs
        // and a space make 9.
        EXPECT_EQ(std::strlen(kBodyPointLabels[i]), i == kVertex ? 9u : 12u);
    }
    // Plain char may be signed, in which case 0xA4 would read as -92 and never equal 164.
    EXPECT_EQ(static_cast<unsigned char>(kBodyPointLabels[kRightWrist][2]), 0xA4);
    EXPECT_EQ(static_cast<unsigned char>(kBodyPointLabels[kLeftWrist][2]), 0xA4);
}

}  // namespace
