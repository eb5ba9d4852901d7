// Follows points from one picture to the next ("Seguir"): pyramidal
// Lucas-Kanade optical flow over a window wide enough for a jump's motion,
// refined over a marker-sized window (the wide one holds mostly background,
// which pulls a point towards standing still), and checked by the same run
// back. Coordinates are picture pixels, pixel (i, j) centred on (i, j).
#pragma once

#include <memory>
#include <vector>

#include "tracking/grey_picture.h"

struct TrackPoint {
    double x = 0.0;
    double y = 0.0;
};

// Where a point arrived. It is doubtful when the way back misses its start
// by more than the tolerance, the flow loses it, it starts or arrives outside
// the picture, or what it arrives on no longer looks like what it left (a
// covered marker: the flow slides with the background both ways, and only
// the look gives it away). A doubtful point keeps the flow's best guess, or
// its start when the flow gave none.
struct TrackedPoint {
    double x = 0.0;
    double y = 0.0;
    bool doubtful = false;
};

// Windows for markers a few pixels across on pictures of up to 600 lines;
// SettingsForPicture widens them for larger pictures, where the same athlete
// covers more pixels.
struct TrackerSettings {
    int window = 21;             // search window side, pixels (odd)
    int pyramidLevels = 3;       // levels above the picture itself
    int refineWindow = 9;        // marker-sized window of the last pass; 0 = none
    int maxIterations = 30;      // per level
    double epsilon = 0.01;       // pixels: stop when a step is smaller
    double backTolerance = 1.0;  // pixels: the forward-backward check
    // Correlation below which the patch of refineWindow pixels around the
    // point no longer looks like the one it left (zero-mean, normalised).
    double minLikeness = 0.8;
};

// The settings for pictures `height` lines high: the defaults up to 600
// lines; above, windows of 31 and 15 pixels over four pyramid levels (1080p).
TrackerSettings SettingsForPicture(int height);

// `from` and `to` must have the same size; otherwise every point comes back
// doubtful at its start. The first form uses SettingsForPicture.
std::vector<TrackedPoint> TrackPoints(const GreyPicture& from, const GreyPicture& to,
                                      const std::vector<TrackPoint>& points);
std::vector<TrackedPoint> TrackPoints(const GreyPicture& from, const GreyPicture& to,
                                      const std::vector<TrackPoint>& points,
                                      const TrackerSettings& settings);

// The same, keeping the pyramid buffers from one call to the next: most of
// the time of a call on large pictures goes into filling fresh memory.
class PointTracker {
public:
    PointTracker();
    ~PointTracker();
    PointTracker(const PointTracker&) = delete;
    PointTracker& operator=(const PointTracker&) = delete;

    std::vector<TrackedPoint> Track(const GreyPicture& from, const GreyPicture& to,
                                    const std::vector<TrackPoint>& points);
    std::vector<TrackedPoint> Track(const GreyPicture& from, const GreyPicture& to,
                                    const std::vector<TrackPoint>& points,
                                    const TrackerSettings& settings);

private:
    struct Buffers;
    std::unique_ptr<Buffers> m_buffers;
};
