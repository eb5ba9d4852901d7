// Mode commands and left clicks: what each click stores, which repaint it
// asks for, and the counters that never run past their arrays.
#include <cmath>

#include "support/view_fixture.h"

namespace {

using CaptureTest = ViewTest;

TEST_F(CaptureTest, ClicksBeforeTheCompletingPaintAreIgnored) {
    // A click that arrives while a completion is pending stores nothing.
    struct Case {
        int command;
        const char* scaleAnswer;  // scale commands need the dialog's Ok
        int clicks;
    };
    const Case cases[] = {
        {cmd::kScaleX, "2", 2},        {cmd::kScaleY1, "2", 2},      {cmd::kDistance, nullptr, 2},
        {cmd::kDistance1, nullptr, 2}, {cmd::kAngleRef, nullptr, 2}, {cmd::kAngle2, nullptr, 2},
        {cmd::kAngle3, nullptr, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.command);
        if (k.scaleAnswer != nullptr)
            platform.QueueAnswer<CScaleDlg>(
                [text = std::string(k.scaleAnswer)](CScaleDlg& d) { d.m_valueText = text; });
        view->OnCommand(k.command);
        Paint();
        for (int i = 0; i < k.clicks + 3; ++i)
            Click(100 + i, 200 + i);
        EXPECT_EQ(view->m_refClickCount + view->m_distClickCount + view->m_angleRefClickCount +
                      view->m_angleClickCount,
                  k.clicks);
        // The last stored point is the one of the completing click.
        const Point last{100 + k.clicks - 1, 200 + k.clicks - 1};
        switch (k.command) {
            case cmd::kScaleX:
                EXPECT_EQ(view->m_refPointsX[1], last);
                break;
            case cmd::kScaleY1:
                EXPECT_EQ(view->m_refPointsY1[1], last);
                break;
            case cmd::kDistance:
            case cmd::kDistance1:
                EXPECT_EQ(view->m_measurePoints[1], last);
                break;
            case cmd::kAngleRef:
                EXPECT_EQ(view->m_angleRef[1], last);
                break;
            default:
                EXPECT_EQ(view->m_anglePoints[k.clicks - 1], last);
                break;
        }
        if (k.command == cmd::kAngle2) {
            EXPECT_EQ(view->m_anglePoints[2], (Point{-1, -1}));
        }
        Paint();  // completes; counters of the measurements go back to 0
        view->m_refClickCount = view->m_angleRefClickCount = 0;
        EXPECT_EQ(view->m_distClickCount + view->m_angleClickCount, 0);
    }
}

TEST_F(CaptureTest, TrajectoryHoldsAt299AndRewritesSlot299) {
    view->OnCommand(cmd::kMarkTrajectory);
    for (int i = 0; i < 298; ++i)
        Click(i, 1);
    EXPECT_EQ(view->m_trajectoryCount[0], 298);
    platform.ExpectMessage("El numero maximo de puntos en cada tray. es 300");
    Click(500, 500);
    EXPECT_EQ(view->m_trajectoryCount[0], 299);
    EXPECT_EQ(view->m_trajectories[0][298], (Point{500, 500}));
    for (int i = 0; i < 2; ++i) {
        platform.ExpectMessage("El numero maximo de puntos en cada tray. es 300");
        Click(600 + i, 600);
        EXPECT_EQ(view->m_trajectoryCount[0], 299);
        EXPECT_EQ(view->m_trajectoryMax[0], 299);
        EXPECT_EQ(view->m_trajectories[0][299], (Point{600 + i, 600}));
    }
}

TEST_F(CaptureTest, ReducedCaptureTakes12ClicksAndCopiesTheRightSide) {
    view->OnCommand(cmd::kDigitize13);
    for (int i = 0; i < 11; ++i)
        Click(10 + i, 20 + 2 * i);
    EXPECT_EQ(view->m_nextLandmark, kVertex);
    EXPECT_EQ(view->m_activeFigure, 0);
    Click(99, 98);
    EXPECT_EQ(view->m_activeFigure, 1);
    EXPECT_EQ(view->m_nextLandmark, 0);
    for (int i = 0; i <= kRightHand; ++i) {
        EXPECT_EQ(view->m_figures[0][i], (Point{10 + i, 20 + 2 * i}));
        EXPECT_EQ(view->m_figures[0][kLeftToe + i], view->m_figures[0][i]);
    }
    EXPECT_EQ(view->m_figures[0][kSuprasternal], (Point{19, 38}));
    EXPECT_EQ(view->m_figures[0][kVertex], (Point{99, 98}));
    EXPECT_EQ(view->m_figureVisible[0], 0);
    EXPECT_EQ(view->m_figureVisible[1], 1);
    EXPECT_NE(view->m_figureCg[0], (Point{0, 0}));
}

TEST_F(CaptureTest, CompletingFigure24KeepsItActive) {
    view->m_activeFigure = 24;
    view->OnCommand(cmd::kDigitize21);
    for (int i = 0; i < kLandmarkCount; ++i)
        Click(300, 100);
    EXPECT_EQ(view->m_activeFigure, 24);
    EXPECT_EQ(view->m_figureVisible[24], 1);
    EXPECT_EQ(view->m_figureVisible[23], 0);
    EXPECT_EQ(view->m_figureCg[24], (Point{299, 99}));  // female rows: 0.9999, truncated
    Click(301, 101);                                    // overwrites figure 24 from landmark 0
    EXPECT_EQ(view->m_figures[24][0], (Point{301, 101}));
}

TEST_F(CaptureTest, RepaintRequests) {
    Paint();
    view->OnCommand(cmd::kDigitize21);
    EXPECT_EQ(view->m_redrawImage, 1);
    EXPECT_EQ(platform.repaint.Area().bounds, view->m_screenRect);
    EXPECT_TRUE(platform.repaint.Area().erase);
    Paint();
    Click(50, 60);  // point repaint: the 5 x 5 square, with erase, no picture
    EXPECT_TRUE(platform.repaint.Pending());
    EXPECT_EQ(platform.repaint.Area().bounds, (Rect{48, 58, 52, 62}));
    EXPECT_TRUE(platform.repaint.Area().erase);
    EXPECT_EQ(view->m_redrawImage, 0);
    Paint();
    QueueScaleAnswer(platform, "1");
    view->OnCommand(cmd::kScaleY);  // Ok: full redraw without erase
    EXPECT_EQ(platform.repaint.Area().bounds, view->m_screenRect);
    EXPECT_FALSE(platform.repaint.Area().erase);
    Paint();
    view->OnCommand(cmd::kDistance);
    Paint();
    platform.QueueAnswer<CScaleDlg>(DialogAnswer::Cancel);
    view->OnCommand(cmd::kScaleX);  // Cancel: the others idle, nothing armed or invalidated
    EXPECT_FALSE(platform.repaint.Pending());
    EXPECT_EQ(view->m_idleDistance, 1);
    EXPECT_EQ(view->m_idleScaleX, 1);
    view->OnCommand(cmd::kFixedPoint);  // no repaint at all
    EXPECT_FALSE(platform.repaint.Pending());
}

TEST_F(CaptureTest, ScaleXAloneIsIsotropic) {
    QueueScaleAnswer(platform, "2.5");
    view->OnCommand(cmd::kScaleX);
    EXPECT_EQ(view->m_refLengthX, 2.5);
    EXPECT_EQ(view->m_refLengthY, 2.5);
    EXPECT_EQ(view->m_scaleSetX, 1);
    EXPECT_EQ(view->m_scaleSetY, 0);
    Click(40, 7);
    Click(90, 8);
    EXPECT_EQ(view->m_refPointsY[0].y, 40);
    EXPECT_EQ(view->m_refPointsY[1].y, 90);
    Paint();
    EXPECT_EQ(view->m_idleScaleX, 1);
}

TEST_F(CaptureTest, ArmedModeIsGreyedUntilAnotherModeIsChosen) {
    view->OnCommand(cmd::kAngle3);
    EXPECT_FALSE(view->IsCommandEnabled(cmd::kAngle3));
    EXPECT_TRUE(view->IsCommandEnabled(cmd::kAngle2));
    view->m_cgHidden = 0;
    view->OnCommand(cmd::kDigitize13);
    EXPECT_TRUE(view->IsCommandEnabled(cmd::kAngle3));
    EXPECT_FALSE(view->IsCommandEnabled(cmd::kDigitize13));
    EXPECT_EQ(view->m_cgHidden, 0);  // kept by the capture commands
    view->OnCommand(cmd::kAngleRef);
    EXPECT_EQ(view->m_cgHidden, 1);  // "Ref" sets it idle too
    EXPECT_TRUE(view->IsCommandEnabled(cmd::kDigitize13));
    // Commands without an update rule stay enabled.
    for (int id : {cmd::kViewCg, cmd::kSaveResults, cmd::kTrajectoryForward, cmd::kTrajectoryBack,
                   cmd::kTakeoffPanel, cmd::kOrigin}) {
        EXPECT_TRUE(view->IsCommandEnabled(id));
    }
}

TEST_F(CaptureTest, OriginClickComesFirstWhateverIsArmed) {
    view->OnCommand(cmd::kOrigin);
    view->OnCommand(cmd::kDigitize21);
    Click(50, 700);
    EXPECT_EQ(view->m_origin, (Point{50, 700}));
    EXPECT_EQ(view->m_markOrigin, 0);
    EXPECT_EQ(view->m_nextLandmark, 0);
    Click(60, 600);
    EXPECT_EQ(view->m_figures[0][0], (Point{60, 600}));
}

TEST_F(CaptureTest, PointerReadoutAgainstReferenceSet0) {
    view->OnMouseMove(0, Point{100, 718});
    EXPECT_EQ(platform.panes[1], "  P:0100,0050   R:100.00,50.00");
    EXPECT_EQ(view->m_lastDistX, 100.0);
    EXPECT_EQ(view->m_lastDistY, 50.0);
    view->m_refPointsX[1].x = 0;  // zero-pixel reference: not guarded
    view->OnMouseMove(0, Point{100, 718});
    EXPECT_TRUE(std::isinf(view->m_lastDistX));
    EXPECT_EQ(platform.panes[1], "  P:0100,0050   R:  inf,50.00");
}

// The readout under the pointer is in the units of the reference a click has
// just made, and from the origin a click has just placed: the pointer came
// there before the click, and its readout then was of the old ones.
TEST_F(CaptureTest, PointerReadoutFollowsAReferenceOrOriginClickedAtOnce) {
    const auto moveAndClick = [&](Point p) {
        view->OnMouseMove(0, p);
        Click(p.x, p.y);
    };
    platform.QueueAnswer<CScaleDlg>([](CScaleDlg& d) { d.m_valueText = "1"; });
    view->OnCommand(cmd::kScaleX);
    Paint();
    moveAndClick(Point{100, 718});
    moveAndClick(Point{300, 718});  // 200 pixels a metre
    EXPECT_EQ(platform.panes[1], "  P:0300,0050   R: 1.50, 0.25");
    Paint();
    view->OnCommand(cmd::kOrigin);
    moveAndClick(Point{300, 718});
    EXPECT_EQ(platform.panes[1], "  P:0000,0000   R: 0.00, 0.00");
    view->OnMouseMove(0, Point{500, 518});
    EXPECT_EQ(platform.panes[1], "  P:0200,0200   R: 1.00, 1.00");
}

TEST_F(CaptureTest, ViewCgRecomputesAllAndKeepsCaptureArmed) {
    view->m_figures[5].fill(Point{300, 100});
    view->OnCommand(cmd::kDigitize21);
    view->OnCommand(cmd::kViewCg);
    EXPECT_EQ(view->m_figureCg[5], (Point{299, 99}));
    EXPECT_EQ(view->m_cgHidden, 0);
    EXPECT_EQ(view->m_idleDigitize21, 0);
}

}  // namespace
