/*
 * Turns stored picture points into times, real positions, joint angles and velocities, only
 * reading the analysis state. The caller passes in a FigureClock, which StateClock can build, and
 * ComputeKinematics converts the points with the flight fit's scale, takes the angles from the
 * converted landmarks and gathers positions in PathSamples. Derivative needs a point's neighbours,
 * so velocities are filled in by a second step once a path is complete. That step relies on
 * samples and results having been added in the same order.
 */
#include "analysis/kinematics.h"

#include <cmath>
#include <limits>

#include "analysis/flight_fit.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDegrees = 180.0 / M_PI;

struct AngleLandmarks {
    int a, vertex, b;
};
// The three landmarks of each interior angle, in JointAngle order.
constexpr AngleLandmarks kAngleLandmarks[kTrunkInclination] = {
    {kRightKnee, kRightAnkle, kRightToe},       {kLeftKnee, kLeftAnkle, kLeftToe},
    {kRightHip, kRightKnee, kRightAnkle},       {kLeftHip, kLeftKnee, kLeftAnkle},
    {kRightShoulder, kRightHip, kRightKnee},    {kLeftShoulder, kLeftHip, kLeftKnee},
    {kRightHip, kRightShoulder, kRightElbow},   {kLeftHip, kLeftShoulder, kLeftElbow},
    {kRightShoulder, kRightElbow, kRightWrist}, {kLeftShoulder, kLeftElbow, kLeftWrist},
};

// Positions gathered along a path (x, y against t) and their velocities.
struct PathSamples {
    // Add keeps the three vectors equally long; Derivative gives all NaN when values and times
    // differ in length.
    std::vector<double> x, y, t;
    void Add(RealPoint p, double time) {
        x.push_back(p.x);
        y.push_back(p.y);
        t.push_back(time);
    }
    // Calls done(i, vx, vy) for every sample.
    template <class Done>
    void Velocities(Done done) const {
        const std::vector<double> vx = Derivative(x, t);
        const std::vector<double> vy = Derivative(y, t);
        for (std::size_t i = 0; i < x.size(); ++i)
            done(i, vx[i], vy[i]);
    }
};

}  // namespace

// Indexed by JointAngle, so a new angle needs its name at the same position.
const char* const kJointAngleNames[kJointAngleCount] = {
    "Tobillo der.",
    "Tobillo izq.",
    "Rodilla der.",
    "Rodilla izq.",
    "Cadera der.",
    "Cadera izq.",
    "Hombro der.",
    "Hombro izq.",
    "Codo der.",
    "Codo izq.",
    "Tronco (inclinaci\xC3\xB3n)",
};

// The sign of the cross product is dropped, so a limb bent either way gives the same angle. With
// the vertex at (0, 0), a at (1, 0) and b at (0, 2), cross is 2 and dot 0: 90 degrees.
double InteriorAngle(RealPoint a, RealPoint vertex, RealPoint b) {
    const double ux = a.x - vertex.x, uy = a.y - vertex.y;
    const double vx = b.x - vertex.x, vy = b.y - vertex.y;
    if ((ux == 0.0 && uy == 0.0) || (vx == 0.0 && vy == 0.0))
        return 0.0;
    // atan2 of the cross and dot products: accurate near 0 and 180 degrees.
    return std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy) * kDegrees;
}

double InclinationFromVertical(RealPoint low, RealPoint high) {
    const double dx = high.x - low.x, dy = high.y - low.y;
    if (dx == 0.0 && dy == 0.0)
        return 0.0;
    // dx comes first, so the angle is counted from the y axis: (1, 1) gives 45, (-1, 1) gives -45
    // and (0, -1) gives 180.
    return std::atan2(dx, dy) * kDegrees;
}

std::array<double, kJointAngleCount> FigureAngles(const std::array<RealPoint, kLandmarkCount>& p) {
    std::array<double, kJointAngleCount> angles{};
    for (int i = 0; i < kTrunkInclination; ++i) {
        const AngleLandmarks& l = kAngleLandmarks[i];
        angles[i] = InteriorAngle(p[l.a], p[l.vertex], p[l.b]);
    }
    const RealPoint midHip{(p[kRightHip].x + p[kLeftHip].x) / 2,
                           (p[kRightHip].y + p[kLeftHip].y) / 2};
    angles[kTrunkInclination] = InclinationFromVertical(midHip, p[kSuprasternal]);
    return angles;
}

