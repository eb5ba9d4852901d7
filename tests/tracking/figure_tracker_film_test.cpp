// Figures proposed on the runner films, with a user who clicks the first
// figure where the markers are and then every point the tracker doubts:
// no proposal more than 3 px off may go unmarked, the points left unmarked
// are precise, and few points are marked that need no correction.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>

#include "analysis/measurements.h"
#include "tracking/figure_tracker.h"
#include "tracking/runner_film.h"

namespace {

constexpr int kLandmarks = 21;

struct FilmFrames {
    RunnerFilm film;
    std::vector<GreyPicture> grey;
};

// Each film is drawn, encoded and decoded once per test process.
const FilmFrames& Frames(std::size_t which) {
    // References to map elements stay valid when other films are added, so callers may keep the
    // result, and pointers to its pictures, for the rest of the process.
    static std::map<std::size_t, FilmFrames> made;
    auto it = made.find(which);
    if (it == made.end()) {
        FilmFrames f{RunnerFilm(RunnerFilms()[which]), {}};
        f.grey = f.film.DecodedGrey(TestFilmCache());
        it = made.emplace(which, std::move(f)).first;
    }
    return it->second;
}

std::vector<std::pair<int, int>> Segments() {
    std::vector<std::pair<int, int>> s;
    for (const SegmentPair& p : kFigureSegments)
        s.emplace_back(p.a, p.b);
    return s;
}

// Rounds to whole pixels, so a click can be up to half a pixel off on each axis, about 0.71 px in
// all.
TrackPoint Clicked(FilmPoint p) {
    return TrackPoint{std::round(p.x), std::round(p.y)};
}

class RunnerFilmTest : public ::testing::TestWithParam<std::size_t> {};

// Measures the film itself, without the tracker: if its motion were slow or nothing were ever
// covered, good tracking results on it would prove little.
TEST_P(RunnerFilmTest, TheFilmHoldsWhatMakesTrackingHard) {
    const RunnerFilm film(RunnerFilms()[GetParam()]);
    const int frames = film.Spec().frames;
    double fastest = 0.0, closestOpposite = 1e9;
    int covered = 0;
    for (int f = 1; f < frames; ++f) {
        const auto a = film.Landmarks(f - 1), b = film.Landmarks(f);
        const auto seen = film.Visibility(f);
        for (int i = 0; i < kLandmarks; ++i) {
            fastest = std::max(fastest, std::hypot(b[i].x - a[i].x, b[i].y - a[i].y));
            // A visibility below 0.5 counts as covered here and in the tracking test below.
            covered += seen[i] < 0.5 ? 1 : 0;
            for (int j = i + 1; j < kLandmarks; ++j) {
                const double vx = b[i].x - a[i].x, vy = b[i].y - a[i].y;
                const double wx = b[j].x - a[j].x, wy = b[j].y - a[j].y;
                // A negative dot product means that the two landmarks move more than 90 degrees
                // apart: steps (5, 0) and (-3, 1) give -15. Both must be visible, since a covered
                // marker cannot be confused with its neighbour.
                if (vx * wx + vy * wy < 0 && seen[i] >= 0.5 && seen[j] >= 0.5)
                    closestOpposite =
                        std::min(closestOpposite, std::hypot(b[i].x - b[j].x, b[i].y - b[j].y));
            }
        }
    }
    EXPECT_GE(fastest, 36.0);
    EXPECT_LE(fastest, 44.0);
    EXPECT_LE(closestOpposite, 20.0);
    EXPECT_GE(covered, 1);
    const std::vector<GreyPicture>& grey = Frames(GetParam()).grey;
    ASSERT_EQ(static_cast<int>(grey.size()), frames);
    std::printf("%s: fastest %.1f px/frame, opposite neighbours %.1f px, %d covered\n",
                film.Spec().name.c_str(), fastest, closestOpposite, covered);
}

// Plays a whole session on one film. Frame 0 is clicked by hand; on each later frame the tracker
// proposes, the doubtful points are corrected, and the rest is proposed again until nothing new is
// doubted. The finished figure then becomes the starting point of the next frame.
TEST_P(RunnerFilmTest, NoSilentWrongPointWithTheCorrectingUser) {
    const FilmFrames& ff = Frames(GetParam());
    const RunnerFilm& film = ff.film;
    const std::vector<GreyPicture>& grey = ff.grey;
    const int frames = film.Spec().frames;
    ASSERT_EQ(static_cast<int>(grey.size()), frames);

    FigureTracker tracker;
    std::vector<std::vector<TrackPoint>> figures(frames);
    std::vector<std::vector<LandmarkLook>> looks(kLandmarks);
    for (int i = 0; i < kLandmarks; ++i) {
        figures[0].push_back(Clicked(film.Landmarks(0)[i]));
        // Looks are kept newest first. They point into the cached pictures, which outlive this
        // test.
        looks[i].insert(looks[i].begin(), LandmarkLook{&grey[0], figures[0][i]});
    }
    int proposals = 0, silentWrong = 0, coveredUnmarked = 0, falseAlarms = 0, doubted = 0;
    double sum = 0.0, worst = 0.0;
    int unmarked = 0;
    for (int f = 1; f < frames; ++f) {
        const auto truth = film.Landmarks(f);
        const auto seen = film.Visibility(f);
        std::vector<TrackPoint> figure(kLandmarks);
        std::vector<bool> placed(kLandmarks, false), proposed(kLandmarks, false),
            alarmed(kLandmarks, false), doubt(kLandmarks, false);
        // Landmarks below this index are settled for the frame; later proposals no longer change
        // them.
        int next = 0;
        while (next < kLandmarks) {
            FigureFollowInput in;
            in.now = &grey[f];
            in.last = &grey[f - 1];
            in.lastPoints = figures[f - 1];
            // Frame 1 has only one predecessor, so the older picture and its points stay unset
            // there.
            if (f >= 2) {
                in.before = &grey[f - 2];
                in.beforePoints = figures[f - 2];
            }
            in.looks = looks;
            in.placed = placed;
            // The figure also holds rounded proposals that nobody clicked; the placed flags tell
            // the tracker which points come from the user.
            in.placedPoints = figure;
            in.segments = Segments();
            const std::vector<TrackedPoint> got = tracker.Propose(in);
            for (int i = next; i < kLandmarks; ++i) {
                // The figure keeps whole pixels, while the error below is taken from the unrounded
                // proposal. The final statistics use the rounded point.
                figure[i] = TrackPoint{std::round(got[i].x), std::round(got[i].y)};
                doubt[i] = got[i].doubtful;
                proposed[i] = true;
                // A landmark proposed again after a correction counts again, so this total can
                // exceed the number of landmarks times frames.
                ++proposals;
                const double e = std::hypot(got[i].x - truth[i].x, got[i].y - truth[i].y);
                if (e > 3.0 && !got[i].doubtful) {
                    ++silentWrong;
                    ADD_FAILURE() << "frame " << f << " landmark " << i << " off by " << e
                                  << " unmarked";
                }
                // A covered landmark has to be doubted even when the proposal happens to be close
                // to the truth.
                if (seen[i] < 0.5 && !got[i].doubtful) {
                    ++coveredUnmarked;
                    ADD_FAILURE() << "frame " << f << " landmark " << i << " covered, unmarked";
                }
                // Stays set when a later proposal in the same frame drops the doubt, so a landmark
                // gives at most one false alarm a frame.
                if (got[i].doubtful && seen[i] >= 0.5)
                    alarmed[i] = true;
                if (std::getenv("KVX_TRACE"))
                    std::fprintf(stderr, "f%d L%d err %.2f doubt %d seen %.2f truth %.1f %.1f\n", f, i, e, got[i].doubtful ? 1 : 0, seen[i], truth[i].x, truth[i].y);
            }
            // The user clicks every doubtful point of this proposal in turn,
            // then asks for the rest again.
            bool corrected = false;
            // With doubts at 3 and 7 both are clicked and next becomes 8: landmarks 4 to 6 stay as
            // proposed, and 8 to 20 are proposed again with the two clicks known. Each correction
            // raises next, so the outer loop must end.
            for (int i = next; i < kLandmarks; ++i) {
                if (!doubt[i])
                    continue;
                figure[i] = Clicked(truth[i]);
                placed[i] = true;
                doubt[i] = false;
                // Only clicks add a look; an accepted proposal does not, so a small drift is not
                // learned as the marker's appearance.
                looks[i].insert(looks[i].begin(), LandmarkLook{&grey[f], figure[i]});
                next = i + 1;
                corrected = true;
            }
            if (!corrected)
                break;
        }
        for (int i = 0; i < kLandmarks; ++i) {
            falseAlarms += alarmed[i] ? 1 : 0;
            // The precision figures cover only points the user left alone, as clicked ones would
            // make the tracker look better than it is.
            if (!placed[i]) {
                const double e = std::hypot(figure[i].x - truth[i].x, figure[i].y - truth[i].y);
                sum += e * e;
                worst = std::max(worst, e);
                ++unmarked;
            } else {
                ++doubted;
            }
        }
        // Accepted proposals go in with their error, so drift can build up over frames just as it
        // would for a user.
        figures[f] = figure;
    }
    // The lower bound of 1 avoids a division by zero when every point was clicked.
    const double rms = std::sqrt(sum / std::max(unmarked, 1));
    std::printf("%s: %d proposals, RMS %.2f px, worst %.2f px, silent wrong %d, clicked %d, "
                "false alarms %d of %d\n",
                film.Spec().name.c_str(), proposals, rms, worst, silentWrong, doubted, falseAlarms,
                (frames - 1) * kLandmarks);
    EXPECT_EQ(silentWrong, 0);
    EXPECT_EQ(coveredUnmarked, 0);
    EXPECT_LE(rms, 1.0);
    EXPECT_LE(worst, 3.0);
    // At most one landmark in twenty may be doubted while visible: 30 tracked frames have 630
    // landmarks and allow 31, since 31 * 20 = 620 but 32 * 20 = 640.
    EXPECT_LE(falseAlarms * 20, (frames - 1) * kLandmarks);
}

// The parameters are indexes into RunnerFilms. The film's name becomes part of the test name, so
// it must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Films, RunnerFilmTest, ::testing::Values(0u, 1u, 2u),
                         [](const auto& info) { return RunnerFilms()[info.param].name; });

}  // namespace
