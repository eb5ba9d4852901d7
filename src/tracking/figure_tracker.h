// Proposes the landmarks of a figure on a new picture from the figures
// before it ("Seguir"), and says which proposals it doubts, so that the user
// corrects only those. Coordinates are picture pixels, as in point_tracker.h.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "tracking/grey_picture.h"
#include "tracking/point_tracker.h"

// A landmark as the user placed it by hand on a picture: how its marker
// looks.
struct LandmarkLook {
    const GreyPicture* picture = nullptr;  // null: none known
    TrackPoint at;
};

struct FigureFollowInput {
    const GreyPicture* now = nullptr;    // the picture to propose on
    const GreyPicture* last = nullptr;   // the picture of the figure before
    std::vector<TrackPoint> lastPoints;  // that figure's landmarks (all of them)
    // The figure before that and its picture, for the motion; null for none.
    const GreyPicture* before = nullptr;
    std::vector<TrackPoint> beforePoints;
    // Frames from `last` to `now` over frames from `before` to `last` (1 for
    // evenly stepped pictures).
    double stepRatio = 1.0;
    // Per landmark, newest first: where the user placed it by hand (the first
    // figure, corrections). Empty lists are allowed.
    std::vector<std::vector<LandmarkLook>> looks;
    // Landmarks of the new figure the user has already placed on `now`:
    // they are kept as they are and help judge the others.
    std::vector<bool> placed;
    std::vector<TrackPoint> placedPoints;
    // The segments of the figure, as pairs of landmark indices.
    std::vector<std::pair<int, int>> segments;
};

class FigureTracker {
public:
    FigureTracker();
    ~FigureTracker();
    FigureTracker(const FigureTracker&) = delete;
    FigureTracker& operator=(const FigureTracker&) = delete;

    // One proposal per landmark of `lastPoints` (placed ones come back as
    // placed, not doubtful). Pictures of different sizes, or none, give
    // every landmark doubtful at its start.
    //
    // Each landmark is followed with optical flow from where the motion of
    // the last two figures puts it, over windows of more than one size; the
    // candidates are judged by the way back, by the marker's look where the
    // user last placed it by hand, and by the figure: a proposal that
    // stretches a segment or runs onto a neighbour is doubtful.
    //
    // A proposal not doubtful lies on its marker; a marker mostly covered is
    // always doubtful. The result depends only on the input: proposing
    // landmarks i..20 gives them the same points and doubts as proposing all.
    std::vector<TrackedPoint> Propose(const FigureFollowInput& input);

private:
    struct Buffers;
    std::unique_ptr<Buffers> m_buffers;
};
