// Point tracking between two grey pictures: accuracy on the synthetic jump
// and the doubtful points (hidden, off the picture, lost).
#include <gtest/gtest.h>

#include <cmath>

#include "tracking/flight_scene.h"
#include "tracking/point_tracker.h"

namespace {

TEST(PointTracker, FollowsEveryMarkerOfTheJump) {
    struct Case {
        int width, height;
        double scale;
        int from, to;
    };
    // Small pictures, and 1080p with the athlete 2.25 times as large (and
    // moving 2.25 times as many pixels a frame).
    const Case cases[] = {{480, 360, 1.0, 0, 1},
                          {480, 360, 1.0, 4, 5},
                          {480, 360, 1.0, 8, 9},
                          {1920, 1080, 2.25, 3, 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.height << ": " << k.from << " -> " << k.to);
        const FlightScene scene(k.width, k.height, k.scale);
        const auto truthFrom = scene.Landmarks(k.from);
        const auto truthTo = scene.Landmarks(k.to);
        const std::vector<TrackedPoint> got =
            TrackPoints(scene.RenderGrey(k.from), scene.RenderGrey(k.to), AsTrackPoints(truthFrom));
        ASSERT_EQ(got.size(), 21u);
        for (int i = 0; i < 21; ++i) {
            EXPECT_NEAR(got[i].x, truthTo[i].x, 0.5) << "landmark " << i;
            EXPECT_NEAR(got[i].y, truthTo[i].y, 0.5) << "landmark " << i;
            EXPECT_FALSE(got[i].doubtful) << "landmark " << i;
        }
    }
}

TEST(PointTracker, AMarkerHiddenBehindBackgroundIsDoubtful) {
    const FlightScene scene(480, 360);
    for (int hidden : {0, 3, 7, 12, 17, 20}) {
        SCOPED_TRACE(hidden);
        const std::vector<TrackedPoint> got = TrackPoints(
            scene.RenderGrey(0), scene.RenderGrey(1, hidden), AsTrackPoints(scene.Landmarks(0)));
        ASSERT_EQ(got.size(), 21u);
        EXPECT_TRUE(got[hidden].doubtful);
    }
}

// A bright spot on a dark picture.
GreyPicture Spot(int width, int height, double cx, double cy) {
    GreyPicture g;
    g.width = width;
    g.height = height;
    g.bytes.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            g.bytes[static_cast<std::size_t>(y) * width + x] =
                static_cast<std::uint8_t>(20 + 220 * std::exp(-d2 / 8.0));
        }
    }
    return g;
}

TEST(PointTracker, PointsOffThePictureOrOnMismatchedPicturesStayDoubtfulAtTheirStart) {
    const GreyPicture a = Spot(64, 48, 30, 20);
    const GreyPicture b = Spot(64, 48, 32, 21);
    struct Case {
        const char* what;
        const GreyPicture& to;
        TrackPoint start;
    };
    const GreyPicture smaller = Spot(32, 48, 30, 20);
    const GreyPicture empty;
    const Case cases[] = {
        {"left of the picture", b, {-3.0, 20.0}},  {"below the picture", b, {30.0, 48.0}},
        {"not a number", b, {std::nan(""), 20.0}}, {"other size", smaller, {30.0, 20.0}},
        {"no picture", empty, {30.0, 20.0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::vector<TrackedPoint> got = TrackPoints(a, k.to, {k.start, TrackPoint{30, 20}});
        ASSERT_EQ(got.size(), 2u);
        EXPECT_TRUE(got[0].doubtful);
        if (!std::isnan(k.start.x)) {
            EXPECT_EQ(got[0].x, k.start.x);
        }
        EXPECT_EQ(got[0].y, k.start.y);
    }
    // The same spot on the right pictures is followed, doubt-free.
    const std::vector<TrackedPoint> ok = TrackPoints(a, b, {TrackPoint{30, 20}});
    EXPECT_NEAR(ok[0].x, 32.0, 0.2);
    EXPECT_NEAR(ok[0].y, 21.0, 0.2);
    EXPECT_FALSE(ok[0].doubtful);
    EXPECT_TRUE(TrackPoints(a, b, {}).empty());
    // Settings OpenCV refuses: the points come back doubtful, nothing thrown.
    TrackerSettings refused;
    refused.window = 1;
    const std::vector<TrackedPoint> none = TrackPoints(a, b, {TrackPoint{30, 20}}, refused);
    EXPECT_TRUE(none[0].doubtful);
    EXPECT_EQ(none[0].x, 30.0);
}

TEST(PointTracker, ASpotThatLeavesThePictureIsDoubtful) {
    const GreyPicture a = Spot(64, 48, 60, 20);
    const GreyPicture b = Spot(64, 48, 66, 20);  // gone past the right edge
    const std::vector<TrackedPoint> got = TrackPoints(a, b, {TrackPoint{60, 20}});
    EXPECT_TRUE(got[0].doubtful);
}

}  // namespace
