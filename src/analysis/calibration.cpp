// Pixel-to-real conversion against the calibration references. Each axis has
// its own signed scale: real length over the signed pixel difference
// (second point minus first), so the click order decides the sign.
#include "analysis/measurements.h"

#include <cmath>

namespace {

// Pointers into the caller's AnalysisState: a write through them changes the state, and they must
// not outlive it.
struct AxisFields {
    std::array<Point, 2>* points;
    double* length;
    int* scaleSet;
};

struct SetFields {
    AxisFields x;
    AxisFields y;
};

SetFields FieldsOf(AnalysisState& s, ReferenceAxis axis) {
    if (axis == ReferenceAxis::X || axis == ReferenceAxis::Y) {
        return {{&s.m_refPointsX, &s.m_refLengthX, &s.m_scaleSetX},
                {&s.m_refPointsY, &s.m_refLengthY, &s.m_scaleSetY}};
    }
    return {{&s.m_refPointsX1, &s.m_refLengthX1, &s.m_scaleSetX1},
            {&s.m_refPointsY1, &s.m_refLengthY1, &s.m_scaleSetY1}};
}

bool IsXAxis(ReferenceAxis axis) {
    return axis == ReferenceAxis::X || axis == ReferenceAxis::X1;
}

// The two values a unit reference leaves in a coordinate, in either order.
bool UnitPair(int a, int b) {
    return (a == 0 && b == 1) || (a == 1 && b == 0);
}

// A reference as construction or ResetReferences leaves it.
bool UnitReference(const std::array<Point, 2>& points, double length) {
    // The last test ties x to y, so (0,0), (1,1) and its reverse pass but (0,1), (1,0) does not.
    return length == 1.0 && UnitPair(points[0].x, points[1].x) &&
           UnitPair(points[0].y, points[1].y) && points[0].x == points[0].y;
}

}  // namespace

// Widened to 64 bits before subtracting, since two distant int values could overflow. Clicks at x
// 300 and then 100 give -200.
std::int64_t PixelLengthX(const AnalysisState& state) {
    return static_cast<std::int64_t>(state.m_refPointsX[1].x) - state.m_refPointsX[0].x;
}

std::int64_t PixelLengthY(const AnalysisState& state) {
    return static_cast<std::int64_t>(state.m_refPointsY[1].y) - state.m_refPointsY[0].y;
}

AxisScale ReferenceScale(const AnalysisState& state) {
    return {state.m_refLengthX, PixelLengthX(state), state.m_refLengthY, PixelLengthY(state)};
}

// With a length of 2.0 over 100 pixels, a point 50 pixels right of the origin has a real x of 1.0;
// over -100 pixels it is -1.0.
RealPoint ToRealUnits(Point p, Point origin, const AxisScale& scale) {
    const double ddx = static_cast<double>(static_cast<std::int64_t>(p.x) - origin.x);
    const double ddy = static_cast<double>(static_cast<std::int64_t>(p.y) - origin.y);
    return {ddx * scale.lengthX / static_cast<double>(scale.pixelsX),
            ddy * scale.lengthY / static_cast<double>(scale.pixelsY)};
}

RealPoint RealCoordinates(const AnalysisState& state, Point p) {
    return ToRealUnits(p, state.m_origin, ReferenceScale(state));
}

RealPoint PointerReadout(const AnalysisState& state, Point p) {
    const RealPoint r = RealCoordinates(state, p);
    return {std::fabs(r.x), std::fabs(r.y)};
}

// Comes before the two clicks of an axis: it puts the axis back to unit points and zeroes the
// click count, so StoreReferenceClick starts at slot 0. Calling it after the clicks would discard
// them.
void AcceptScaleLength(AnalysisState& state, ReferenceAxis axis, double length) {
    SetFields set = FieldsOf(state, axis);
    AxisFields own = IsXAxis(axis) ? set.x : set.y;
    AxisFields other = IsXAxis(axis) ? set.y : set.x;
    *own.points = {Point{0, 0}, Point{1, 1}};
    *own.scaleSet = 1;
    *own.length = length;
    // An axis without a length of its own follows this one; a length already entered for it is
    // kept.
    if (*other.scaleSet == 0)
        *other.length = length;
    state.m_refClickCount = 0;
}

// Returns the number of clicks stored; once two are in, further ones change nothing and return 2.
int StoreReferenceClick(AnalysisState& state, ReferenceAxis axis, Point p) {
    const int count = state.m_refClickCount;
    if (count < 0 || count >= 2)
        return count;
    SetFields set = FieldsOf(state, axis);
    if (IsXAxis(axis)) {
        (*set.x.points)[count] = p;
        // Only X has a length: the Y reference mirrors it, same scale both ways.
        if (*set.y.scaleSet == 0) {
            // Both slots are copied on each click. X clicks at 100 and 300 leave the Y reference
            // with y values 100 and 300; between the clicks, slot 1 still holds the earlier value.
            for (int i = 0; i < 2; ++i)
                (*set.y.points)[i].y = (*set.x.points)[i].x;
        }
    } else {
        (*set.y.points)[count] = p;
        if (*set.x.scaleSet == 0) {
            for (int i = 0; i < 2; ++i)
                (*set.x.points)[i].x = (*set.y.points)[i].y;
        }
    }
    state.m_refClickCount = count + 1;
    return state.m_refClickCount;
}

// Works out from points and lengths which axis was entered, for the X and Y pair only; X1 and Y1
// flags stay as they are.
void RestoreScaleSetFlags(AnalysisState& state) {
    const auto& x = state.m_refPointsX;
    const auto& y = state.m_refPointsY;
    if (UnitReference(x, state.m_refLengthX) && UnitReference(y, state.m_refLengthY)) {
        state.m_scaleSetX = state.m_scaleSetY = 0;
        return;
    }
    // Equal lengths and matching coordinates are the trace of StoreReferenceClick's mirroring.
    // Without it, both axes count as entered.
    const bool copied = state.m_refLengthX == state.m_refLengthY && y[0].y == x[0].x &&
                        y[1].y == x[1].x;
    if (!copied) {
        state.m_scaleSetX = state.m_scaleSetY = 1;
        return;
    }
    // Mirroring writes one coordinate only, so the copied axis keeps 0 and 1 in the other. Y
    // clicks at (50,400) and (52,100) leave X as (400,0), (100,1): Y was entered. Where the points
    // cannot tell, X is taken.
    const bool markedY = UnitPair(x[0].y, x[1].y) && !UnitPair(y[0].x, y[1].x);
    state.m_scaleSetX = markedY ? 0 : 1;
    state.m_scaleSetY = markedY ? 1 : 0;
}