FigureClock StateClock(const AnalysisState& state, bool typedTimes) {
    FigureClock clock;
    clock.base = typedTimes ? TimeBase::FlightTimes : TimeBase::FrameRate;
    clock.frame.fill(-1);
    // Figure index 3 at 25 frames per second gets 0.12 s. trajectorySeconds stays empty, which
    // sends every trajectory to the frame rate.
    for (int i = 0; i < kMaxFigures; ++i) {
        if (typedTimes)
            clock.time[i] = state.m_figureTime[i];
        else
            clock.time[i] =
                state.m_framesPerSecond > 0 ? i / double(state.m_framesPerSecond) : kNaN;
    }
    return clock;
}

std::vector<double> Derivative(const std::vector<double>& values,
                               const std::vector<double>& times) {
    const std::size_t n = values.size();
    std::vector<double> out(n, kNaN);
    if (n < 2 || times.size() != n)
        return out;
    // A repeated time gives NaN here, not an infinite speed.
    auto slope = [&](std::size_t i, std::size_t j) {
        const double dt = times[j] - times[i];
        if (!(dt != 0.0) || !std::isfinite(dt))
            return kNaN;
        return (values[j] - values[i]) / dt;
    };
    out[0] = slope(0, 1);
    // Values 0, 1, 4 at times 0, 1, 2 give 1, 2, 3. An inner point's own time is not read, so an
    // unknown one spoils its neighbours' slopes and not its own. With two values the loop does not
    // run and both ends share one slope.
    for (std::size_t i = 1; i + 1 < n; ++i)
        out[i] = slope(i - 1, i + 1);
    out[n - 1] = slope(n - 2, n - 1);
    return out;
}

Kinematics ComputeKinematics(const AnalysisState& state, const FigureClock& clock) {
    Kinematics k;
    k.timeBase = clock.base;
    k.scale = FlightFitScale(state).scale;
    k.inPixels = state.m_scaleSetX == 0 && state.m_scaleSetY == 0;

    PathSamples cg;
    // Skipped figures leave no gap in k.figures, so its index is not the figure number; f.figure
    // keeps that. Hidden figures still count in the velocities.
    for (int i = 0; i < kMaxFigures; ++i) {
        if (!FigureComplete(state, i))
            continue;
        FigureKinematics f;
        f.figure = i;
        f.frame = clock.frame[i];
        f.time = clock.time[i];
        f.inFit = state.m_figureVisible[i] != 0;
        f.cg = ToRealUnits(state.m_figureCg[i], state.m_origin, k.scale);
        for (int l = 0; l < kLandmarkCount; ++l)
            f.landmarks[l] = ToRealUnits(state.m_figures[i][l], state.m_origin, k.scale);
        f.angles = FigureAngles(f.landmarks);
        cg.Add(f.cg, f.time);
        k.figures.push_back(f);
    }
    cg.Velocities([&](std::size_t i, double vx, double vy) {
        k.figures[i].vx = vx;
        k.figures[i].vy = vy;
        k.figures[i].speed = std::hypot(vx, vy);
    });

    const double fps = state.m_framesPerSecond;
    for (int t = 0; t < kMaxTrajectories; ++t) {
        const int count = std::min(state.m_trajectoryMax[t], kTrajectorySlots);
        PathSamples path;
        const std::size_t first = k.trajectoryPoints.size();
        const std::size_t base = static_cast<std::size_t>(t) * kTrajectorySlots;
        // One negative time puts the whole trajectory on the frame rate, so a path never mixes two
        // clocks.
        bool filmTimed = count > 0 && clock.trajectorySeconds.size() >= base + count;
        for (int s = 0; filmTimed && s < count; ++s)
            filmTimed = clock.trajectorySeconds[base + s] >= 0.0;
        if (count > 0)
            ++(filmTimed ? k.trajectoriesByFilm : k.trajectoriesByRate);
        for (int s = 0; s < count; ++s) {
            TrajectoryPointKinematics p;
            p.trajectory = t;
            p.point = s;
            p.time = filmTimed ? clock.trajectorySeconds[base + s] : fps > 0 ? s / fps : kNaN;
            p.position = ToRealUnits(state.m_trajectories[t][s], state.m_origin, k.scale);
            path.Add(p.position, p.time);
            k.trajectoryPoints.push_back(p);
        }
        // trajectoryPoints is shared by all trajectories, hence the offset `first` to this one's
        // slot 0.
        path.Velocities([&](std::size_t s, double vx, double vy) {
            k.trajectoryPoints[first + s].speed = std::hypot(vx, vy);
        });
    }

    // The vertical coefficients describe height plus g t^2 / 2, which is why FitCurves::Y takes
    // 4.905 t^2 off again.
    if (state.m_fitInvalid == 0) {
        k.fit.valid = true;
        k.fit.x0 = state.m_horizontalCoef[0];
        k.fit.vx = state.m_horizontalCoef[1];
        k.fit.a = state.m_verticalCoef[0];
        k.fit.b = state.m_verticalCoef[1];
    }
    return k;
}
