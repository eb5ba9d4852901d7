/*
 * Fits polynomials to the centres of gravity of the visible, complete figures and derives the
 * take-off velocity and angle. ComputeFlightFit converts pixels with a scale such as
 * FlightFitScale builds, runs three fits and returns everything in a FlightFit. The state is only
 * read, so its coefficients stay as they were, and they fill whatever a fit does not replace.
 */
#include "analysis/flight_fit.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308239;

TakeoffValues Takeoff(const std::array<double, 4>& verticalCoef,
                      const std::array<double, 4>& horizontalCoef, double firstTime) {
    TakeoffValues t;
    t.vx = horizontalCoef[1];
    t.vy = verticalCoef[1] + 9.81 * firstTime;
    // atan2 accepts a vx of 0 and keeps the quadrant: vx 3 and vy 3 give 45 degrees, vx -3 and vy
    // 3 give 135.
    t.angle = std::atan2(t.vy, t.vx) * kDegreesPerRadian;
    return t;
}

}  // namespace

FlightScale FlightFitScale(const AnalysisState& state) {
    double sx = state.m_refLengthX;
    std::int64_t dx = PixelLengthX(state);  // 64 bits: loaded references may be far apart
    double sy = state.m_refLengthY;
    std::int64_t dy = PixelLengthY(state);
    // Written as a negated comparison so that NaN also counts as unusable; the axis then borrows
    // the other's length and pixels.
    if (!(state.m_refLengthY >= 0.0001)) {
        dy = dx;
        sy = state.m_refLengthX;
    }
    if (!(state.m_refLengthX >= 0.0001)) {
        dx = dy;
        sx = sy = state.m_refLengthY;
    }
    // The copy of the entered axis runs in the picture's direction, which
    // would make real y grow downwards: height is up.
    if (state.m_scaleSetX != 0 && state.m_scaleSetY == 0)
        dy = -(dx < 0 ? -dx : dx);
    else if (state.m_scaleSetY != 0 && state.m_scaleSetX == 0)
        dx = dy < 0 ? -dy : dy;
    FlightScale result;
    // All four values are replaced together, so real coordinates become plain pixel offsets from
    // the origin.
    if (dx == 0 || dy == 0 || sx == 0.0 || sy == 0.0) {
        result.fallback = true;
        sx = sy = 1.0;
        dx = dy = 1;
    }
    result.scale = AxisScale{sx, dx, sy, dy};
    return result;
}

bool FigureComplete(const AnalysisState& state, int index) {
    if (index < 0 || index >= kMaxFigures)
        return false;
    for (int k = 0; k < kLandmarkCount; ++k) {
        // An x of 0 marks a landmark not yet placed, as construction and ResetData leave it; y is
        // not examined.
        if (state.m_figures[index][k].x == 0)
            return false;
    }
    return true;
}

int IncompleteVisibleFigures(const AnalysisState& state) {
    int n = 0;
    for (int i = 0; i < kMaxFigures; ++i) {
        if (state.m_figureVisible[i] != 0 && !FigureComplete(state, i))
            ++n;
    }
    return n;
}

TakeoffValues ComputeTakeoff(const AnalysisState& state) {
    return Takeoff(state.m_verticalCoef, state.m_horizontalCoef, state.m_figureTime[0]);
}

FlightFit ComputeFlightFit(const AnalysisState& state, const AxisScale& scale) {
    FlightFit fit;
    fit.flightPathCoef = state.m_flightPathCoef;
    fit.verticalCoef = state.m_verticalCoef;
    fit.horizontalCoef = state.m_horizontalCoef;

    double realX[kMaxFigures];
    double realY[kMaxFigures];
    double times[kMaxFigures];
    int n = 0;
    for (int i = 0; i < kMaxFigures; ++i) {
        if (state.m_figureVisible[i] == 0 || !FigureComplete(state, i))
            continue;
        // n advances only for accepted figures, so the arrays have no gaps.
        const RealPoint real = ToRealUnits(state.m_figureCg[i], state.m_origin, scale);
        realX[n] = real.x;
        realY[n] = real.y;
        times[n] = state.m_figureTime[i];
        ++n;
    }
    // A parabola needs three points; with fewer, the take-off comes from the stored coefficients.
    if (n < 3) {
        fit.tooFewFigures = true;
        fit.takeoff = ComputeTakeoff(state);
        return fit;
    }
    // Adding half of 9.81 times t squared cancels gravity, leaving a straight line in time, hence
    // degree 1 below. At t = 2 it adds 19.62. This presumes metres and seconds.
    double heightPlusGravity[kMaxFigures];
    for (int i = 0; i < n; ++i)
        heightPlusGravity[i] = realY[i] + 4.905 * (times[i] * times[i]);

    auto pass = [&](const double* xs, const double* ys, int degree, std::array<double, 4>& target,
                    int stored) {
        // fitInvalid is shared by the passes: once one clears it, the later ones store their
        // coefficients too, so their order matters.
        const PolyFitResult result = FitPolynomial(xs, ys, n, degree);
        if (result.reachedElimination)
            fit.fitInvalid = 0;
        if (result.missingPivot)
            ++fit.passesWithoutSolution;
        if (fit.fitInvalid == 0) {
            for (int j = 0; j < stored; ++j)
                target[j] = result.coef[j];
        }
    };
    pass(realX, realY, 2, fit.flightPathCoef, 3);
    pass(times, heightPlusGravity, 1, fit.verticalCoef, 3);
    pass(times, realX, 1, fit.horizontalCoef, 2);

    fit.takeoff = Takeoff(fit.verticalCoef, fit.horizontalCoef, state.m_figureTime[0]);
    return fit;
}
