// The runner films hold what makes tracking hard, as the view's tests of
// "Seguir" on them rely on: a marker at about 40 px a frame, markers passing
// about 18 px apart in opposite directions, a covered marker; and the ffmpeg
// tool makes them into films of every frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "tracking/runner_film.h"

namespace {

class RunnerFilmTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RunnerFilmTest, TheFilmHoldsWhatMakesTrackingHard) {
    const RunnerFilm film(RunnerFilms()[GetParam()]);
    const int frames = film.Recipe().frames;
    double fastest = 0.0, closestOpposite = 1e9;
    int covered = 0;
    for (int f = 1; f < frames; ++f) {
        const auto a = film.Landmarks(f - 1), b = film.Landmarks(f);
        const auto seen = film.Visibility(f);
        for (int i = 0; i < 21; ++i) {
            fastest = std::max(fastest, std::hypot(b[i].x - a[i].x, b[i].y - a[i].y));
            covered += seen[i] < 0.5 ? 1 : 0;
            for (int j = i + 1; j < 21; ++j) {
                const double vx = b[i].x - a[i].x, vy = b[i].y - a[i].y;
                const double wx = b[j].x - a[j].x, wy = b[j].y - a[j].y;
                if (vx * wx + vy * wy < 0 && seen[i] >= 0.5 && seen[j] >= 0.5)
                    closestOpposite =
                        std::min(closestOpposite, std::hypot(b[i].x - b[j].x, b[i].y - b[j].y));
            }
        }
    }
    std::printf("%s: fastest %.1f px/frame, opposite neighbours %.1f px apart, %d covered\n",
                film.Recipe().name.c_str(), fastest, closestOpposite, covered);
    EXPECT_GE(fastest, 36.0);
    EXPECT_LE(fastest, 44.0);
    EXPECT_LE(closestOpposite, 20.0);
    EXPECT_GE(covered, 1);
    // A marker drawn where the truth says: brighter than the ring around it.
    const std::vector<std::uint8_t> bgr = film.RenderBgr(0);
    const FilmPoint hip = film.Landmarks(0)[4];
    auto grey = [&](double x, double y) {
        const std::size_t at =
            (static_cast<std::size_t>(std::lround(y)) * film.Width() + std::lround(x)) * 3;
        return (bgr[at] + bgr[at + 1] + bgr[at + 2]) / 3.0;
    };
    const double r = film.Recipe().markerDiameter;
    EXPECT_GT(grey(hip.x, hip.y), grey(hip.x + r, hip.y) + 60.0);

    const std::vector<GreyPicture> decoded = film.DecodedGrey(TestFilmCache());
    ASSERT_EQ(static_cast<int>(decoded.size()), frames);
    EXPECT_EQ(decoded[0].width, 1920);
    EXPECT_EQ(decoded[0].height, 1080);
}

INSTANTIATE_TEST_SUITE_P(Films, RunnerFilmTest, ::testing::Values(0u, 1u, 2u),
                         [](const auto& info) { return RunnerFilms()[info.param].name; });

}  // namespace
