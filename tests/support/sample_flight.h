// A jumper in the bundled sample's flight (tools/sample): a rigid pose of 21
// landmarks around a point that flies at 8 m/s forwards and 3 m/s upwards,
// 150 pixels a metre, 25 pictures a second, leaning forwards by 0.025 rad a
// picture; landmarks truncated to whole pixels. The sand's two white marks
// of the sample stand where kMarkLeft and kMarkRight are, one metre apart.
// Pictures are 720 x 480. (The sample's own pictures come from
// kvx_sample_pose, whose athlete moves its limbs as well.)
#pragma once

#include <array>
#include <cmath>

#include "base/geometry.h"

namespace sample_flight {

inline constexpr double kVx = 8.0;
inline constexpr double kVy = 3.0;
inline constexpr double kPixelsPerMetre = 150.0;
inline constexpr double kFramesPerSecond = 25.0;
inline constexpr int kPictures = 12;
inline constexpr int kWidth = 720;
inline constexpr int kHeight = 480;
// The centres of the two marks on the sand, one metre apart.
inline constexpr Point kMarkLeft{302, 432};
inline constexpr Point kMarkRight{452, 432};

// Take-off angle of the truth, degrees.
inline double TrueAngle() {
    return std::atan2(kVy, kVx) * 180.0 / M_PI;
}

// The 21 landmarks of picture `picture` (from 0), in capture order.
inline std::array<Point, 21> Landmarks(int picture) {
    static const int pose[21][2] = {
        {40, 97},   {18, 92},   {25, 90},    {30, 45},    {0, 10},   {4, -55},  {30, -80},
        {45, -105}, {50, -115}, {-50, 85},   {-62, 72},   {-55, 75}, {-30, 40}, {-6, 10},
        {-4, -55},  {-28, -78}, {-40, -100}, {-44, -110}, {0, -58},  {2, -68},  {2, -95}};
    const double t = picture / kFramesPerSecond;
    const double cx = 90 + kPixelsPerMetre * kVx * t;
    const double cy = 300 - kPixelsPerMetre * (kVy * t - 4.905 * t * t);
    const double lean = (picture + 1 - 6) * 0.025;
    std::array<Point, 21> out{};
    for (int k = 0; k < 21; ++k) {
        const double dx = pose[k][0];
        const double dy = pose[k][1];
        out[k] = Point{static_cast<int>(cx + dx * std::cos(lean) - dy * std::sin(lean)),
                       static_cast<int>(cy + dx * std::sin(lean) + dy * std::cos(lean))};
    }
    return out;
}

}  // namespace sample_flight
