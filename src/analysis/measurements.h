// Calibration, body model, angles and distances: the computations the view
// calls on the analysis state. None of them shows anything; where the user
// must be told something (the 1:1 fallback) the result says so.
#pragma once

#include <array>
#include <cstdint>

#include "analysis/analysis_state.h"

// ---- Body model ----

struct SegmentPair {
    int a;
    int b;
};
// The 25 stick segments; rows 0..23 are drawn as lines, row 24 (gonion to
// vertex) defines the head outline.
extern const std::array<SegmentPair, 25> kFigureSegments;

// Rows 0/1: centre-of-mass ratios female/male; rows 2/3: mass fractions.
// Columns: foot, shank, thigh, hand, forearm, upper arm, head, trunk.
extern const double SegmentTable[4][8];

// Computes and stores m_figureCg of figure `number` - 1 (number counted from
// 1; numbers outside 1..25 compute nothing).
void ComputeFigureCg(AnalysisState& state, int number);

// ---- Calibration (reference set 0 unless stated) ----

enum class ReferenceAxis { X, Y, X1, Y1 };

struct RealPoint {
    double x = 0.0;
    double y = 0.0;
};

// The scale of one conversion: real length over signed pixel length, per
// axis. Pixel lengths are 64-bit so that no stored difference overflows.
struct AxisScale {
    double lengthX = 1.0;
    std::int64_t pixelsX = 1;
    double lengthY = 1.0;
    std::int64_t pixelsY = 1;
};

// Signed pixel lengths of the X and Y references of set 0 (second point
// minus first, x for X and y for Y).
std::int64_t PixelLengthX(const AnalysisState& state);
std::int64_t PixelLengthY(const AnalysisState& state);
// Reference set 0 as it stands, unguarded.
AxisScale ReferenceScale(const AnalysisState& state);

// ((p - origin) * length / pixels) per axis, left to right in double; a zero
// pixel length gives the IEEE infinity or NaN.
RealPoint ToRealUnits(Point p, Point origin, const AxisScale& scale);

// Real coordinates of a picture point against set 0, signed, unguarded:
// ((x - origin.x) * m_refLengthX / dX0, (y - origin.y) * m_refLengthY / dY0).
RealPoint RealCoordinates(const AnalysisState& state, Point p);

// Pointer readout values (absolute, unguarded) of `OnMouseMove`; the view
// stores them in m_lastDistX / m_lastDistY and formats pane 1.
RealPoint PointerReadout(const AnalysisState& state, Point p);

// OK of the scale dialog for one axis: both points of the axis become
// (0, 0)-(1, 1), its scale-set flag 1, its length `length`, and the other
// axis of the set takes the same length when it has none; m_refClickCount
// becomes 0. (Mode flags and repaint are the view's business.)
void AcceptScaleLength(AnalysisState& state, ReferenceAxis axis, double length);

// A click while marking `axis`: stores the point at m_refClickCount, counts
// it, and applies the isotropic copy when the other axis of the set has no
// length. Returns the new m_refClickCount. Does nothing and returns the
// count when two points are already stored.
int StoreReferenceClick(AnalysisState& state, ReferenceAxis axis, Point p);

// The scale-set flags of set 0 as its references show them, for references
// read back from a file that holds points and lengths only. References that
// still stand as constructed or reset (unit points, length 1) had no length
// entered. The isotropic copy leaves equal lengths and the Y points' y equal
// to the X points' x: one axis was entered, X unless the X points' y are the
// unit reference's own (0 and 1) while the Y points' x are not, the trace of
// marking Y. Any other pair of references had both lengths entered.
void RestoreScaleSetFlags(AnalysisState& state);

// ---- Angles and distances ----

double DirectionDegrees(float dx, float dy);

// Angle of the current measurement (count 3: three-point, count 2:
// two-point against m_angleRef), in [0, 360).
double MeasureAngle(const AnalysisState& state);

struct DistanceResult {
    double r = 0.0;              // length
    bool scaleFallback = false;  // the 1:1 fallback was taken: show "Escala 1:1"
};
// A click while measuring a distance ("Dis": set 0, "Dis1": set 1): stores
// the point at m_distClickCount, counts it and copies the reference in use
// from the set. Returns the new count. Does nothing and returns the count
// when two points are already stored.
int StoreDistanceClick(AnalysisState& state, int set, Point p);

// Distance of m_measurePoints with the reference in use; writes
// m_lastDistX / m_lastDistY (and the reference in use on fallback).
DistanceResult EvaluateDistance(AnalysisState& state);

// ---- Flight fit core (least squares of degree d over up to 25 points) ----

struct PolyFitResult {
    // coef[j] = element (j + 1, N + 1) of the 6 x 6 working matrix when the
    // pass ends (rows 1..3), whether the elimination completed or stopped.
    std::array<double, 3> coef{};
    bool reachedElimination = false;  // a pivot was found in some column
    bool missingPivot = false;        // "No existe solución Unica" for this pass
};
// Power sums, normal matrix and Gauss-Jordan elimination exactly as the
// flight fit's steps 5 to 7 describe. `count` is 0..25 (the caller refuses
// fewer than 3); `degree` is 0..2, any other degree gives missingPivot and
// zero coefficients.
PolyFitResult FitPolynomial(const double* xs, const double* ys, int count, int degree);
