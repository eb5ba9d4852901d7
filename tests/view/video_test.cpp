// "Abrir Video" and the open path of the command line and drops: which
// paths are films, what the view holds after each, and that a film opened
// this way is stepped, painted and closed as any film.
#include <functional>
#include <string>

#include "base/c_locale.h"
#include "support/view_fixture.h"
#include "view/open_messages.h"
#include "view/session_state.h"

namespace {

std::string Data(const std::string& name) {
    return std::string(KVX_TEST_DATA_DIR) + "/" + name;
}

TEST(VideoPath, FilmsAreKnownByTheirExtension) {
    for (auto [path, film] : {std::pair{"c:\\fotos\\SALTO.MP4", true},
                              {"salto.mov", true},
                              {"/tmp/a.M4v", true},
                              {"carrera.mkv", true},
                              {"pelicula.avi", true},
                              {"salto007.jpg", false},
                              {"salto007.bmp", false},
                              {"videos.mp4/foto.bmp", false},
                              {"salto.mp4.txt", false},
                              {"mp4", false},
                              {"", false}}) {
        EXPECT_EQ(CVorView::IsVideoPath(path), film) << path;
    }
}

class VideoTest : public ViewTest {};

TEST_F(VideoTest, OpenVideoShowsTheFilmAndStepsItAsAnyFilm) {
    platform.QueuePath("OpenVideo", true, Data("salto.mp4"));
    view->OnCommand(cmd::kOpenVideo);
    EXPECT_EQ(platform.dialogs.back(), "OpenVideo ok");
    EXPECT_EQ(view->m_sourceKind, SourceKind::Film);
    EXPECT_EQ(view->m_videoFrame, 0);
    EXPECT_FALSE(view->m_pixels);
    auto pictures = Paint().OpsOf(CanvasOp::DrawPicture);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].width, 32);
    EXPECT_EQ(pictures[0].height, 24);
    view->OnCommand(cmd::kNextImage);
    Paint();
    ASSERT_NE(view->m_film.LastDrawn(), nullptr);
    EXPECT_EQ(view->m_film.LastDrawn()->frame, 1);
    view->OnCommand(cmd::kCloseGraphic);
    EXPECT_EQ(view->m_sourceKind, SourceKind::None);
    EXPECT_TRUE(Paint().OpsOf(CanvasOp::DrawPicture).empty());
}

TEST_F(VideoTest, OpenPathPicksTheCommandByExtension) {
    // A film: as "Abrir Video", without a dialog.
    view->OpenPath(Data("movil.mp4"));
    EXPECT_EQ(view->m_sourceKind, SourceKind::Film);
    auto pictures = Paint().OpsOf(CanvasOp::DrawPicture);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].width, 24);  // upright
    EXPECT_EQ(pictures[0].height, 32);
    // A still picture: the graphic rules; the film is closed.
    view->OpenPath(Data("salto007.bmp"));
    EXPECT_EQ(view->m_sourceKind, SourceKind::Bmp);
    EXPECT_TRUE(view->m_pixels);
    EXPECT_FALSE(view->m_film.IsOpen());
    // Neither: the graphic rules load nothing (and say so) and keep the picture.
    platform.ExpectMessage(NotAGraphicMessage(Data("notas.txt")));
    view->OpenPath(Data("notas.txt"));
    EXPECT_EQ(view->m_sourceKind, SourceKind::None);
    EXPECT_TRUE(view->m_pixels);
    EXPECT_TRUE(platform.dialogs.empty());
    // A film that is not one says so and leaves what was shown.
    platform.ExpectMessage("Unable to open " + Data("falso.mp4"));
    view->OpenPath(Data("falso.mp4"));
    EXPECT_EQ(view->m_sourceKind, SourceKind::None);
    EXPECT_TRUE(view->m_pixels);
}

TEST_F(VideoTest, CancelledDialogKeepsTheFilmOpen) {
    view->OpenPath(Data("salto.mp4"));
    view->OnCommand(cmd::kNextImage);
    platform.QueuePath("OpenVideo", false);
    view->OnCommand(cmd::kOpenVideo);
    EXPECT_EQ(view->m_sourceKind, SourceKind::Film);
    EXPECT_EQ(view->m_videoFrame, 1);
    EXPECT_EQ(Paint().OpsOf(CanvasOp::DrawPicture).size(), 1u);
}

