// The flight-phase fit of the visible figures' centres of gravity ("Tray
// Cubic"): three least-squares passes over the real coordinates (flight path
// y(x) of degree 2, height plus g t^2 / 2 against time with g = 9.81, and x
// against time) and the take-off values from their coefficients. Nothing is
// shown here; the result says what the user must be told.
#pragma once

#include <array>

#include "analysis/analysis_state.h"
#include "analysis/measurements.h"

// The scale of the fit: reference 0, where an axis whose length is below
// 0.0001 borrows the other axis. When only one axis of set 0 had its length
// entered, the other axis (a copy made for the same scale both ways) is read
// with real y growing upwards: only X entered gives the Y pixel length
// -|dX|, only Y entered gives the X pixel length |dY|; the gravity term of
// the fit needs height. `fallback` when the scale is still unusable (a zero
// pixel or real length): the fit then runs 1:1 and the user is told so ("La
// escala seleccionada no es correcta").
struct FlightScale {
    AxisScale scale;
    bool fallback = false;
};
FlightScale FlightFitScale(const AnalysisState& state);

// Take-off velocity (m/s) and angle (degrees) from the fitted coefficients:
// vx = m_horizontalCoef[1], vy = m_verticalCoef[1] + 9.81 * m_figureTime[0].
struct TakeoffValues {
    double vx = 0.0;
    double vy = 0.0;
    double angle = 0.0;
};
TakeoffValues ComputeTakeoff(const AnalysisState& state);

struct FlightFit {
    // Fewer than three visible figures: nothing was fitted and nothing is to
    // be stored; the user is told "No existe solución Unica".
    bool tooFewFigures = false;
    // Passes that found no unique solution, each told to the user as
    // "No existe solución Unica", in pass order.
    int passesWithoutSolution = 0;
    // What the state takes: m_fitInvalid becomes 0 once a pass has found a
    // pivot, and a pass stores its coefficients only while it is 0 (three of
    // the flight path and the vertical motion, two of the horizontal motion);
    // the coefficients not stored keep the state's values.
    int fitInvalid = 1;
    std::array<double, 4> flightPathCoef{};
    std::array<double, 4> verticalCoef{};
    std::array<double, 4> horizontalCoef{};
    // From the coefficients above and m_figureTime[0].
    TakeoffValues takeoff;
};
// True when all 21 landmarks of figure `index` (from 0) are captured (x not
// 0). Only complete figures are fitted, plotted and exported.
bool FigureComplete(const AnalysisState& state, int index);
// Visible figures that are not complete: left out of the fit.
int IncompleteVisibleFigures(const AnalysisState& state);

// The fit of the visible complete figures, in figure order, with
// m_figureCg, m_figureTime and m_origin as they stand.
FlightFit ComputeFlightFit(const AnalysisState& state, const AxisScale& scale);
