// The fields of the analysis by name, in declaration order: the one list the
// recovery file and the replay runner's dump are written from.
#pragma once

#include "analysis/analysis_state.h"

// Marks the fields of this run alone, which the recovery file leaves out:
// the desktop rectangle, and the flag the paint sets for itself.
struct NotKept {};
// Tags a field by its type alone, since the struct is empty and holds no value to test. A visitor
// tells marked fields from the others by being called with three arguments instead of two, so it
// must accept both forms or the template does not compile for it.
inline constexpr NotKept kNotKept{};

// Calls `v(name, &AnalysisState::field)` for every field, in declaration
// order, with `kNotKept` as a third argument for those of this run alone.
template <class Visit>
void VisitAnalysisFields(Visit&& v) {
    // No AnalysisState object is touched here: the visitor gets a pointer to member and applies it
    // to an instance of its own, as in `state.*field`. `v` is called as an lvalue throughout, so
    // one visitor object sees the whole sequence and can carry state such as an output position.
    // The compiler checks the member but not the text beside it, so a rename has to change both.
    v("m_scaleSetX", &AnalysisState::m_scaleSetX);
    v("m_scaleSetY", &AnalysisState::m_scaleSetY);
    v("m_scaleSetX1", &AnalysisState::m_scaleSetX1);
    v("m_scaleSetY1", &AnalysisState::m_scaleSetY1);
    v("m_refLengthX", &AnalysisState::m_refLengthX);
    // The measure pair sits inside the reference pair, Y before X. Sorting these lines would
    // change the order in which visitors see the fields.
    v("m_measureLengthY", &AnalysisState::m_measureLengthY);
    v("m_measureLengthX", &AnalysisState::m_measureLengthX);
    v("m_refLengthY", &AnalysisState::m_refLengthY);
    v("m_refLengthX1", &AnalysisState::m_refLengthX1);
    v("m_refLengthY1", &AnalysisState::m_refLengthY1);
    v("m_measureRefX0", &AnalysisState::m_measureRefX0);
    v("m_measureRefX1", &AnalysisState::m_measureRefX1);
    v("m_measureRefY0", &AnalysisState::m_measureRefY0);
    v("m_measureRefY1", &AnalysisState::m_measureRefY1);
    v("m_measurePoints", &AnalysisState::m_measurePoints);
    v("m_figures", &AnalysisState::m_figures);
    v("m_angleRef", &AnalysisState::m_angleRef);
    v("m_anglePoints", &AnalysisState::m_anglePoints);
    v("m_figureCg", &AnalysisState::m_figureCg);
    // The X1 and Y1 entries come before m_refPointsX and m_refPointsY, with m_headOutline between
    // them, so a visitor cannot take related names to be adjacent.
    v("m_refPointsX1", &AnalysisState::m_refPointsX1);
    v("m_refPointsY1", &AnalysisState::m_refPointsY1);
    v("m_headOutline", &AnalysisState::m_headOutline);
    v("m_refPointsX", &AnalysisState::m_refPointsX);
    v("m_refPointsY", &AnalysisState::m_refPointsY);
    v("m_trajectories", &AnalysisState::m_trajectories);
    v("m_idleScaleX", &AnalysisState::m_idleScaleX);
    v("m_idleScaleY", &AnalysisState::m_idleScaleY);
    v("m_cgHidden", &AnalysisState::m_cgHidden);
    v("m_idleAngle2", &AnalysisState::m_idleAngle2);
    v("m_idleAngle3", &AnalysisState::m_idleAngle3);
    v("m_idleDigitize21", &AnalysisState::m_idleDigitize21);
    v("m_idleDigitize13", &AnalysisState::m_idleDigitize13);
    v("m_idleDistance", &AnalysisState::m_idleDistance);
    v("m_idleAngleRef", &AnalysisState::m_idleAngleRef);
    v("m_idleScaleX1", &AnalysisState::m_idleScaleX1);
    v("m_idleScaleY1", &AnalysisState::m_idleScaleY1);
    v("m_idleDistance1", &AnalysisState::m_idleDistance1);
    v("m_refClickCount", &AnalysisState::m_refClickCount);
    v("m_nextLandmark", &AnalysisState::m_nextLandmark);
    v("m_distClickCount", &AnalysisState::m_distClickCount);
    v("m_angleRefClickCount", &AnalysisState::m_angleRefClickCount);
    v("m_angleClickCount", &AnalysisState::m_angleClickCount);
    v("m_idleTrajectory", &AnalysisState::m_idleTrajectory);
    v("m_trajectoryMax", &AnalysisState::m_trajectoryMax);
    // Visited well after m_trajectories, so a visitor working in sequence cannot use this value
    // while it handles that field.
    v("m_trajectoryCount", &AnalysisState::m_trajectoryCount);
    v("m_activeFigure", &AnalysisState::m_activeFigure);
    v("m_fixedPoint", &AnalysisState::m_fixedPoint);
    v("m_figureVisible", &AnalysisState::m_figureVisible);
    v("m_trajectoryVisible", &AnalysisState::m_trajectoryVisible);
    v("m_activeTrajectory", &AnalysisState::m_activeTrajectory);
    v("m_fitInvalid", &AnalysisState::m_fitInvalid);
    v("m_framesPerSecond", &AnalysisState::m_framesPerSecond);
    v("m_figureTime", &AnalysisState::m_figureTime);
    v("m_origin", &AnalysisState::m_origin);
    v("m_markOrigin", &AnalysisState::m_markOrigin);
    v("m_flightPathCoef", &AnalysisState::m_flightPathCoef);
    v("m_verticalCoef", &AnalysisState::m_verticalCoef);
    v("m_horizontalCoef", &AnalysisState::m_horizontalCoef);
    v("m_printDefaultResults", &AnalysisState::m_printDefaultResults);
    v("m_printHeader", &AnalysisState::m_printHeader);
    v("m_lastDistX", &AnalysisState::m_lastDistX);
    v("m_lastDistY", &AnalysisState::m_lastDistY);
    // Here too the entries come before m_logCount.
    v("m_logEntries", &AnalysisState::m_logEntries);
    v("m_logCount", &AnalysisState::m_logCount);
    v("m_logEnabled", &AnalysisState::m_logEnabled);
    v("m_cgSex", &AnalysisState::m_cgSex);
    // The third argument selects the visitor's other overload, and the visitor decides what to do
    // with the field: one that accepts the tag and ignores it still sees every field.
    v("m_screenRect", &AnalysisState::m_screenRect, kNotKept);
    // An unmarked field between two marked ones: a visitor must skip marked fields one by one, not
    // stop at the first.
    v("m_backgroundColor", &AnalysisState::m_backgroundColor);
    v("m_redrawImage", &AnalysisState::m_redrawImage, kNotKept);
}