// A film closed by "Cerrar Grafico" or by an "Abrir Grafico" then cancelled
// no longer names itself in the status bar; a picture kept on screen by an
// open that loaded nothing still does.
TEST_F(VideoTest, AFilmClosedLeavesNoNameInTheStatusBar) {
    struct Way {
        const char* name;
        std::function<void()> close;
    };
    const Way ways[] = {
        {"Cerrar Grafico", [&] { view->OnCommand(cmd::kCloseGraphic); }},
        {"Abrir Grafico cancelled",
         [&] {
             platform.QueuePath("OpenGraphic", false);
             view->OnCommand(cmd::kOpenGraphic);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        view->OpenPath(Data("salto.mp4"));
        view->OnCommand(cmd::kNextImage);
        Paint();
        ASSERT_NE(platform.panes[5].find("salto.mp4 :   1"), std::string::npos);
        way.close();
        Paint();
        EXPECT_EQ(view->m_sourceKind, SourceKind::None);
        EXPECT_EQ(platform.panes[5], "");
    }
    view->OpenPath(Data("salto007.bmp"));
    Paint();
    const std::string shown = platform.panes[5];
    ASSERT_NE(shown.find("salto007.bmp"), std::string::npos);
    platform.ExpectMessage(NotAGraphicMessage(Data("notas.txt")));
    view->OpenPath(Data("notas.txt"));
    Paint();
    EXPECT_EQ(view->m_sourceKind, SourceKind::None);
    EXPECT_EQ(platform.panes[5], shown);
}

TEST_F(VideoTest, VariableRateIsSaidOnceAndEachFrameShowsItsOwnTime) {
    platform.ExpectMessage(
        "El video tiene una frecuencia de fotogramas variable (media de 22.73 fotogramas por "
        "segundo).\nLas velocidades y el ajuste usan los fotogramas por segundo de \"N Frames\".");
    view->OpenPath(Data("salto_vfr.mp4"));
    Paint();
    // Pane 5: the frame and its presentation time; the fourth picture comes
    // late (0.140 s, not 0.120 s); the last is marked.
    const char* const texts[] = {
        "...a/salto_vfr.mp4 :   0  0.000 s",
        "...a/salto_vfr.mp4 :   1  0.040 s",
        "...a/salto_vfr.mp4 :   2  0.080 s",
        "...a/salto_vfr.mp4 :   3  0.140 s",
        "...a/salto_vfr.mp4 :   4  0.180 s",
        "...a/salto_vfr.mp4 :   5  0.220 s (\xC3\xBAltimo)",
        "...a/salto_vfr.mp4 :   5  0.220 s (\xC3\xBAltimo)",
    };
    for (const char* text : texts) {
        EXPECT_EQ(platform.panes[5], text);
        view->OnCommand(cmd::kNextImage);
        Paint();
    }
    EXPECT_EQ(view->m_videoFrame, 5);  // stepping on at the last frame stays there
}

TEST_F(VideoTest, UntrustedStampsAreSaidOnceAndFramesStepAsDecoded) {
    platform.ExpectMessage(
        "Las marcas de tiempo del video no son fiables: los fotogramas se numeran en el orden "
        "en que se decodifican.");
    view->OpenPath(Data("salto_dts.mkv"));
    // Every frame draws its picture, timed by the stream's rate, forward and
    // back; nothing more is said.
    for (int step : {1, 1, 1, 1, 1, -1, -1, -1, -1, -1}) {
        const int frame = view->m_videoFrame;
        ASSERT_EQ(Paint().OpsOf(CanvasOp::DrawPicture).size(), 1u) << frame;
        ASSERT_NE(view->m_film.LastDrawn(), nullptr);
        EXPECT_EQ(view->m_film.LastDrawn()->frame, frame);
        const std::string time =
            FormatCLocale("...a/salto_dts.mkv : %3d  %.3f s", frame, frame * 0.04);
        EXPECT_EQ(platform.panes[5].substr(0, time.size()), time);
        view->OnCommand(step > 0 ? cmd::kNextImage : cmd::kPreviousImage);
    }
    EXPECT_EQ(view->m_videoFrame, 0);
}

}  // namespace

namespace {

// Figures completed on frames of a variable-rate film take the frames' own
// presentation times (0.140 s for frame 3, not 0.120 s), until times are
// typed in the flight-times dialog.
TEST_F(VideoTest, FiguresOfAVariableRateFilmAreTimedByTheFilmsStamps) {
    platform.ExpectMessage(
        "El video tiene una frecuencia de fotogramas variable (media de 22.73 fotogramas por "
        "segundo).\nLas velocidades y el ajuste usan los fotogramas por segundo de \"N Frames\".");
    view->OpenPath(Data("salto_vfr.mp4"));
    Paint();
    view->OnCommand(cmd::kDigitize21);
    Paint();
    const int frames[] = {0, 2, 3, 5};
    for (int frame : frames) {
        view->GoToFrame(frame);
        Paint();
        for (int i = 0; i < 21; ++i)
            ClickAndPaint(300 + 3 * i + frame, 200 + 2 * i);
    }
    Kinematics k = view->ComputeKinematicsNow();
    EXPECT_EQ(k.timeBase, TimeBase::FilmStamps);
    ASSERT_EQ(k.figures.size(), 4u);
    const double seconds[] = {0.0, 0.08, 0.14, 0.22};
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(k.figures[f].frame, frames[f]);
        EXPECT_NEAR(k.figures[f].time, seconds[f], 2e-5);  // stamps in 1/90000 s
    }

    // A film opened later does not change when the figures were taken.
    view->OpenPath(Data("salto.mp4"));
    Paint();
    EXPECT_NEAR(view->ComputeKinematicsNow().figures[2].time, 0.14, 2e-5);

    platform.QueueAnswer<CFlightTimesDlg>([](CFlightTimesDlg& d) {
        for (int f = 0; f < 4; ++f)
            d.m_timeText[f] = std::to_string(f);
    });
    platform.ExpectMessage("No existe soluci\xC3\xB3n Unica");  // capture hid the figures
    view->OnCommand(cmd::kTrayCubic);
    k = view->ComputeKinematicsNow();
    EXPECT_EQ(k.timeBase, TimeBase::FlightTimes);
    EXPECT_EQ(k.figures[2].time, 2.0);
    EXPECT_EQ(k.figures[2].frame, 3);  // the frame stays what it was
}

// A session taken back after a crash times its figures and trajectory points
// as before: by the film's frames they were stored on, or by the times typed
// in "Tray Cubic" once they were confirmed.
TEST_F(VideoTest, ARecoveredSessionKeepsTheTimesOfItsFiguresAndPoints) {
    const char* variableRate =
        "El video tiene una frecuencia de fotogramas variable (media de 22.73 fotogramas por "
        "segundo).\nLas velocidades y el ajuste usan los fotogramas por segundo de \"N Frames\".";
    platform.ExpectMessage(variableRate);
    view->OpenPath(Data("salto_vfr.mp4"));
    Paint();
    for (int frame : {0, 3}) {
        view->GoToFrame(frame);
        view->OnCommand(cmd::kDigitize21);
        Paint();
        for (int i = 0; i < 21; ++i)
            ClickAndPaint(300 + 3 * i + frame, 200 + 2 * i);
    }
    view->OnCommand(cmd::kMarkTrajectory);
    Paint();
    for (int frame : {0, 2, 3, 5}) {
        view->GoToFrame(frame);
        Paint();
        ClickAndPaint(300 + 10 * frame, 100);
    }
    const auto restoredTimes = [&](TimeBase base) {
        const Kinematics before = view->ComputeKinematicsNow();
        ASSERT_EQ(before.timeBase, base);
        TestPlatform other;
        other.ExpectMessage(variableRate);
        CVorView restored(other);
        ASSERT_TRUE(RestoreSessionState(restored, FormatSessionState(*view)));
        const Kinematics after = restored.ComputeKinematicsNow();
        EXPECT_EQ(after.timeBase, before.timeBase);
        ASSERT_EQ(after.figures.size(), 2u);
        for (std::size_t f = 0; f < 2; ++f) {
            EXPECT_EQ(after.figures[f].time, before.figures[f].time) << f;
            EXPECT_EQ(after.figures[f].frame, before.figures[f].frame) << f;
        }
        ASSERT_EQ(after.trajectoryPoints.size(), 4u);
        for (std::size_t s = 0; s < 4; ++s) {
            EXPECT_EQ(after.trajectoryPoints[s].time, before.trajectoryPoints[s].time) << s;
            EXPECT_EQ(after.trajectoryPoints[s].frame, before.trajectoryPoints[s].frame) << s;
        }
        other.CheckScriptUsed();
    };
    restoredTimes(TimeBase::FilmStamps);
    platform.QueueAnswer<CFlightTimesDlg>([](CFlightTimesDlg& d) {
        d.m_timeText[0] = "0";
        d.m_timeText[1] = "0.5";
    });
    platform.ExpectMessage("No existe soluci\xC3\xB3n Unica");  // capture hid the figures
    view->OnCommand(cmd::kTrayCubic);
    restoredTimes(TimeBase::FlightTimes);
}

// A trajectory marked on a film is timed like its figures, by the frames it
// was marked on (a 60-a-second phone film is not 25 a second), and its
// speeds follow those times.
TEST_F(VideoTest, TrajectoryPointsOfAFilmAreTimedByTheFilmsStamps) {
    platform.ExpectMessage(
        "El video tiene una frecuencia de fotogramas variable (media de 22.73 fotogramas por "
        "segundo).\nLas velocidades y el ajuste usan los fotogramas por segundo de \"N Frames\".");
    view->OpenPath(Data("salto_vfr.mp4"));
    Paint();
    view->OnCommand(cmd::kMarkTrajectory);
    Paint();
    const int frames[] = {0, 2, 3, 5};
    for (int frame : frames) {
        view->GoToFrame(frame);
        Paint();
        ClickAndPaint(300 + 10 * frame, 200);
    }
    const Kinematics k = view->ComputeKinematicsNow();
    ASSERT_EQ(k.trajectoryPoints.size(), 4u);
    const double seconds[] = {0.0, 0.08, 0.14, 0.22};
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(k.trajectoryPoints[s].frame, frames[s]);
        EXPECT_NEAR(k.trajectoryPoints[s].time, seconds[s], 2e-5);
    }
    const TrajectoryPointKinematics& before = k.trajectoryPoints[1];
    const TrajectoryPointKinematics& after = k.trajectoryPoints[3];
    EXPECT_NEAR(k.trajectoryPoints[2].speed,
                std::abs(after.position.x - before.position.x) / (after.time - before.time), 1e-9);
    // No figure is stamped: the figures' clock is "N Frames", and the time
    // text says the trajectory is timed otherwise.
    EXPECT_EQ(k.timeBase, TimeBase::FrameRate);
    EXPECT_EQ(k.trajectoriesByFilm, 1);
    EXPECT_EQ(k.trajectoriesByRate, 0);
    EXPECT_NE(CVorView::TrajectoryTimeText(k, 25).find("el instante del fotograma"),
              std::string::npos);
}

