// The athlete of the sample in flight: for each of the 12 pictures (25 a
// second) the 21 landmarks, one "x y" line each in capture order, a blank
// line between pictures. The limbs turn smoothly (a hitch-kick: legs and
// arms cycling) and the whole figure is placed so that its centre of gravity
// by the body model (the table the program starts with) follows the flight: 8 m/s forwards and
// 3 m/s upwards at the first picture, 150 pixels a metre.
//
// Usage: kvx_sample_pose   (prints to standard output)
#include <cmath>
#include <cstdio>

#include "analysis/analysis_state.h"
#include "analysis/measurements.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kPictures = 12;
constexpr double kRate = 25.0;
constexpr double kPixelsPerMetre = 150.0;

struct P {
    double x, y;
};

// A limb of `len` pixels at `angle` radians from straight down, positive
// towards +x (the way the athlete jumps).
P Limb(P from, double len, double angle) {
    return P{from.x + len * std::sin(angle), from.y + len * std::cos(angle)};
}

void Pose(double t, P out[21]) {
    const double s = t / ((kPictures - 1) / kRate);  // 0 .. 1 over the flight
    const double lean = 0.22 - 0.18 * s;             // the trunk comes upright
    const P hip{0.0, 0.0};
    for (int side = 0; side < 2; ++side) {
        // Legs cycle in opposite phase; the far side drawn a little behind.
        const double phase = 2.0 * kPi * 0.3 * s + (side == 0 ? 0.0 : kPi) + 0.6;
        const P h = side == 0 ? hip : P{hip.x - 8.0, hip.y - 3.0};
        const double thigh = 0.35 + 0.75 * std::sin(phase);
        const double knee = thigh - (0.55 + 0.5 * (0.5 + 0.5 * std::sin(phase - 1.3)));
        const P k = Limb(h, 60.0, thigh);
        const P a = Limb(k, 57.0, knee);
        const double foot = knee + kPi / 2.0;
        const P toe = Limb(a, 22.0, foot);
        const P heel = Limb(a, 10.0, foot + kPi * 0.8);
        const P shoulder = Limb(h, 66.0, kPi + lean);
        const double arm = phase + kPi;
        const double upper = 0.2 + 1.1 * std::sin(arm);
        const double fore = upper + 0.9 + 0.3 * std::sin(arm);
        const P elbow = Limb(shoulder, 40.0, upper);
        const P wrist = Limb(elbow, 34.0, fore);
        const P hand = Limb(wrist, 12.0, fore);
        P* o = out + side * 9;
        o[0] = toe;
        o[1] = heel;
        o[2] = a;
        o[3] = k;
        o[4] = h;
        o[5] = shoulder;
        o[6] = elbow;
        o[7] = wrist;
        o[8] = hand;
    }
    const P notch = Limb(P{(out[5].x + out[14].x) / 2, (out[5].y + out[14].y) / 2}, 6.0,
                         kPi + lean);
    out[18] = notch;
    out[19] = Limb(notch, 14.0, kPi + lean - 0.5);
    out[20] = Limb(notch, 34.0, kPi + lean);
}

}  // namespace

int main() {
    for (int i = 0; i < kPictures; ++i) {
        const double t = i / kRate;
        P p[21];
        Pose(t, p);
        // The pose's centre of gravity by the body model, to a thousandth of
        // a pixel (the model works on whole pixels), moved onto the flight.
        AnalysisState model(Rect{0, 0, 1, 1});
        model.m_cgSex = 0;
        constexpr double kFine = 1000.0, kShift = 1.0e6;
        for (int n = 0; n < 21; ++n) {
            model.m_figures[0][n] = Point{static_cast<int>(std::lround(p[n].x * kFine + kShift)),
                                          static_cast<int>(std::lround(p[n].y * kFine + kShift))};
        }
        ComputeFigureCg(model, 1);
        const double cgx = (model.m_figureCg[0].x - kShift) / kFine;
        const double cgy = (model.m_figureCg[0].y - kShift) / kFine;
        const double px = 90.0 + kPixelsPerMetre * 8.0 * t;
        const double py = 300.0 - kPixelsPerMetre * (3.0 * t - 4.905 * t * t);
        if (i > 0)
            std::printf("\n");
        for (const P& q : p)
            std::printf("%.2f %.2f\n", q.x - cgx + px, q.y - cgy + py);
    }
    return 0;
}
