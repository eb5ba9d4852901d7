// Editing keys, deletes, resets and the dialogs of the view, with the
// settings dialog's profile logic.
#include "headless/memory_profile.h"
#include "support/view_fixture.h"

namespace {

using EditingTest = ViewTest;

// Each index is pushed against the end of its range: landmarks run from 0 to 20, figures from 0 to
// 24, and trajectories start at 0. A key that has nowhere to go leaves its index alone, yet a
// repaint is still requested.
TEST_F(EditingTest, KeysAtTheirLimitsOnlyRedraw) {
    view->OnCommand(cmd::kDigitize21);
    view->OnCommand(cmd::kPreviousLandmark);  // Left at 0
    EXPECT_EQ(view->m_nextLandmark, 0);
    // Set directly to save twenty key presses. With 21 landmarks numbered from 0, one more step
    // would point past the figure's last one.
    view->m_nextLandmark = 20;
    view->OnCommand(cmd::kNextLandmark);  // Right at 20
    EXPECT_EQ(view->m_nextLandmark, 20);
    view->OnCommand(cmd::kTrajectoryBack);  // Up at figure 0
    EXPECT_EQ(view->m_activeFigure, 0);
    view->m_activeFigure = 24;
    view->OnCommand(cmd::kTrajectoryForward);  // Down at figure 24
    EXPECT_EQ(view->m_activeFigure, 24);
    view->OnCommand(cmd::kPreviousTrajectory);  // Ctrl+R at trajectory 0
    EXPECT_EQ(view->m_activeTrajectory, 0);
    EXPECT_TRUE(platform.repaint.Pending());
    EXPECT_EQ(view->m_redrawImage, 1);
}

// The first key press comes before any digitize command and is ignored. After arming, two presses
// move the index from 0 to 2, so the click fills slot 2 and the skipped slot 0 keeps (0, 0), the
// mark of a landmark not captured.
TEST_F(EditingTest, LandmarkKeysNeedCaptureArmed) {
    view->OnCommand(cmd::kNextLandmark);
    EXPECT_EQ(view->m_nextLandmark, 0);
    view->OnCommand(cmd::kDigitize13);
    view->OnCommand(cmd::kNextLandmark);
    view->OnCommand(cmd::kNextLandmark);
    Click(7, 8);
    EXPECT_EQ(view->m_figures[0][2], (Point{7, 8}));
    EXPECT_EQ(view->m_figures[0][0], (Point{0, 0}));
}

TEST_F(EditingTest, UpRemovesTheLastTrajectoryPointOnlyWhileMarking) {
    view->OnCommand(cmd::kMarkTrajectory);
    Click(1, 1);
    Click(2, 2);
    Click(3, 3);
    view->OnCommand(cmd::kTrajectoryBack);
    // The freed slot gets (1000, 1000) back, the value of an empty trajectory point, and both the
    // count and the maximum drop from 3 to 2.
    EXPECT_EQ(view->m_trajectories[0][2], (Point{1000, 1000}));
    EXPECT_EQ(view->m_trajectoryCount[0], 2);
    EXPECT_EQ(view->m_trajectoryMax[0], 2);
    // Down does not bring the removed point back.
    view->OnCommand(cmd::kTrajectoryForward);
    EXPECT_EQ(view->m_trajectoryCount[0], 2);
    // Choosing another tool ends marking, so the same Up key now leaves both remaining points in
    // place.
    view->OnCommand(cmd::kDistance);
    view->OnCommand(cmd::kTrajectoryBack);
    EXPECT_EQ(view->m_trajectoryCount[0], 2);
    EXPECT_EQ(view->m_trajectories[0][1], (Point{2, 2}));
}

TEST_F(EditingTest, DownAndUpWithCaptureShowTheFigureTheyReach) {
    view->OnCommand(cmd::kDigitize21);
    view->OnCommand(cmd::kTrajectoryForward);
    EXPECT_EQ(view->m_activeFigure, 1);
    EXPECT_EQ(view->m_figureVisible[0], 1);  // the one left keeps its visibility
    EXPECT_EQ(view->m_figureVisible[1], 1);
    // Hidden by hand, so that the flag can only be 1 again if stepping back to figure 0 sets it.
    view->m_figureVisible[0] = 0;
    view->OnCommand(cmd::kTrajectoryBack);
    EXPECT_EQ(view->m_activeFigure, 0);
    EXPECT_EQ(view->m_figureVisible[0], 1);
}

TEST_F(EditingTest, NextTrajectoryWrapsPreviousDoesNot) {
    // 24 is the last trajectory: next goes round to 0, while previous from 0 stays there instead
    // of jumping to 24.
    view->m_activeTrajectory = 24;
    view->OnCommand(cmd::kNextTrajectory);
    EXPECT_EQ(view->m_activeTrajectory, 0);
    view->OnCommand(cmd::kPreviousTrajectory);
    EXPECT_EQ(view->m_activeTrajectory, 0);
}

TEST_F(EditingTest, DeleteClearsTheActiveFigureAndItsHeadOutline) {
    view->m_activeFigure = 3;
    view->m_nextLandmark = 4;
    view->m_figures[3][0] = Point{5, 5};
    view->m_figureCg[3] = Point{6, 6};
    // Slots 19 and 20 sit on either side of the end of the cleared range, which covers outline
    // points 0 to 19.
    view->m_headOutline[3][19] = Point{7, 7};
    view->m_headOutline[3][20] = Point{8, 8};
    platform.QueueAnswer<CConfirmDlg>(DialogAnswer::Ok);
    view->OnCommand(cmd::kDeleteFigure);
    EXPECT_EQ(view->m_figures[3][0], (Point{0, 0}));
    EXPECT_EQ(view->m_headOutline[3][19], (Point{0, 0}));
    EXPECT_EQ(view->m_headOutline[3][20], (Point{8, 8}));  // the 21st slot is not part of it
    // Only the landmarks and the outline are cleared. The centre of gravity and the next landmark
    // keep their values, and the active figure steps back from 3 to 2.
    EXPECT_EQ(view->m_figureCg[3], (Point{6, 6}));
    EXPECT_EQ(view->m_nextLandmark, 4);
    EXPECT_EQ(view->m_activeFigure, 2);
    // Painting uses up the repaint left by the first delete, otherwise the last check could not
    // tell whether the refused one asked for its own.
    Paint();
    platform.QueueAnswer<CConfirmDlg>(DialogAnswer::Cancel);  // "NO"
    view->OnCommand(cmd::kDeleteFigure);
    EXPECT_EQ(view->m_activeFigure, 2);
    EXPECT_FALSE(platform.repaint.Pending());
}

TEST_F(EditingTest, VisibilityDialogStartsFromTheFlagsAndSetsThemOnOk) {
    // The scripted answer never touches this flag, so it survives OK only if the dialog was filled
    // from the view before it opened.
    view->m_trajectoryVisible[24] = 1;
    platform.QueueAnswer<CFigureVisibilityDlg>([](CFigureVisibilityDlg& d) {
        d.m_showFigure[15] = 1;
        d.m_showFigure[0] = 0;
    });
    view->OnCommand(cmd::kFigureVisibility);
    EXPECT_EQ(view->m_figureVisible[0], 0);
    EXPECT_EQ(view->m_figureVisible[15], 1);
    EXPECT_EQ(view->m_trajectoryVisible[24], 1);  // kept from the box it started with
    platform.QueueAnswer<CFigureVisibilityDlg>(DialogAnswer::Cancel);
    view->OnCommand(cmd::kFigureVisibility);
    EXPECT_EQ(view->m_figureVisible[15], 1);
}

TEST(SettingsDialog, InitTakesTheProfileValueAndCloseWritesIt) {
    MemoryProfile profile;
    profile.values[{"Window size", "CG"}] = "1";
    CSettingsDlg dlg;
    EXPECT_EQ(dlg.m_sexChoice, -1);
    // Differs from the stored "1", which proves that the value read next comes from the profile
    // and not from the dialog's own state.
    dlg.m_sexChoice = 0;
    EXPECT_TRUE(dlg.OnInitDialog(profile));
    EXPECT_EQ(dlg.m_sexChoice, 1);  // the profile's coding, not translated
    dlg.OnClose(profile);
    EXPECT_EQ(profile.GetProfileString("Window size", "CG", ""), "1");
    // The single write belongs to OnClose; OnInitDialog only reads.
    EXPECT_EQ(profile.writes, 1);

    MemoryProfile empty;
    CSettingsDlg fresh;
    fresh.OnInitDialog(empty);
    EXPECT_EQ(fresh.m_sexChoice, 0);  // default 0
}

TEST_F(EditingTest, SettingsOkCancelAndCloseBox) {
    // All landmarks share one point, so the male rows must give exactly that point as the centre
    // of gravity. Figure 2 is not the active one, which shows that the recomputation reaches
    // beyond it.
    view->m_figures[2].fill(Point{300, 100});
    platform.QueueAnswer<CSettingsDlg>([](CSettingsDlg& d) {
        d.m_sexChoice = 0;
        d.m_activateLog = 1;
        d.m_headerText = "Salto";
    });
    view->OnCommand(cmd::kSettings);
    // The dialog and the view code the sex differently: choice 0 in the dialog becomes 1 in the
    // view.
    EXPECT_EQ(view->m_cgSex, 1);
    EXPECT_EQ(view->m_figureCg[2], (Point{300, 100}));  // male rows, all figures
    EXPECT_EQ(view->m_logEnabled, 1);
    EXPECT_EQ(view->m_printHeader, "Salto");
    EXPECT_EQ(view->m_printDefaultResults, 1);  // not answered: what the caller set
    // -7 is a default that comes back only when the key is absent.
    EXPECT_EQ(platform.GetProfileInt(kProfileSection, kProfileKeyCg, -7), -7);  // Ok leaves it

    Paint();
    platform.QueueAnswer<CSettingsDlg>(DialogAnswer::Cancel);
    view->OnCommand(cmd::kSettings);
    EXPECT_EQ(view->m_cgSex, 1);
    EXPECT_TRUE(platform.repaint.Pending());  // redrawn either way

    // Close box: the key keeps what it held when the dialog opened.
    platform.WriteProfileInt(kProfileSection, kProfileKeyCg, 0);
    platform.QueueAnswer<CSettingsDlg>([](CSettingsDlg& d) { d.m_sexChoice = 0; },
                                       DialogAnswer::Close);
    view->OnCommand(cmd::kSettings);
    EXPECT_EQ(view->m_cgSex, 1);
    EXPECT_EQ(platform.GetProfileString(kProfileSection, kProfileKeyCg, ""), "0");
    EXPECT_EQ(platform.dialogs.back(), "CSettingsDlg cancel");

    // Destroying the view writes its value 1 over the stored 0. The view must not be used after
    // this.
    view.reset();  // the view writes the sex back at the end
    EXPECT_EQ(platform.GetProfileString(kProfileSection, kProfileKeyCg, ""), "1");
}

TEST_F(EditingTest, FrameRateOpensWith25AndTakesAtoi) {
    struct Case {
        const char* text;
        int rate;
    };
    // atoi skips leading blanks, stops at the first character that is not a digit and gives 0 when
    // there is no number, so " 12fps" yields 12 and "abc" yields 0. A minus sign is kept.
    for (const Case& k : {Case{"30", 30}, Case{" 12fps", 12}, Case{"abc", 0}, Case{"-5", -5}}) {
        platform.QueueAnswer<CFrameRateDlg>(
            [text = std::string(k.text)](CFrameRateDlg& d) { d.m_fpsText = text; });
        view->OnCommand(cmd::kFrameRate);
        EXPECT_EQ(view->m_framesPerSecond, k.rate) << k.text;
    }
    // The loop left the rate at -5. Accepting the dialog untouched gives 25, so it opens with that
    // fixed text and not with the current rate.
    platform.QueueAnswer<CFrameRateDlg>(DialogAnswer::Ok);
    view->OnCommand(cmd::kFrameRate);
    EXPECT_EQ(view->m_framesPerSecond, 25);
}

TEST_F(EditingTest, BackgroundColourOnOkOnly) {
    platform.QueueColor(true, MakeRgb(0x10, 0x20, 0x30));
    view->OnCommand(cmd::kBackgroundColor);
    EXPECT_EQ(view->m_backgroundColor, MakeRgb(0x10, 0x20, 0x30));
    // Take also empties the pending area, so the later check sees only what the cancelled dialog
    // requested.
    EXPECT_FALSE(platform.repaint.Take().rects.empty());
    platform.QueueColor(false);
    view->OnCommand(cmd::kBackgroundColor);  // cancelled: nothing changes, no redraw
    EXPECT_EQ(view->m_backgroundColor, MakeRgb(0x10, 0x20, 0x30));
    EXPECT_TRUE(platform.repaint.Take().rects.empty());
    // Nothing is pending after the cancel, so a redraw is requested to get a background fill whose
    // colour can be checked.
    view->FullRedraw();
    EXPECT_EQ(Paint().OpsOf(CanvasOp::FillRect)[0].color, MakeRgb(0x10, 0x20, 0x30));
}

TEST_F(EditingTest, TakeoffPanelKeyAndHelp) {
    view->OnCommand(cmd::kTakeoffPanel);
    EXPECT_TRUE(platform.takeoff.exists);
    EXPECT_TRUE(platform.takeoff.visible);
    EXPECT_EQ(platform.takeoff.controls, (std::vector<std::string>{"", "", ""}));
    view->OnCommand(cmd::kTakeoffPanel);
    // The second command reuses the panel that already exists.
    EXPECT_EQ(platform.takeoff.created, 1);
    // The message must be announced before the command that shows it.
    platform.ExpectMessage("Ver Archivo << kvx2001.pdf >> para más información");
    view->OnCommand(cmd::kHelp);
    view.reset();
    EXPECT_EQ(platform.takeoff.destroyed, 1);
    EXPECT_EQ(platform.results.destroyed, 0);  // never painted, never created
}

}  // namespace
