// Everything the program knows about the analysis in progress. Plain data:
// fixed-size arrays of pixel points, integer flags and counters, doubles.
// The fields are declared in the order the replay runner's `dump` prints them.
// Mode flags are 1 when idle and 0 when armed.
#pragma once

#include <array>
#include <string>

#include "base/geometry.h"

inline constexpr int kMaxFigures = 25;
inline constexpr int kFigureSlots = 22;  // landmarks 0..20 used, slot 21 never written
inline constexpr int kLandmarkCount = 21;
inline constexpr int kMaxTrajectories = 25;
inline constexpr int kTrajectorySlots = 300;
inline constexpr int kTrajectoryCountLimit = 299;
inline constexpr int kHeadOutlineSlots = 21;  // 20 used
inline constexpr int kHeadOutlineVertices = 20;
inline constexpr int kAnglePointSlots = 5;
inline constexpr int kLogCapacity = 400;
inline constexpr int kLogWarningCount = 299;

// Landmark index of a figure.
enum BodyPoint : int {
    kRightToe = 0,
    kRightHeel = 1,
    kRightAnkle = 2,
    kRightKnee = 3,
    kRightHip = 4,
    kRightShoulder = 5,
    kRightElbow = 6,
    kRightWrist = 7,
    kRightHand = 8,
    kLeftToe = 9,
    kLeftHeel = 10,
    kLeftAnkle = 11,
    kLeftKnee = 12,
    kLeftHip = 13,
    kLeftShoulder = 14,
    kLeftElbow = 15,
    kLeftWrist = 16,
    kLeftHand = 17,
    kSuprasternal = 18,
    kGonion = 19,
    kVertex = 20,
    kCentreOfGravityLabel = 21,
};

// Landmark labels, 22 entries, as stored: the two wrist labels hold the byte
// 0xA4 for the n with tilde (code page 850); convert for display.
extern const char* const kBodyPointLabels[kFigureSlots];

using Figure = std::array<Point, kFigureSlots>;
using Trajectory = std::array<Point, kTrajectorySlots>;

class AnalysisState {
public:
    // Builds the state with its initial values. `screen` is the desktop
    // rectangle (m_screenRect; its bottom is the default origin's y).
    explicit AnalysisState(const Rect& screen);
    AnalysisState(const AnalysisState&) = delete;
    AnalysisState& operator=(const AnalysisState&) = delete;

    // "IniRef": the four calibration references back to unit references.
    void ResetReferences();
    // "IniDat": figures, CGs, trajectories, counters and modes cleared.
    void ResetData();
    // Appends one action-log entry. Returns false (and stores nothing) when
    // the log already holds kLogCapacity entries. Entries are kept whole,
    // whatever their length.
    bool AppendLogEntry(const std::string& text);

    // --- fields, in declaration order ---
    int m_scaleSetX = 0;
    int m_scaleSetY = 0;
    int m_scaleSetX1 = 0;
    int m_scaleSetY1 = 0;
    double m_refLengthX = 1.0;
    double m_measureLengthY = 0.0;
    double m_measureLengthX = 0.0;
    double m_refLengthY = 1.0;
    double m_refLengthX1 = 1.0;
    double m_refLengthY1 = 1.0;
    int m_measureRefX0 = 0;
    int m_measureRefX1 = 1;
    int m_measureRefY0 = 1;
    int m_measureRefY1 = 0;
    std::array<Point, 2> m_measurePoints{};
    std::array<Figure, kMaxFigures> m_figures{};
    std::array<Point, 2> m_angleRef{Point{0, 0}, Point{1, 0}};
    std::array<Point, kAnglePointSlots> m_anglePoints{};
    std::array<Point, kMaxFigures> m_figureCg{};
    std::array<Point, 2> m_refPointsX1{Point{0, 0}, Point{1, 1}};
    std::array<Point, 2> m_refPointsY1{Point{1, 1}, Point{0, 0}};
    std::array<std::array<Point, kHeadOutlineSlots>, kMaxFigures> m_headOutline{};
    std::array<Point, 2> m_refPointsX{Point{0, 0}, Point{1, 1}};
    std::array<Point, 2> m_refPointsY{Point{0, 0}, Point{1, 1}};
    std::array<Trajectory, kMaxTrajectories> m_trajectories{};
    // The block of twelve flags, in block order.
    int m_idleScaleX = 1;
    int m_idleScaleY = 1;
    int m_cgHidden = 1;
    int m_idleAngle2 = 1;
    int m_idleAngle3 = 1;
    int m_idleDigitize21 = 1;
    int m_idleDigitize13 = 1;
    int m_idleDistance = 1;
    int m_idleAngleRef = 1;
    int m_idleScaleX1 = 1;
    int m_idleScaleY1 = 1;
    int m_idleDistance1 = 1;
    int m_refClickCount = 0;
    int m_nextLandmark = 0;
    int m_distClickCount = 0;
    int m_angleRefClickCount = 0;
    int m_angleClickCount = 0;
    int m_idleTrajectory = 1;
    std::array<int, kMaxTrajectories> m_trajectoryMax{};
    std::array<int, kMaxTrajectories> m_trajectoryCount{};
    int m_activeFigure = 0;
    int m_fixedPoint = 0;
    std::array<int, kMaxFigures> m_figureVisible{};
    std::array<int, kMaxTrajectories> m_trajectoryVisible{};
    int m_activeTrajectory = 0;
    int m_fitInvalid = 1;
    int m_framesPerSecond = 25;
    std::array<double, kMaxFigures> m_figureTime{};
    Point m_origin{};
    int m_markOrigin = 0;
    std::array<double, 4> m_flightPathCoef{};
    std::array<double, 4> m_verticalCoef{};
    std::array<double, 4> m_horizontalCoef{};
    int m_printDefaultResults = 1;
    std::string m_printHeader;
    double m_lastDistX = 0.0;
    double m_lastDistY = 0.0;
    std::array<std::string, kLogCapacity> m_logEntries{};
    int m_logCount = 0;
    int m_logEnabled = 0;
    int m_cgSex = 0;
    Rect m_screenRect{};
    ColorRef m_backgroundColor = 0x808040;
    int m_redrawImage = 0;
};
