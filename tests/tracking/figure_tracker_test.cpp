// The figure tracker on the synthetic jump and on input it cannot use: a
// figure followed precisely, a covered marker always doubtful, and no
// proposal made from pictures that do not fit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/measurements.h"
#include "tracking/figure_tracker.h"
#include "tracking/flight_scene.h"

namespace {

FigureFollowInput Input(const GreyPicture& last, const GreyPicture& now,
                        const std::vector<TrackPoint>& lastPoints) {
    // The input holds pointers to both pictures, and each look points to `last` as well, so the
    // caller must keep the pictures alive until Propose has returned. Each landmark gets exactly
    // one look, taken at its own last position.
    FigureFollowInput in;
    in.last = &last;
    in.now = &now;
    in.lastPoints = lastPoints;
    in.looks.resize(lastPoints.size());
    for (std::size_t i = 0; i < lastPoints.size(); ++i)
        in.looks[i].push_back(LandmarkLook{&last, lastPoints[i]});
    for (const SegmentPair& s : kFigureSegments)
        in.segments.emplace_back(s.a, s.b);
    return in;
}

TEST(FigureTracker, FollowsTheJumpOnItsMarkers) {
    struct Case {
        int width, height;
        double scale;
        bool withBefore;
    };
    // The first case runs without an earlier picture, the others with one. The last scale is 2.25,
    // not the 3 that its height would suggest against 360, so the figure fills less of the
    // picture.
    const Case cases[] = {{480, 360, 1.0, false}, {960, 720, 2.0, true}, {1920, 1080, 2.25, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.height);
        const FlightScene scene(k.width, k.height, k.scale);
        const GreyPicture before = scene.RenderGrey(2), last = scene.RenderGrey(3);
        const GreyPicture now = scene.RenderGrey(4);
        FigureFollowInput in = Input(last, now, AsTrackPoints(scene.Landmarks(3)));
        if (k.withBefore) {
            in.before = &before;
            in.beforePoints = AsTrackPoints(scene.Landmarks(2));
        }
        const std::vector<TrackedPoint> got = FigureTracker().Propose(in);
        ASSERT_EQ(got.size(), 21u);
        const auto truth = scene.Landmarks(4);
        for (int i = 0; i < 21; ++i) {
            // The truth is the unrounded position that picture 4 was drawn from. The limit is half
            // a pixel at every size; it does not grow with the scale.
            EXPECT_LE(std::hypot(got[i].x - truth[i].x, got[i].y - truth[i].y), 0.5) << i;
            EXPECT_FALSE(got[i].doubtful) << i;
        }
    }
}

TEST(FigureTracker, ACoveredMarkerIsDoubtful) {
    const FlightScene scene(960, 720, 2.0);
    const GreyPicture last = scene.RenderGrey(0);
    // Covers joints of both sides and two of the points above the shoulders.
    for (int hidden : {0, 3, 7, 8, 12, 17, 19, 20}) {
        SCOPED_TRACE(hidden);
        const GreyPicture now = scene.RenderGrey(1, hidden);
        const std::vector<TrackedPoint> got =
            FigureTracker().Propose(Input(last, now, AsTrackPoints(scene.Landmarks(0))));
        ASSERT_EQ(got.size(), 21u);
        // Only the covered landmark is checked, because the patch can reach its neighbours: at
        // scale 2 it has radius 16, while the hand (8) lies 20 pixels from the wrist, whose marker
        // has radius 5.2.
        EXPECT_TRUE(got[hidden].doubtful);
    }
}

TEST(FigureTracker, PicturesThatDoNotFitLeaveEveryLandmarkDoubtfulAtItsStart) {
    const FlightScene scene(480, 360);
    const GreyPicture a = scene.RenderGrey(0), b = scene.RenderGrey(1);
    // The same height but another width, so comparing heights alone would not catch it.
    const FlightScene other(320, 360);
    const GreyPicture narrower = other.RenderGrey(1);
    const GreyPicture empty;
    const std::vector<TrackPoint> starts = AsTrackPoints(scene.Landmarks(0));
    struct Case {
        const char* what;
        const GreyPicture* last;
        const GreyPicture* now;
    };
    const Case cases[] = {{"no picture now", &a, nullptr},
                          {"no picture before", nullptr, &b},
                          {"an empty picture", &a, &empty},
                          {"another size", &a, &narrower}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Starts from a usable input and swaps only the two picture pointers; the looks still
        // point to `a`, so the refusal has to come from `last` or `now`.
        FigureFollowInput in = Input(a, b, starts);
        in.last = k.last;
        in.now = k.now;
        // Landmark 4 placed by hand: it comes back as placed, not doubtful.
        in.placed.assign(21, false);
        // Both arrays are indexed by landmark and get all 21 entries, though only one is marked as
        // placed.
        in.placed[4] = true;
        in.placedPoints.assign(21, TrackPoint{});
        in.placedPoints[4] = TrackPoint{100, 120};
        const std::vector<TrackedPoint> got = FigureTracker().Propose(in);
        ASSERT_EQ(got.size(), 21u);
        for (int i = 0; i < 21; ++i) {
            if (i == 4) {
                EXPECT_FALSE(got[i].doubtful);
                EXPECT_EQ(got[i].x, 100.0);
                continue;
            }
            EXPECT_TRUE(got[i].doubtful) << i;
            // Exact equality is meant: a refused landmark must return its start unchanged, not a
            // nearby estimate.
            EXPECT_EQ(got[i].x, starts[i].x) << i;
        }
    }
    // Tiny pictures and starts off the picture: proposals, no fault.
    GreyPicture tiny;
    tiny.width = tiny.height = 6;
    // One byte for each of the 6 x 6 pixels, all equal, so there is no texture to match.
    tiny.bytes.assign(36, 90);
    std::vector<TrackPoint> odd = starts;
    // Every ordered comparison with NaN is false, so a range check written as "below 0 or beyond
    // the width" would let it through.
    odd[0] = TrackPoint{std::nan(""), 3};
    odd[1] = TrackPoint{-50, 3};
    // The cast gives both list elements the type const GreyPicture*; without it the list's type
    // cannot be deduced.
    for (const GreyPicture* p : {static_cast<const GreyPicture*>(&tiny), &a}) {
        const std::vector<TrackedPoint> got = FigureTracker().Propose(Input(*p, *p, odd));
        ASSERT_EQ(got.size(), 21u);
        // Only the flag is tested, since NaN never equals itself.
        EXPECT_TRUE(got[0].doubtful);
        EXPECT_TRUE(got[1].doubtful);
    }
}

}  // namespace
