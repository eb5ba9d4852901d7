// "Seguir" on films of a runner like those coaches bring from phones (made
// by the tests: tape markers, fast limbs, neighbours passing, a covered
// marker, noise, shade, H.264 at phone bitrates), with a user who clicks the
// first figure where the markers are and then, frame after frame, presses
// Space and F2, goes with Tab to every point marked doubtful, clicks it where
// its marker is and presses F2 again for the rest.
//
// What must hold: no proposal more than 3 px off goes unmarked, a marker
// less than half in sight is always marked, the points left unmarked are
// within 1 px RMS and 3 px of their markers, and beyond covered markers at
// most one point in twenty is marked.
#include <cmath>
#include <cstdio>

#include "support/view_fixture.h"
#include "view/display_text.h"
#include "tracking/runner_film.h"

namespace {

class FollowFilmTest : public ViewTest {
protected:
    // The film at its own size in a client area of the same size: picture
    // pixels are client pixels.
    void Open(const RunnerFilm& film) {
        platform.client = platform.desktop = Rect{0, 0, film.Width(), film.Height()};
        view = std::make_unique<CVorView>(platform);
        const std::string path = film.EncodedPath(TestFilmCache());
        ASSERT_FALSE(path.empty()) << "the ffmpeg tool could not make the film";
        platform.QueuePath("OpenVideo", true, path);
        Command(cmd::kOpenVideo);
        ASSERT_EQ(view->m_sourceKind, SourceKind::Film);
    }
    void Command(int id) {
        view->OnCommand(id);
        Paint();
    }
    static Point Pixel(FilmPoint p) {
        return Point{static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
    }
    void ClickOn(FilmPoint p) {
        const Point c = Pixel(p);
        ClickAndPaint(c.x, c.y);
    }
    bool Doubtful(int figure, int landmark) const {
        return FollowMemory::Doubtful(view->m_follow.LandmarkNote(figure, landmark),
                                      view->m_figures[figure][landmark]);
    }
};

struct FilmFigures {
    int proposals = 0;
    int silentWrong = 0;
    int coveredUnmarked = 0;
    int falseAlarms = 0;  // landmarks marked while their marker was in sight
    int clicked = 0;
    int unmarked = 0;
    double sumSquares = 0.0;
    double worst = 0.0;
};

class FollowFilms : public FollowFilmTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(FollowFilms, NoSilentWrongPointWithTheCorrectingUser) {
    const RunnerFilm film(RunnerFilms()[GetParam()]);
    const int frames = film.Recipe().frames;
    Open(film);
    Command(cmd::kDigitize21);
    for (const FilmPoint& p : film.Landmarks(0))
        ClickOn(p);
    ASSERT_EQ(view->m_activeFigure, 1);

    // What must be followed, unmarked and on its marker, by the first press
    // of each picture: a marker in sight moving steadily at 30 px a frame or
    // more (once two figures give the motion), and markers in sight passing
    // within 22 px of each other in opposite directions.
    auto mustFollow = [&](int f) {
        std::array<bool, 21> hard{};
        const auto a = film.Landmarks(f - 1), b = film.Landmarks(f);
        const auto seenBefore = film.Visibility(f - 1), seen = film.Visibility(f);
        auto inSight = [&](int i) { return seen[i] >= 0.5 && seenBefore[i] >= 0.5; };
        for (int i = 0; i < 21; ++i) {
            const double vx = b[i].x - a[i].x, vy = b[i].y - a[i].y;
            if (f >= 2 && inSight(i) && std::hypot(vx, vy) >= 30.0) {
                const auto z = film.Landmarks(f - 2);
                const double ax = vx - (a[i].x - z[i].x), ay = vy - (a[i].y - z[i].y);
                hard[i] = hard[i] || std::hypot(ax, ay) <= 8.0;
            }
            for (int j = 0; j < 21; ++j) {
                const double wx = b[j].x - a[j].x, wy = b[j].y - a[j].y;
                if (j != i && inSight(i) && inSight(j) && vx * wx + vy * wy < 0 &&
                    std::hypot(b[i].x - b[j].x, b[i].y - b[j].y) <= 22.0)
                    hard[i] = true;
            }
        }
        return hard;
    };
    int hardFollowed = 0, hardMarked = 0;

