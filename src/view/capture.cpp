// Mode commands and point capture. A mode is armed by setting its flag to 0
// (every other flag goes back to 1); left clicks store points for the armed
// mode, and the paint that follows ends the cycle (see paint.cpp).
//
// Counters stay within their arrays: a click that arrives while a cycle is
// complete but not yet painted (two reference or distance points, two or
// three angle points) is ignored, so nothing is stored past the fixed slots.
#include <algorithm>
#include <array>
#include <cstdint>

#include "base/c_locale.h"
#include "view/display_text.h"
#include "view/view.h"

namespace {

constexpr const char* kPromptTwoPoints = " Marca dos ptos";
constexpr const char* kPromptThreePoints = " Marca tres ptos";
constexpr const char* kPromptAngleRef = " Marcar Referencia Angular";
constexpr const char* kPromptDistance = " Marca dos ptos para medir";
constexpr const char* kPromptOrigin = " Marca el origen";
constexpr const char* kPromptFixedPoint = " Punto Fijo";

}  // namespace

// Every flag of the block and m_idleTrajectory to 1, except `keep` and,
// unless `includeCgHidden`, m_cgHidden.
void CVorView::SetModesIdle(const int* keep, bool includeCgHidden) {
    // Only the flags listed here exclude one another, so a new click mode has to join the list or
    // it would stay armed beside the next one chosen. m_markOrigin and m_fixedPoint are outside it
    // and keep their values.
    int* const flags[] = {&m_idleScaleX,    &m_idleScaleY,     &m_cgHidden,       &m_idleAngle2,
                          &m_idleAngle3,    &m_idleDigitize21, &m_idleDigitize13, &m_idleDistance,
                          &m_idleAngleRef,  &m_idleScaleX1,    &m_idleScaleY1,    &m_idleDistance1,
                          &m_idleTrajectory};
    for (int* f : flags) {
        if (f == keep)
            continue;
        // Clicks never consult m_cgHidden; most commands therefore leave it as the user set it,
        // and the scale, origin and angle reference commands force it to 1.
        if (f == &m_cgHidden && !includeCgHidden)
            continue;
        *f = 1;
    }
}

// Restarts the cycle even when it was half done: with the count at 0 the next click fills slot 0.
// OnAngle3 uses the same count and array, so arming either mode discards the points of the other.
void CVorView::OnAngle2() {
    SetModesIdle(&m_idleAngle2, false);
    m_idleAngle2 = 0;
    m_angleClickCount = 0;
    m_anglePoints.fill(Point{-1, -1});
    m_platform.SetPaneText(0, kPromptTwoPoints);
    m_platform.SetPaneText(2, "");
    FullRedraw();
}

void CVorView::OnAngle3() {
    SetModesIdle(&m_idleAngle3, false);
    m_idleAngle3 = 0;
    m_angleClickCount = 0;
    m_anglePoints.fill(Point{-1, -1});
    m_platform.SetPaneText(0, kPromptThreePoints);
    m_platform.SetPaneText(2, "");
    FullRedraw();
}

void CVorView::OnAngleRef() {
    SetModesIdle(&m_idleAngleRef, true);
    m_idleAngleRef = 0;
    // Until two clicks replace it, the reference is a horizontal segment one pixel long, from
    // (0,0) to (1,0), not two coinciding points. It has its own click count, so the measured angle
    // points survive.
    m_angleRef = {Point{0, 0}, Point{1, 0}};
    m_angleRefClickCount = 0;
    m_platform.SetPaneText(0, kPromptAngleRef);
    FullRedraw();
}

// Neither digitizing command touches m_activeFigure or m_nextLandmark, so capture goes on at the
// landmark where it stood.
void CVorView::OnDigitize21() {
    SetModesIdle(&m_idleDigitize21, false);
    m_idleDigitize21 = 0;
    FullRedraw();
}

void CVorView::OnDigitize13() {
    SetModesIdle(&m_idleDigitize13, false);
    m_idleDigitize13 = 0;
    FullRedraw();
}