// The trajectories' time is told where it is not the figures'.
TEST(TrajectoryTime, IsToldWhereItIsNotTheFiguresTime) {
    const std::string byFilm =
        "Trayectorias marcadas en un v\xC3\xAD"
        "deo: el instante del fotograma en que se marc\xC3\xB3 cada punto.";
    const std::string byRate =
        "Trayectorias: n\xC3\xBAmero de punto / N Frames (30 por segundo), punto 1 en 0 s.";
    const std::string otherByRate =
        "Trayectorias sin instante de v\xC3\xAD"
        "deo: n\xC3\xBAmero de punto / N Frames (30 por segundo), punto 1 en 0 s.";
    struct Case {
        TimeBase figures;
        int byFilm, byRate;
        std::string text;
    };
    const Case cases[] = {
        {TimeBase::FrameRate, 0, 0, ""},
        {TimeBase::FrameRate, 0, 2, ""},
        {TimeBase::FrameRate, 1, 0, byFilm},
        {TimeBase::FrameRate, 1, 1, byFilm},
        {TimeBase::FilmStamps, 2, 0, ""},
        {TimeBase::FilmStamps, 0, 1, byRate},
        {TimeBase::FilmStamps, 1, 1, otherByRate},
        {TimeBase::FlightTimes, 0, 1, byRate},
        {TimeBase::FlightTimes, 1, 1, byFilm + "\n" + otherByRate},
    };
    for (const Case& c : cases) {
        Kinematics k;
        k.timeBase = c.figures;
        k.trajectoriesByFilm = c.byFilm;
        k.trajectoriesByRate = c.byRate;
        EXPECT_EQ(CVorView::TrajectoryTimeText(k, 30), c.text)
            << static_cast<int>(c.figures) << " " << c.byFilm << " " << c.byRate;
    }
}

}  // namespace
