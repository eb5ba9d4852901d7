// The measuring tools: directions and angles in degrees with y turned
// upwards, and distances against the reference copied in at each click. The
// first direction of either angle is held in single precision on purpose.
#include "analysis/measurements.h"

#include <cmath>

namespace {

// A pixel difference as the single-precision value the directions take; in
// double first, so that far-apart points do not overflow int.
float Diff(int a, int b) {
    return static_cast<float>(static_cast<double>(a) - b);
}

constexpr double kDegreesPerRadian = 57.29577951308239;

double WrapDegrees(double a) {
    if (a < 0.0)
        a += 360.0;
    if (a > 360.0)
        a -= 360.0;
    return a;
}

}  // namespace

double DirectionDegrees(float dx, float dy) {
    double a = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * kDegreesPerRadian;
    if (a < 0.0)
        a += 360.0;
    return a;
}

double MeasureAngle(const AnalysisState& state) {
    const auto& pts = state.m_anglePoints;
    if (state.m_angleClickCount >= 3) {
        const Point p0 = pts[0], p1 = pts[1], p2 = pts[2];
        const float a1 = static_cast<float>(DirectionDegrees(Diff(p0.x, p1.x), Diff(p1.y, p0.y)));
        const double a2 = DirectionDegrees(Diff(p2.x, p1.x), Diff(p1.y, p2.y));
        return WrapDegrees(a2 - a1);
    }
    const Point r0 = state.m_angleRef[0], r1 = state.m_angleRef[1];
    const Point p0 = pts[0], p1 = pts[1];
    const float b =
        static_cast<float>(180.0 - DirectionDegrees(Diff(r0.x, r1.x), Diff(r0.y, r1.y)));
    const double c = 180.0 - DirectionDegrees(Diff(p0.x, p1.x), Diff(p0.y, p1.y));
    return WrapDegrees(c - b);
}

int StoreDistanceClick(AnalysisState& state, int set, Point p) {
    const int count = state.m_distClickCount;
    if (count < 0 || count >= 2)
        return count;
    state.m_measurePoints[count] = p;
    state.m_distClickCount = count + 1;
    const bool one = set == 1;
    const auto& rx = one ? state.m_refPointsX1 : state.m_refPointsX;
    const auto& ry = one ? state.m_refPointsY1 : state.m_refPointsY;
    state.m_measureRefX0 = rx[0].x;
    state.m_measureRefX1 = rx[1].x;
    state.m_measureRefY0 = ry[0].y;
    state.m_measureRefY1 = ry[1].y;
    state.m_measureLengthY = one ? state.m_refLengthY1 : state.m_refLengthY;
    state.m_measureLengthX = one ? state.m_refLengthX1 : state.m_refLengthX;
    return state.m_distClickCount;
}

DistanceResult EvaluateDistance(AnalysisState& state) {
    DistanceResult result;
    // Pixel differences in double: int subtraction of far-apart values must
    // not overflow.
    auto diff = [](int a, int b) { return static_cast<double>(a) - static_cast<double>(b); };
    if (std::fabs(diff(state.m_measureRefX1, state.m_measureRefX0)) < 0.0001 ||
        std::fabs(diff(state.m_measureRefY1, state.m_measureRefY0)) < 0.0001 ||
        state.m_measureLengthY < 0.0001 || state.m_measureLengthX < 0.0001) {
        state.m_measureRefX0 = 0;
        state.m_measureRefX1 = 1;
        state.m_measureRefY0 = 0;
        state.m_measureRefY1 = 1;
        state.m_measureLengthY = 1.0;
        state.m_measureLengthX = 1.0;
        result.scaleFallback = true;
    }
    const Point p0 = state.m_measurePoints[0], p1 = state.m_measurePoints[1];
    const double dx = diff(p1.x, p0.x) * state.m_measureLengthX /
                      diff(state.m_measureRefX1, state.m_measureRefX0);
    const double dy = diff(p1.y, p0.y) * state.m_measureLengthY /
                      diff(state.m_measureRefY1, state.m_measureRefY0);
    state.m_lastDistX = dx;
    state.m_lastDistY = dy;
    result.r = std::sqrt(dx * dx + dy * dy);
    return result;
}