// Clicks under this mode go to distance set 0, those under OnDistance1 to set 1; the two commands
// otherwise do the same.
void CVorView::OnDistance() {
    SetModesIdle(&m_idleDistance, false);
    m_idleDistance = 0;
    m_platform.SetPaneText(0, kPromptDistance);
    m_platform.SetPaneText(2, "");
    FullRedraw();
}

void CVorView::OnDistance1() {
    SetModesIdle(&m_idleDistance1, false);
    m_idleDistance1 = 0;
    m_platform.SetPaneText(0, kPromptDistance);
    m_platform.SetPaneText(2, "");
    FullRedraw();
}

// The trajectory's count is left alone, so new clicks are added after the points it already holds.
void CVorView::OnMarkTrajectory() {
    SetModesIdle(&m_idleTrajectory, false);
    m_idleTrajectory = 0;
    FullRedraw();
}

void CVorView::ScaleCommand(ReferenceAxis axis) {
    int* own = nullptr;
    const char* prompt = "";
    switch (axis) {
        case ReferenceAxis::X:
            own = &m_idleScaleX;
            prompt = " Marcar Referencia Horizontal";
            break;
        case ReferenceAxis::Y:
            own = &m_idleScaleY;
            prompt = " Marcar Referencia Vertical";
            break;
        case ReferenceAxis::X1:
            own = &m_idleScaleX1;
            prompt = " Marcar Referencia Horizontal 1";
            break;
        case ReferenceAxis::Y1:
            own = &m_idleScaleY1;
            prompt = " Marcar Referencia Vertical 1";
            break;
    }
    // The axis's own flag is skipped here. Cancelling the dialog therefore leaves this axis as it
    // was, armed or not, while the other modes have already gone idle.
    SetModesIdle(own, true);
    CScaleDlg dlg;
    if (m_platform.DoModal(dlg) != DialogResult::Ok)
        return;
    // The typed length is handed over before the flag goes to 0, so the mode never takes clicks
    // ahead of its length.
    AcceptScaleLength(*this, axis, CAtof(dlg.m_valueText));
    *own = 0;
    FullRedraw(false);
    m_platform.SetPaneText(0, prompt);
}

void CVorView::OnScaleX() {
    ScaleCommand(ReferenceAxis::X);
}
void CVorView::OnScaleY() {
    ScaleCommand(ReferenceAxis::Y);
}
void CVorView::OnScaleX1() {
    ScaleCommand(ReferenceAxis::X1);
}
void CVorView::OnScaleY1() {
    ScaleCommand(ReferenceAxis::Y1);
}

// m_markOrigin runs opposite to the idle flags: 1 means the next click sets the origin. Choosing
// the command twice disarms it, and since no flag is kept, the other modes end up idle either way.
void CVorView::OnOrigin() {
    m_markOrigin = m_markOrigin == 0 ? 1 : 0;
    SetModesIdle(nullptr, true);
    m_platform.SetPaneText(0, kPromptOrigin);
    m_platform.SetPaneText(2, "");
    FullRedraw();
}

// A plain toggle: an armed mode stays armed and no redraw is requested.
void CVorView::OnFixedPoint() {
    m_fixedPoint = m_fixedPoint == 0 ? 1 : 0;
    m_platform.SetPaneText(0, kPromptFixedPoint);
}

void CVorView::OnViewCg() {
    m_cgHidden = m_cgHidden == 0 ? 1 : 0;
    // The digitizing and trajectory flags are absent from this list, so switching the display does
    // not interrupt a capture in progress.
    for (int* f : {&m_idleScaleX, &m_idleScaleY, &m_idleAngle2, &m_idleAngle3, &m_idleDistance,
                   &m_idleAngleRef, &m_idleScaleX1, &m_idleScaleY1, &m_idleDistance1}) {
        *f = 1;
    }
    // ComputeFigureCg numbers figures from 1, while m_figures and the other figure arrays start at
    // 0: n = 1 is index 0.
    for (int n = 1; n <= kMaxFigures; ++n)
        ComputeFigureCg(*this, n);
    FullRedraw();
}

