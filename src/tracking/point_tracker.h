// Follows points from one picture to the next: pyramidal Lucas-Kanade optical
// flow, then the same flow run back from where each point arrived. A point is
// doubtful when the way back misses its start by more than one pixel, when the
// flow loses it, or when it starts or arrives outside the picture; a doubtful
// point keeps its best guess (its start when the flow gave none).
//
// Coordinates are picture pixels, x to the right, y downwards, with pixel
// (i, j) centred on (i, j).
#pragma once

#include <vector>

#include "tracking/grey_picture.h"

struct TrackPoint {
    double x = 0.0;
    double y = 0.0;
};

struct TrackedPoint {
    double x = 0.0;
    double y = 0.0;
    bool doubtful = false;
};

// Tuned for markers a few pixels across on pictures up to 1080p moving up to
// a few tens of pixels between pictures.
struct TrackerSettings {
    int window = 21;             // search window side, pixels (odd)
    int pyramidLevels = 3;       // levels above the picture itself
    int maxIterations = 30;      // per level
    double epsilon = 0.01;       // pixels: stop when a step is smaller
    double backTolerance = 1.0;  // pixels: the forward-backward check
};

// `from` and `to` must have the same size; otherwise every point comes back
// doubtful at its start.
std::vector<TrackedPoint> TrackPoints(const GreyPicture& from, const GreyPicture& to,
                                      const std::vector<TrackPoint>& points,
                                      const TrackerSettings& settings = TrackerSettings{});