    FilmFigures got;
    for (int f = 1; f < frames; ++f) {
        SCOPED_TRACE(testing::Message() << film.Recipe().name << " frame " << f);
        const auto truth = film.Landmarks(f);
        const auto seen = film.Visibility(f);
        const auto hard = mustFollow(f);
        std::array<bool, 21> alarmed{}, clicked{};
        Command(cmd::kNextImage);
        int from = 0;
        for (int round = 0; round < 21; ++round) {
            Command(cmd::kFollow);
            ASSERT_EQ(view->m_follow.lastProposed, f);
            int doubts = 0;
            for (int i = from; i < 21; ++i) {
                const Point p = view->m_figures[f][i];
                const double e = std::hypot(p.x - truth[i].x, p.y - truth[i].y);
                const bool doubtful = Doubtful(f, i);
                ++got.proposals;
                doubts += doubtful ? 1 : 0;
                if (e > 3.0 && !doubtful) {
                    ++got.silentWrong;
                    ADD_FAILURE() << "landmark " << i << " is " << e << " px off, unmarked";
                }
                if (seen[i] < 0.5 && !doubtful) {
                    ++got.coveredUnmarked;
                    ADD_FAILURE() << "landmark " << i << " is covered, unmarked";
                }
                alarmed[i] = alarmed[i] || (doubtful && seen[i] >= 0.5);
                // Followed: on its marker, not swapped with a neighbour nor
                // run onto it (a mark on it counts among the alarms above).
                if (round == 0 && hard[i]) {
                    EXPECT_LE(e, 3.0)
                        << "landmark " << i << " (fast, or passing a neighbour) not followed";
                    ++hardFollowed;
                    hardMarked += doubtful ? 1 : 0;
                }
            }
            EXPECT_EQ(platform.panes[2], FollowReportText(doubts));
            // Every doubtful point in turn, by Tab, clicked on its marker.
            bool any = false;
            for (;;) {
                view->OnCommand(cmd::kNextDoubtful);
                if (!platform.repaint.Pending())
                    break;  // none left: said in pane 0, nothing to repaint
                Paint();
                ASSERT_EQ(view->m_activeFigure, f);
                ASSERT_TRUE(Doubtful(f, view->m_nextLandmark));
                const int i = view->m_nextLandmark;
                ClickOn(truth[i]);
                EXPECT_FALSE(Doubtful(f, i));
                clicked[i] = true;
                any = true;
            }
            EXPECT_EQ(platform.panes[0], " Siguiente dudoso: no quedan puntos dudosos");
            if (!any || view->m_activeFigure != f)
                break;  // nothing corrected, or the last click completed the figure
            from = view->m_nextLandmark;
        }
        ASSERT_EQ(view->m_activeFigure, f + 1);
        for (int i = 0; i < 21; ++i) {
            got.falseAlarms += alarmed[i] ? 1 : 0;
            if (clicked[i]) {
                ++got.clicked;
                continue;
            }
            const Point p = view->m_figures[f][i];
            const double e = std::hypot(p.x - truth[i].x, p.y - truth[i].y);
            got.sumSquares += e * e;
            got.worst = std::max(got.worst, e);
            ++got.unmarked;
        }
    }
    const double rms = std::sqrt(got.sumSquares / std::max(got.unmarked, 1));
    const int points = (frames - 1) * 21;
    std::printf(
        "%s: %d points (%d proposals); unmarked RMS %.2f px, worst %.2f px; silent "
        "wrong %d; marked in sight %d of %d; clicked %d; fast or passing a neighbour %d, "
        "of them marked %d\n",
        film.Recipe().name.c_str(), points, got.proposals, rms, got.worst, got.silentWrong,
        got.falseAlarms, points, got.clicked, hardFollowed, hardMarked);
    EXPECT_GT(hardFollowed, 0);
    EXPECT_EQ(got.silentWrong, 0);
    EXPECT_EQ(got.coveredUnmarked, 0);
    EXPECT_LE(rms, 1.0);
    EXPECT_LE(got.worst, 3.0);
    EXPECT_LE(got.falseAlarms * 20, points);
}

INSTANTIATE_TEST_SUITE_P(Films, FollowFilms, ::testing::Values(0u, 1u, 2u),
                         [](const auto& info) { return RunnerFilms()[info.param].name; });

}  // namespace
