// Editing keys, trajectory selection, the delete of the active figure, the
// two resets and the visibility, frame-rate, settings, colour, take-off
// panel, help and About commands.
#include "base/c_locale.h"
#include "view/display_text.h"
#include "view/view.h"

void CVorView::OnNextLandmark() {
    // At kVertex the key moves no further; only the click stored there passes on to the next
    // figure, in CaptureFigureClick.
    if (CaptureArmed() && m_nextLandmark != kVertex)
        ++m_nextLandmark;
    FullRedraw();
}

void CVorView::OnPreviousLandmark() {
    if (CaptureArmed() && m_nextLandmark != 0)
        --m_nextLandmark;
    FullRedraw();
}

void CVorView::OnTrajectoryForward() {
    const int t = m_activeTrajectory;
    // The count is also the slot the next click fills. A count of 4 with a maximum of 6 becomes 5;
    // at the maximum it stays.
    if (m_trajectoryCount[t] != m_trajectoryMax[t])
        ++m_trajectoryCount[t];
    if (CaptureArmed()) {
        if (m_activeFigure != kMaxFigures - 1)
            ++m_activeFigure;
        m_figureVisible[m_activeFigure] = 1;
    }
    FullRedraw();
}

void CVorView::OnTrajectoryBack() {
    const int t = m_activeTrajectory;
    const int k = m_trajectoryCount[t];
    // Points are erased only while trajectory marking is armed. A count of 5 overwrites slot 4 and
    // becomes 4, so the next click refills that slot.
    if (k != 0 && m_idleTrajectory == 0) {
        m_trajectories[t][k - 1] = Point{1000, 1000};
        --m_trajectoryCount[t];
        --m_trajectoryMax[t];
    }
    if (CaptureArmed()) {
        if (m_activeFigure != 0)
            --m_activeFigure;
        m_figureVisible[m_activeFigure] = 1;
    }
    FullRedraw();
}

void CVorView::OnNextTrajectory() {
    // Going forward wraps from the last trajectory to 0, whereas OnPreviousTrajectory stops at 0.
    m_activeTrajectory = m_activeTrajectory == kMaxTrajectories - 1 ? 0 : m_activeTrajectory + 1;
    FullRedraw();
}

void CVorView::OnPreviousTrajectory() {
    if (m_activeTrajectory != 0)
        --m_activeTrajectory;
    FullRedraw();
}

void CVorView::OnDeleteFigure() {
    CConfirmDlg dlg;
    if (m_platform.DoModal(dlg) != DialogResult::Ok)
        return;
    // Figure 0 is left untouched even after Ok. Later figures keep their slots: deleting figure 3
    // empties it and makes 2 active, while deleting figure 1 leaves 1 active.
    if (m_activeFigure != 0) {
        Figure& f = m_figures[m_activeFigure];
        for (int i = 0; i < kLandmarkCount; ++i)
            f[i] = Point{0, 0};
        for (int j = 0; j < kHeadOutlineVertices; ++j)
            m_headOutline[m_activeFigure][j] = Point{0, 0};
        if (m_activeFigure != 1)
            --m_activeFigure;
    }
    FullRedraw();
}

void CVorView::OnResetReferences() {
    ResetReferences();
    FullRedraw();
}

void CVorView::OnResetData() {
    // The reset clears the figures: unsaved ones are offered for saving first.
    if (!SaveModified())
        return;
    ResetData();
    ForgetTiming();
    // What was there is saved or given up: the cleared analysis is no work.
    SetModifiedFlag(false);
    FullRedraw();
}

void CVorView::OnFigureVisibility() {
    CFigureVisibilityDlg dlg;
    // The dialog's arrays have 25 elements each, so neither kMaxFigures nor kMaxTrajectories may
    // exceed 25 unless they grow too.
    for (int i = 0; i < kMaxFigures; ++i)
        dlg.m_showFigure[i] = m_figureVisible[i];
    for (int i = 0; i < kMaxTrajectories; ++i)
        dlg.m_showTrajectory[i] = m_trajectoryVisible[i];
    if (m_platform.DoModal(dlg) != DialogResult::Ok)
        return;
    // Only a value of exactly 1 counts as visible; anything else is stored as 0.
    for (int i = 0; i < kMaxFigures; ++i)
        m_figureVisible[i] = dlg.m_showFigure[i] == 1 ? 1 : 0;
    for (int i = 0; i < kMaxTrajectories; ++i) {
        m_trajectoryVisible[i] = dlg.m_showTrajectory[i] == 1 ? 1 : 0;
    }
    FullRedraw();
}

void CVorView::OnFrameRate() {
    CFrameRateDlg dlg;  // opens with its own "25", not the rate in use
    if (m_platform.DoModal(dlg) != DialogResult::Ok)
        return;
    // CAtoi reads whole numbers only: "29.97" gives 29, and text without a leading number gives 0.
    m_framesPerSecond = CAtoi(dlg.m_fpsText);
}

void CVorView::OnSettings() {
    CSettingsDlg dlg;
    dlg.m_headerText = m_printHeader;
    dlg.m_printResults = m_printDefaultResults;
    dlg.m_activateLog = m_logEnabled;
    dlg.m_printPicture = m_printPicture;
    // The dialog's choice is the inverse of m_cgSex: choice 0 stands for 1 and choice 1 for 0. On
    // the way back every choice but 0, including -1 for none, gives 0.
    dlg.m_sexChoice = m_cgSex == 0 ? 1 : 0;
    dlg.m_printPlots = m_printPlots;
    if (m_platform.DoModal(dlg) == DialogResult::Ok) {
        m_printPlots = dlg.m_printPlots;
        m_printHeader = dlg.m_headerText;
        m_printDefaultResults = dlg.m_printResults;
        m_logEnabled = dlg.m_activateLog;
        m_printPicture = dlg.m_printPicture;
        m_cgSex = dlg.m_sexChoice == 0 ? 1 : 0;
        // The recalculation follows the assignment of m_cgSex so that it runs with the new value.
        // ComputeFigureCg numbers figures from 1, unlike the arrays here.
        for (int n = 1; n <= kMaxFigures; ++n)
            ComputeFigureCg(*this, n);
    }
    FullRedraw();
}

void CVorView::OnTakeoffPanel() {
    // An existing panel is reused, so repeating the command makes no second one, but its data is
    // exchanged each time.
    if (!m_platform.PanelExists(PanelId::TakeoffData))
        m_platform.CreatePanel(PanelId::TakeoffData, m_takeoffPanel);
    m_platform.ShowPanel(PanelId::TakeoffData, true);
    m_platform.UpdateData(PanelId::TakeoffData, m_takeoffPanel, false);
}

void CVorView::OnHelp() {
    m_platform.MessageBox("Ver Archivo << kvx2001.pdf >> para más información");
}

void CVorView::OnBackgroundColor() {
    ColorRef chosen = 0;
    // The chooser is given black, not the colour in use. Cancelling keeps the current background
    // and skips the redraw.
    if (!m_platform.ChooseColor(MakeRgb(0, 0, 0), chosen))
        return;
    m_backgroundColor = chosen;
    FullRedraw();
}

void CVorView::OnAppAbout() {
    CAboutDlg dlg;
    m_platform.DoModal(dlg);
}
