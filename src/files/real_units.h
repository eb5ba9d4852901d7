// Picture pixels to real units against reference set 0, as the files write
// them: (P - origin) * length / pixel length per axis, left to right in
// double precision. Differences are taken in 64 bits so that no stored value
// can overflow; a zero pixel length gives the IEEE infinity or NaN the files
// then print as the C runtime does.
#pragma once

#include <cstdint>

#include "geometry.h"
#include "measurements.h"

struct AxisScale {
    double lengthX = 1.0;
    std::int64_t pixelsX = 1;
    double lengthY = 1.0;
    std::int64_t pixelsY = 1;
};

inline std::int64_t PixelLengthX(const AnalysisState& state) {
    return static_cast<std::int64_t>(state.m_refPointsX[1].x) - state.m_refPointsX[0].x;
}
inline std::int64_t PixelLengthY(const AnalysisState& state) {
    return static_cast<std::int64_t>(state.m_refPointsY[1].y) - state.m_refPointsY[0].y;
}

inline RealPoint ToRealUnits(Point p, Point origin, const AxisScale& scale) {
    const double ddx = static_cast<double>(static_cast<std::int64_t>(p.x) - origin.x);
    const double ddy = static_cast<double>(static_cast<std::int64_t>(p.y) - origin.y);
    return {ddx * scale.lengthX / static_cast<double>(scale.pixelsX),
            ddy * scale.lengthY / static_cast<double>(scale.pixelsY)};
}