// ---- mouse ----

void CVorView::OnLButtonDown(unsigned /*keyFlags*/, Point client) {
    m_platform.SetCrossCursor();
    // Every mode stores the picture pixel under the click.
    const Point p = ToPicture(client);

    if (m_markOrigin == 1) {
        m_origin = p;
        m_originChosen = true;
        PointRepaint(p);
        m_markOrigin = 0;
        ShowPointerReadout(p);  // from the new origin at once
        return;
    }

    if (m_idleTrajectory == 0) {
        StoreTrajectoryPoint(p);
        // No other mode can be armed with it; the rules below find nothing.
    }

    auto referenceClick = [&](ReferenceAxis axis) {
        if (m_refClickCount < 0 || m_refClickCount >= 2)
            return;  // completion pending
        if (StoreReferenceClick(*this, axis, p) == 2) {
            FullRedraw();
            // The pointer's place in the units of the reference just made,
            // not of the one before, until the pointer moves.
            ShowPointerReadout(p);
        } else {
            PointRepaint(p);
        }
    };
    // A distance click is ignored (no repaint) while a completion is pending.
    auto distanceClick = [&](int set) {
        const int before = m_distClickCount;
        if (StoreDistanceClick(*this, set, p) != before)
            FullRedraw();
    };

    if (m_idleScaleX == 0) {
        referenceClick(ReferenceAxis::X);
    } else if (m_idleScaleY == 0) {
        referenceClick(ReferenceAxis::Y);
    } else if (m_idleDistance == 0) {
        distanceClick(0);
    } else if (m_idleScaleX1 == 0) {
        referenceClick(ReferenceAxis::X1);
    } else if (m_idleScaleY1 == 0) {
        referenceClick(ReferenceAxis::Y1);
    } else if (m_idleDistance1 == 0) {
        distanceClick(1);
    } else if (m_idleAngleRef == 0) {
        if (m_angleRefClickCount < 0 || m_angleRefClickCount >= 2)
            return;
        m_angleRef[m_angleRefClickCount] = p;
        ++m_angleRefClickCount;
        if (m_angleRefClickCount == 2) {
            FullRedraw();
        } else {
            PointRepaint(p);
        }
    } else if (m_idleAngle2 == 0) {
        if (m_angleClickCount < 0 || m_angleClickCount >= 2)
            return;
        m_anglePoints[m_angleClickCount] = p;
        ++m_angleClickCount;
        FullRedraw();
    } else if (m_idleAngle3 == 0) {
        if (m_angleClickCount < 0 || m_angleClickCount >= 3)
            return;
        m_anglePoints[m_angleClickCount] = p;
        ++m_angleClickCount;
        if (m_angleClickCount == 2) {
            PointRepaint(p);
        } else {
            FullRedraw();
        }
    } else if (m_idleDigitize21 == 0 || m_idleDigitize13 == 0) {
        // A landmark placed by hand is no longer doubtful; its mark goes.
        if (m_activeFigure >= 0 && m_activeFigure < kMaxFigures && m_nextLandmark >= 0 &&
            m_nextLandmark < kLandmarkCount) {
            FollowNote& note = m_follow.LandmarkNote(m_activeFigure, m_nextLandmark);
            if (FollowMemory::Doubtful(note, m_figures[m_activeFigure][m_nextLandmark]))
                FullRedraw();
            note = FollowNote{};
        }
        m_follow.shownProposal = -1;  // the user captures on
        CaptureFigureClick(p, m_idleDigitize21 != 0);
    }
}

