// Kinematics of the digitized jump, for the plots and the CSV export: per
// complete figure its time, centre of gravity, velocity, landmarks and joint
// angles, per trajectory the speed of each point, in real coordinates exactly
// as the flight fit takes them.
#pragma once

#include <array>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/measurements.h"

// Where the times of the figures come from.
enum class TimeBase {
    FlightTimes,  // typed in the flight-times dialog, confirmed with OK
    FilmStamps,   // presentation time of the film frame each figure was completed on
    FrameRate,    // figure index over the "N Frames" rate (figure 1 at 0 s)
};

// The angles of a figure, in this order: interior angles (0..180 degrees)
// right then left, and the trunk's inclination from the vertical.
enum JointAngle : int {
    kAnkleRight,  // knee - ankle - toe
    kAnkleLeft,
    kKneeRight,  // hip - knee - ankle
    kKneeLeft,
    kHipRight,  // shoulder - hip - knee
    kHipLeft,
    kShoulderRight,  // hip - shoulder - elbow
    kShoulderLeft,
    kElbowRight,  // shoulder - elbow - wrist
    kElbowLeft,
    kTrunkInclination,  // mid-hip to suprasternal notch: 0 upright, positive leaning towards +x
    kJointAngleCount
};
// Spanish names of the angles, as the plots and the CSV header show them.
extern const char* const kJointAngleNames[kJointAngleCount];

// The interior angle at `vertex` between the rays to `a` and `b`, in
// degrees, 0..180; 0 when a ray has no length.
double InteriorAngle(RealPoint a, RealPoint vertex, RealPoint b);
// The inclination from the vertical of the line from `low` to `high`, in
// degrees: 0 upright, positive leaning towards +x, -180..180.
double InclinationFromVertical(RealPoint low, RealPoint high);
// All angles of a figure given its landmarks in real coordinates (y up).
std::array<double, kJointAngleCount> FigureAngles(const std::array<RealPoint, kLandmarkCount>& p);

struct FigureKinematics {
    int figure = 0;      // index from 0 (figure number - 1)
    int frame = -1;      // film frame the figure was completed on, -1 when unknown
    double time = 0.0;   // seconds, NaN when unknown
    bool inFit = false;  // visible: takes part in the flight fit
    RealPoint cg;        // metres
    double vx = 0.0;     // m/s, NaN when it cannot exist
    double vy = 0.0;
    double speed = 0.0;
    std::array<RealPoint, kLandmarkCount> landmarks{};
    std::array<double, kJointAngleCount> angles{};
};

struct TrajectoryPointKinematics {
    int trajectory = 0;  // index from 0
    int point = 0;       // slot, from 0
    int frame = -1;      // film frame of the point, -1 when unknown
    double time = 0.0;   // seconds (the film's, else point over "N Frames"), NaN when unknown
    RealPoint position;  // metres
    double speed = 0.0;  // m/s, central differences, NaN when it cannot exist
};

// What the fit says, as curves against time, when a fit exists.
struct FitCurves {
    bool valid = false;
    double x0 = 0.0, vx = 0.0;  // x = x0 + vx t
    double a = 0.0, b = 0.0;    // y = a + b t - 4.905 t^2
    double X(double t) const { return x0 + vx * t; }
    double Y(double t) const { return a + b * t - 4.905 * t * t; }
    double Vy(double t) const { return b - 9.81 * t; }
};

struct Kinematics {
    TimeBase timeBase = TimeBase::FrameRate;
    AxisScale scale;                        // the flight fit's scale (1:1 when it falls back)
    // No scale of set 0 was marked: positions are in picture pixels.
    bool inPixels = false;
    std::vector<FigureKinematics> figures;  // complete figures, in figure order
    std::vector<TrajectoryPointKinematics> trajectoryPoints;  // by trajectory, then point
    // The trajectories with points timed by their film stamps, and those
    // timed by their point's number over m_framesPerSecond.
    int trajectoriesByFilm = 0;
    int trajectoriesByRate = 0;
    FitCurves fit;
};

// The time of each figure and the frame it was completed on, as the view
// knows them.
struct FigureClock {
    TimeBase base = TimeBase::FrameRate;
    std::array<double, kMaxFigures> time{};
    std::array<int, kMaxFigures> frame{};
    // The film time of each trajectory point, trajectory t's slot s at
    // t * kTrajectorySlots + s, negative where unknown (empty: none known).
    // A trajectory whose every point has one is timed by them; any other by
    // its point's number over m_framesPerSecond.
    std::vector<double> trajectorySeconds;
};
// The clock without a film: the typed times when `typedTimes`, else the
// figure index over m_framesPerSecond (NaN for a rate that is not positive).
// Frames unknown.
FigureClock StateClock(const AnalysisState& state, bool typedTimes);

// Central differences of `values` against `times` (same length): one-sided
// at the ends, NaN where a difference of times is zero or not finite, all
// NaN for fewer than two values.
std::vector<double> Derivative(const std::vector<double>& values, const std::vector<double>& times);

// Coordinates have the origin at m_origin and y upwards when only one scale
// axis was entered. Velocities are central differences over the complete
// figures in figure order; a value that cannot exist (a single figure, two
// figures at one time, an unknown time) is NaN, an empty cell in the CSV.
Kinematics ComputeKinematics(const AnalysisState& state, const FigureClock& clock);
