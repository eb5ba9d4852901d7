// Construction, resets and the action log of the analysis state. The initial
// values here are the ones every other layer (and every saved replay dump)
// takes as "fresh state"; change none of them lightly.
#include "analysis/analysis_state.h"

const char* const kBodyPointLabels[kFigureSlots] = {
    "Puntera der.",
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
    "C.D.G.      ",
};

namespace {

// The two fillers differ, so unused trajectory slots tell a newly built state from a reset one.
constexpr Point kTrajectoryUnusedAtStart{2000, 2000};
constexpr Point kTrajectoryUnusedAfterReset{1000, 1000};
constexpr int kTrajectorySlotsClearedByReset = 100;

}  // namespace

// Sets only what the member initialisers in the header cannot express; the other fields start with
// the values given there. With a screen bottom of 768 the origin is (0, 768).
AnalysisState::AnalysisState(const Rect& screen) {
    m_anglePoints.fill(Point{-1, -1});
    for (Trajectory& t : m_trajectories)
        t.fill(kTrajectoryUnusedAtStart);
    m_figureVisible[0] = 1;
    m_origin = Point{0, screen.bottom};
    m_screenRect = screen;
}

// Y does not return to its constructed order: the header starts m_refPointsY at (0,0), (1,1), a
// pixel length of 1, while this leaves (1,1), (0,0), a length of -1. The measuring copies
// (m_measureRefX0 and the rest) are not touched.
void AnalysisState::ResetReferences() {
    m_refPointsX = {Point{0, 0}, Point{1, 1}};
    m_refPointsY = {Point{1, 1}, Point{0, 0}};
    m_refPointsX1 = {Point{0, 0}, Point{1, 1}};
    m_refPointsY1 = {Point{1, 1}, Point{0, 0}};
    m_refLengthX = 1.0;
    m_refLengthY = 1.0;
    m_refLengthX1 = 1.0;
    m_refLengthY1 = 1.0;
    m_scaleSetX = 0;
    m_scaleSetY = 0;
    m_scaleSetX1 = 0;
    m_scaleSetY1 = 0;
}

// Calibration references, origin, figure times, head outlines and fit coefficients keep their
// values here.
void AnalysisState::ResetData() {
    m_idleScaleX = 1;
    m_idleScaleY = 1;
    m_cgHidden = 1;
    m_idleAngle2 = 1;
    m_idleAngle3 = 1;
    m_idleDigitize21 = 1;
    m_idleDigitize13 = 1;
    m_idleDistance = 1;
    m_idleAngleRef = 1;
    m_idleScaleX1 = 1;
    m_idleScaleY1 = 1;
    m_idleDistance1 = 1;
    m_idleTrajectory = 1;

    m_refClickCount = 0;
    m_distClickCount = 0;
    m_angleRefClickCount = 0;
    m_angleClickCount = 0;
    m_nextLandmark = 0;
    m_activeFigure = 0;
    m_fixedPoint = 0;

    m_trajectoryMax.fill(0);
    m_trajectoryCount.fill(0);
    m_trajectoryVisible.fill(0);

    for (int f = 0; f < kMaxFigures; ++f) {
        m_figureCg[f] = Point{0, 0};
        m_figureVisible[f] = 0;
        for (int i = 0; i < kLandmarkCount; ++i)
            m_figures[f][i] = Point{0, 0};
    }

    // Only the first 100 slots are cleared; the rest keep their old points,
    // which nothing reads because the counts are 0.
    for (Trajectory& t : m_trajectories) {
        for (int k = 0; k < kTrajectorySlotsClearedByReset; ++k)
            t[k] = kTrajectoryUnusedAfterReset;
    }

    // Must follow the loop above, which hides every figure; figure 0 is also the active one.
    m_figureVisible[0] = 1;
    m_fitInvalid = 1;
    m_activeTrajectory = 0;
    // The old texts stay in m_logEntries until AppendLogEntry overwrites them; the count alone
    // says which are valid.
    m_logCount = 0;
}

// The count is a public field, so both ends are checked before it serves as an index.
bool AnalysisState::AppendLogEntry(const std::string& text) {
    if (m_logCount < 0 || m_logCount >= kLogCapacity)
        return false;
    m_logEntries[m_logCount] = text;
    ++m_logCount;
    return true;
}