// Stores p in the active trajectory and returns the slot used. Once the count has reached its
// limit it stops growing, so further clicks overwrite the same last slot instead of lengthening
// the trajectory.
int CVorView::StoreTrajectoryPoint(Point p) {
    const int t = m_activeTrajectory;
    // The count is held at 299, so k is a slot of the trajectory.
    const int k = std::clamp(m_trajectoryCount[t], 0, kTrajectorySlots - 1);
    m_trajectories[t][k] = p;
    m_trajectoryCount[t] = k + 1;
    if (m_trajectoryCount[t] >= kTrajectoryCountLimit) {
        m_trajectoryCount[t] = kTrajectoryCountLimit;
        m_platform.MessageBox("El numero maximo de puntos en cada tray. es 300");
    }
    // m_trajectoryMax only rises here: storing at an earlier position, after the count was moved
    // back, keeps the longer extent.
    if (m_trajectoryCount[t] > m_trajectoryMax[t])
        m_trajectoryMax[t] = m_trajectoryCount[t];
    // A point placed by hand drops whatever note the slot carried, as it does for landmarks.
    m_follow.TrajectoryNote(t, k) = FollowNote{};
    RememberTrajectoryPicture(t, k);
    // The stamps of all trajectories lie in one flat array, kTrajectorySlots per trajectory: slot
    // 5 of trajectory 2 is at 2 * kTrajectorySlots + 5.
    m_trajectoryStamps[t * kTrajectorySlots + k] = ShownStamp();
    PointRepaint(p);
    return k;
}

// Stores one landmark and advances. The picture, stamp and CG are recorded only when the last
// landmark completes the figure, not at each click.
void CVorView::CaptureFigureClick(Point p, bool reduced) {
    const int a = m_activeFigure;
    int n = m_nextLandmark;
    if (a < 0 || a >= kMaxFigures || n < 0 || n >= kLandmarkCount)
        return;
    m_figures[a][n] = p;
    ++n;
    // n has already been advanced, so it names the next landmark. Slot i is copied to kLeftToe +
    // i, and capture resumes at kSuprasternal, skipping the left side.
    if (reduced && n == kLeftToe) {
        // The right hand was just stored: the left side copies the right one.
        for (int i = 0; i <= kRightHand; ++i)
            m_figures[a][kLeftToe + i] = m_figures[a][i];
        n = kSuprasternal;
    }
    m_nextLandmark = n;
    // Capture moves on to the next figure at landmark 0. The last figure has no successor and
    // stays active, so further clicks overwrite it from its first landmark.
    if (n > kVertex) {
        m_nextLandmark = 0;
        if (a != kMaxFigures - 1)
            m_activeFigure = a + 1;
        // From here on the finished figure must be addressed through a, because m_activeFigure may
        // already name the next one.
        ComputeFigureCg(*this, a + 1);
        RememberFigurePicture(a);
        m_figureStamps[a] = ShownStamp();
        FullRedraw();
    }
    // Hides the figure before the active one: completing figure 0 activates figure 1, which is
    // then shown while figure 0 disappears.
    if (m_activeFigure > 0)
        m_figureVisible[m_activeFigure - 1] = 0;
    m_figureVisible[m_activeFigure] = 1;
    PointRepaint(p);
}

void CVorView::OnLButtonUp(unsigned /*keyFlags*/, Point /*p*/) {
    m_platform.SetCrossCursor();
}

void CVorView::OnRButtonDown(unsigned /*keyFlags*/, Point /*p*/) {
    FullRedraw();
}

void CVorView::OnMouseMove(unsigned /*keyFlags*/, Point client) {
    m_platform.SetCrossCursor();
    ShowPointerReadout(ToPicture(client));
}

void CVorView::ShowPointerReadout(Point p) {
    const RealPoint r = PointerReadout(*this, p);
    m_lastDistX = r.x;
    m_lastDistY = r.y;
    // Differences in 64 bits: the origin may be any loaded value.
    m_platform.SetPaneText(1, FormatCLocale("  P:%04lld,%04lld   R:%5.2f,%5.2f",
                                            static_cast<long long>(std::int64_t{p.x} - m_origin.x),
                                            static_cast<long long>(std::int64_t{m_origin.y} - p.y),
                                            m_lastDistX, m_lastDistY));
}
