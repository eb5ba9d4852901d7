// "Seguir" on synthetic jumps made here: still-picture sequences (BMP, JPEG)
// and films (MJPEG, H.264) of 21 markers on a swinging athlete in flight,
// with every true position known. The first figure is clicked where the
// markers truly are; tracking does the rest.
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

#include "replay/state_dump.h"
#include "support/temp_folder.h"
#include "support/view_fixture.h"
#include "view/display_text.h"
#include "tracking/flight_scene.h"
#include "view/palette.h"

namespace {

// The athlete twice the size of the small scene: about 12 pixels a frame
// forward, on the scale of 200 pixels a metre.
constexpr double kScale = 2.0;
constexpr int kWidth = 960;
constexpr int kHeight = 720;
constexpr int kPixelsPerMetre = 200;
// Both a still picture and a film frame smaller than the scripted client area
// (1024 x 768) are drawn centred at 1:1: a click at a client pixel stores the
// picture pixel kLeft, kTop up and left of it.
constexpr int kLeft = (1024 - kWidth) / 2;
constexpr int kTop = (768 - kHeight) / 2;

enum class Source { Bmp, Jpeg, MjpegFilm, H264Film };

const char* Name(Source s) {
    switch (s) {
        case Source::Bmp:
            return "bmp";
        case Source::Jpeg:
            return "jpeg";
        case Source::MjpegFilm:
            return "mjpeg";
        case Source::H264Film:
            return "h264";
    }
    return "";
}

Point InPicture(ScenePoint p) {
    return Point{static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
}

Point OnScreen(ScenePoint p) {
    return Point{InPicture(p).x + kLeft, InPicture(p).y + kTop};
}

class FollowTest : public ViewTest {
protected:
    FollowTest() : scene(kWidth, kHeight, kScale) {}

    // Writes `frames` pictures of the jump (landmark `hidden` covered in frame
    // `hiddenFrame`) and opens the first, as "Abrir Grafico" would.
    void OpenJump(Source source, int frames, int hidden = -1, int hiddenFrame = -1) {
        folder = std::make_unique<TempFolder>();
        const std::string& dir = folder->Path();
        std::string first;
        for (int f = 0; f < frames; ++f) {
            const std::vector<std::uint8_t> bgr =
                scene.RenderBgr(f, f == hiddenFrame ? hidden : -1);
            char name[32];
            if (source == Source::Jpeg) {
                std::snprintf(name, sizeof name, "/salto%03d.jpg", f);
                ASSERT_TRUE(WriteBgrJpeg(dir + name, kWidth, kHeight, bgr));
            } else {
                std::snprintf(name, sizeof name, "/salto%03d.bmp", f);
                ASSERT_TRUE(WriteBmp(dir + name, kWidth, kHeight, bgr));
            }
            if (f == 0)
                first = dir + name;
        }
        if (source == Source::MjpegFilm || source == Source::H264Film) {
            first = dir + "/vuelo.avi";
            ASSERT_TRUE(EncodeFilm(dir + "/salto%03d.bmp", first,
                                   source == Source::MjpegFilm ? "mjpeg" : "h264",
                                   scene.FramesPerSecond()));
        }
        platform.QueuePath("OpenGraphic", true, first);
        view->OnCommand(cmd::kOpenGraphic);
        Paint();
    }
    void Command(int id) {
        view->OnCommand(id);
        Paint();
    }
    // Clicks the landmarks a capture asks for, where they truly are.
    void ClickFigure(int frame, bool reduced) {
        const auto truth = scene.Landmarks(frame);
        for (int i = 0; i < 21; ++i) {
            if (reduced && i >= kLeftToe && i <= kLeftHand)
                continue;
            ClickAndPaint(OnScreen(truth[i]).x, OnScreen(truth[i]).y);
        }
    }
    double RmsError(int figure, int frame, bool rightSideOnly = false) const {
        const auto truth = scene.Landmarks(frame);
        double sum = 0;
        int n = 0;
        for (int i = 0; i < 21; ++i) {
            if (rightSideOnly && i >= kLeftToe && i <= kLeftHand)
                continue;
            const double dx = view->m_figures[figure][i].x - truth[i].x;
            const double dy = view->m_figures[figure][i].y - truth[i].y;
            sum += dx * dx + dy * dy;
            ++n;
        }
        return std::sqrt(sum / n);
    }
    // The centre of gravity the body model gives `figure`, worked out anew.
    Point CgOf(const Figure& figure) const {
        AnalysisState scratch(Rect{0, 0, 1024, 768});
        scratch.m_cgSex = view->m_cgSex;
        scratch.m_figures[0] = figure;
        ComputeFigureCg(scratch, 1);
        return scratch.m_figureCg[0];
    }
    Figure TrueFigure(int frame) const {
        Figure f{};
        const auto truth = scene.Landmarks(frame);
        for (int i = 0; i < 21; ++i)
            f[i] = InPicture(truth[i]);
        return f;
    }
    bool Doubtful(int figure, int landmark) {
        return FollowMemory::Doubtful(view->m_follow.LandmarkNote(figure, landmark),
                                      view->m_figures[figure][landmark]);
    }

    FlightScene scene;
    std::unique_ptr<TempFolder> folder;  // the pictures of the jump
};

class FollowFlightTest : public FollowTest, public ::testing::WithParamInterface<Source> {};

TEST_P(FollowFlightTest, NineFiguresTrackedFollowTheFlight) {
    OpenJump(GetParam(), 10);
    Command(cmd::kDigitize21);
    ClickFigure(0, false);
    ASSERT_EQ(view->m_activeFigure, 1);
    for (int f = 1; f <= 9; ++f) {
        Command(cmd::kNextImage);
        Command(cmd::kFollow);
        ASSERT_EQ(view->m_activeFigure, f + 1) << "frame " << f;
        EXPECT_EQ(view->m_nextLandmark, 0);
        EXPECT_EQ(platform.panes[0], " Cuerpo: " + std::to_string(f + 2) + " ");
    }
    for (int f = 1; f <= 9; ++f) {
        SCOPED_TRACE(f);
        EXPECT_LE(RmsError(f, f), 1.0);
        const Point cg = view->m_figureCg[f];
        const Point want = CgOf(TrueFigure(f));
        EXPECT_LE(std::abs(cg.x - want.x), 1);
        EXPECT_LE(std::abs(cg.y - want.y), 1);
        EXPECT_EQ(cg, CgOf(view->m_figures[f]));
    }

    // The flight fit of the ten figures, height upwards.
    view->m_refPointsX = {Point{0, 0}, Point{kPixelsPerMetre, 0}};
    view->m_refPointsY = {Point{0, kPixelsPerMetre}, Point{0, 0}};
    view->m_refLengthX = 1.0;
    view->m_refLengthY = 1.0;
    view->m_figureVisible.fill(0);
    for (int f = 0; f <= 9; ++f)
        view->m_figureVisible[f] = 1;
    const double fps = scene.FramesPerSecond();
    platform.QueueAnswer<CFlightTimesDlg>([fps](CFlightTimesDlg& d) {
        for (int f = 0; f <= 9; ++f)
            d.m_timeText[f] = std::to_string(f / fps);
    });
    view->OnCommand(cmd::kTrayCubic);
    const double vx = view->m_horizontalCoef[1];
    const double vy = view->m_verticalCoef[1];  // the first figure's time is 0
    const double wantVx = scene.PathVx() / kPixelsPerMetre;
    const double wantVy = scene.PathVy() / kPixelsPerMetre;
    EXPECT_NEAR(vx, wantVx, 0.02 * wantVx);
    EXPECT_NEAR(vy, wantVy, 0.02 * wantVy);
    EXPECT_NEAR(std::hypot(vx, vy), std::hypot(wantVx, wantVy), 0.02 * std::hypot(wantVx, wantVy));
}

INSTANTIATE_TEST_SUITE_P(Sources, FollowFlightTest,
                         ::testing::Values(Source::Bmp, Source::Jpeg, Source::MjpegFilm,
                                           Source::H264Film),
                         [](const auto& info) { return std::string(Name(info.param)); });

// Whether the paint drew the box of a doubtful point around picture pixel p.
bool Boxed(const RecordingCanvas& canvas, Point p) {
    Pen pen{};
    Point at{};
    for (const CanvasOp& op : canvas.ops) {
        if (op.kind == CanvasOp::SetPen)
            pen = op.pen;
        if (op.kind == CanvasOp::MoveTo)
            at = op.points[0];
        if (op.kind == CanvasOp::LineTo && pen.color == MakeRgb(255, 128, 0) &&
            at == Point{p.x + kLeft - 5, p.y + kTop - 5})
            return true;
    }
    return false;
}

// Whether the paint drew the stick line from landmark a to b of `figure`
// (picture pixels) in the colour of figure k.
bool FigureLine(const RecordingCanvas& canvas, int k, const Figure& figure, int a, int b) {
    Pen pen{};
    Point at{};
    const Point from{figure[a].x + kLeft, figure[a].y + kTop};
    const Point to{figure[b].x + kLeft, figure[b].y + kTop};
    for (const CanvasOp& op : canvas.ops) {
        if (op.kind == CanvasOp::SetPen)
            pen = op.pen;
        if (op.kind == CanvasOp::MoveTo)
            at = op.points[0];
        if (op.kind == CanvasOp::LineTo && pen.color == FigurePaletteColor(k) && at == from &&
            op.points[0] == to)
            return true;
    }
    return false;
}

TEST_F(FollowTest, AHiddenMarkerIsDoubtfulMarkedAndCorrected) {
    OpenJump(Source::Bmp, 2, kRightKnee, 1);
    Command(cmd::kDigitize21);
    ClickFigure(0, false);
    Command(cmd::kNextImage);
    Command(cmd::kFollow);
    ASSERT_EQ(view->m_activeFigure, 2);
    EXPECT_TRUE(Doubtful(1, kRightKnee));
    int doubtful = 0;
    for (int i = 0; i < 21; ++i)
        doubtful += Doubtful(1, i) ? 1 : 0;
    EXPECT_EQ(platform.panes[2], FollowReportText(doubtful));
    // The mark is kept in the view only: the coordinates are ordinary points.
    EXPECT_EQ(view->m_figureVisible[1], 0);

    // Back to figure 1: it is drawn, the doubtful knee inside a box of its own
    // colour.
    Command(cmd::kTrajectoryBack);
    ASSERT_EQ(view->m_activeFigure, 1);
    RecordingCanvas canvas = Paint();
    view->FullRedraw();
    canvas = Paint();
    EXPECT_TRUE(Boxed(canvas, view->m_figures[1][kRightKnee]));
    Pen pen{};
    for (const CanvasOp& op : canvas.ops) {
        if (op.kind == CanvasOp::SetPen)
            pen = op.pen;
    }
    EXPECT_NE(pen.color, MakeRgb(255, 128, 0));  // the paint ends with the device's pen

    // The knee clicked where it is, then "Seguir" for the rest.
    for (int i = 0; i < kRightKnee; ++i)
        Command(cmd::kNextLandmark);
    const Point trueKnee = OnScreen(scene.Landmarks(1)[kRightKnee]);
    ClickAndPaint(trueKnee.x, trueKnee.y);
    EXPECT_FALSE(Doubtful(1, kRightKnee));
    EXPECT_EQ(view->m_nextLandmark, kRightKnee + 1);
    const Figure before = view->m_figures[1];
    Command(cmd::kFollow);
    EXPECT_EQ(view->m_activeFigure, 2);
    EXPECT_EQ(view->m_figures[1][kRightKnee], InPicture(scene.Landmarks(1)[kRightKnee]));
    for (int i = 0; i < kRightKnee; ++i)
        EXPECT_EQ(view->m_figures[1][i], before[i]);  // not tracked again
    EXPECT_LE(RmsError(1, 1), 1.0);
    EXPECT_EQ(view->m_figureCg[1], CgOf(view->m_figures[1]));
    for (int i = 0; i < 21; ++i)
        EXPECT_FALSE(Doubtful(1, i)) << i;
    EXPECT_EQ(platform.panes[2], "Sin puntos dudosos");
}

TEST_F(FollowTest, TheProposedFigureStaysDrawnWithItsDoubtsUntilTheUserStepsOrCapturesOn) {
    struct Case {
        const char* what;
        std::function<void()> then;
    };
    const Case cases[] = {
        {"Avance", [this] { Command(cmd::kNextImage); }},
        {"Retroceso", [this] { Command(cmd::kPreviousImage); }},
        {"a capture click",
         [this] {
             const Point p = OnScreen(scene.Landmarks(1)[0]);
             ClickAndPaint(p.x, p.y);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        view = std::make_unique<CVorView>(platform);
        OpenJump(Source::Bmp, 3, kRightKnee, 1);
        Command(cmd::kDigitize21);
        ClickFigure(0, false);
        Command(cmd::kNextImage);
        Command(cmd::kFollow);
        ASSERT_EQ(view->m_activeFigure, 2);
        ASSERT_TRUE(Doubtful(1, kRightKnee));
        // Drawn with its box, the next figure active, its visibility as
        // capture leaves it.
        EXPECT_EQ(view->m_figureVisible[1], 0);
        const RecordingCanvas shown = PaintWhole();
        const Figure& proposed = view->m_figures[1];
        EXPECT_TRUE(FigureLine(shown, 1, proposed, kRightKnee, kRightHip));
        EXPECT_TRUE(Boxed(shown, view->m_figures[1][kRightKnee]));
        k.then();
        const RecordingCanvas after = PaintWhole();
        EXPECT_FALSE(FigureLine(after, 1, proposed, kRightKnee, kRightHip));
        EXPECT_FALSE(Boxed(after, view->m_figures[1][kRightKnee]));
        EXPECT_EQ(view->m_figureVisible[1], 0);
    }
}

TEST_F(FollowTest, APressFromLandmarkIProposesTheSamePointsAndDoubtsAgain) {
    OpenJump(Source::Bmp, 3, kRightKnee, 2);
    Command(cmd::kDigitize21);
    ClickFigure(0, false);
    Command(cmd::kNextImage);
    Command(cmd::kFollow);
    Command(cmd::kNextImage);
    Command(cmd::kFollow);
    ASSERT_EQ(view->m_activeFigure, 3);
    const Figure first = view->m_figures[2];
    std::array<bool, 21> doubts{};
    for (int i = 0; i < 21; ++i)
        doubts[i] = Doubtful(2, i);
    ASSERT_TRUE(doubts[kRightKnee]);
    for (const int from : {0, 1, int{kRightKnee}, kRightKnee + 1, 13, int{kVertex}}) {
        SCOPED_TRACE(from);
        // Up to the figure, Right `from` times, "Seguir" again.
        Command(cmd::kTrajectoryBack);
        ASSERT_EQ(view->m_activeFigure, 2);
        for (int i = 0; i < from; ++i)
            Command(cmd::kNextLandmark);
        ASSERT_EQ(view->m_nextLandmark, from);
        Command(cmd::kFollow);
        EXPECT_EQ(view->m_activeFigure, 3);
        int counted = 0;
        for (int i = 0; i < 21; ++i) {
            EXPECT_EQ(view->m_figures[2][i], first[i]) << i;
            EXPECT_EQ(Doubtful(2, i), doubts[i]) << i;
            counted += i >= from && doubts[i] ? 1 : 0;
        }
        // Pane 2 counts the landmarks this press proposed; those before
        // `from` keep their points and doubts.
        EXPECT_EQ(platform.panes[2], FollowReportText(counted));
    }
}

TEST_F(FollowTest, NextDoubtfulGoesToEachDoubtOfTheProposedFigureInTurn) {
    // Nothing to go to: said in pane 0, nothing else changes.
    Paint();
    view->OnCommand(cmd::kNextDoubtful);
    EXPECT_EQ(platform.panes[0], " Siguiente dudoso: elige Cg 21 o Cg 13");
    Command(cmd::kDigitize21);
    view->OnCommand(cmd::kNextDoubtful);
    EXPECT_EQ(platform.panes[0], " Siguiente dudoso: no hay cuerpo propuesto");
    EXPECT_FALSE(platform.repaint.Pending());

    OpenJump(Source::Bmp, 2, kRightKnee, 1);
    ClickFigure(0, false);
    Command(cmd::kNextImage);
    Command(cmd::kFollow);
    ASSERT_EQ(view->m_activeFigure, 2);
    // Two more doubts beside the covered knee.
    for (const int i : {int{kRightHand}, int{kVertex}})
        view->m_follow.LandmarkNote(1, i).doubtful = true;
    std::vector<int> doubts;
    for (int i = 0; i < 21; ++i) {
        if (Doubtful(1, i))
            doubts.push_back(i);
    }
    ASSERT_GE(doubts.size(), 3u);
    // Tab after Tab: each doubt of figure 1 in turn, then round again; the
    // figure is active and shown.
    for (std::size_t k = 0; k <= doubts.size(); ++k) {
        Command(cmd::kNextDoubtful);
        EXPECT_EQ(view->m_activeFigure, 1);
        EXPECT_EQ(view->m_nextLandmark, doubts[k % doubts.size()]);
        EXPECT_EQ(view->m_figureVisible[1], 1);
    }
    // Each clicked where its marker is: Tab goes on from there, the last
    // click completes the figure, and then none is left.
    const auto truth = scene.Landmarks(1);
    while (view->m_activeFigure == 1) {
        const int i = view->m_nextLandmark;
        ASSERT_TRUE(Doubtful(1, i));
        ClickAndPaint(OnScreen(truth[i]).x, OnScreen(truth[i]).y);
        EXPECT_FALSE(Doubtful(1, i));
        // The dump of figure 1's doubts: character i is 0 now.
        std::vector<std::string> line;
        ASSERT_TRUE(DumpField(*view, "m_followDoubt[1]", line));
        ASSERT_EQ(line.size(), 1u);
        ASSERT_EQ(line[0].size(), 20u + 21u + 1u);
        EXPECT_EQ(line[0].substr(0, 20), "m_followDoubt[1] = \"");
        EXPECT_EQ(line[0][20 + i], '0');
        if (view->m_activeFigure != 1)
            break;
        Command(cmd::kNextDoubtful);
    }
    EXPECT_EQ(view->m_activeFigure, 2);
    view->OnCommand(cmd::kNextDoubtful);
    EXPECT_EQ(platform.panes[0], " Siguiente dudoso: no quedan puntos dudosos");
    EXPECT_FALSE(platform.repaint.Pending());
}

TEST_F(FollowTest, NextDoubtfulSkipsTheCopiesOfTheReducedCapture) {
    OpenJump(Source::Bmp, 2, kRightKnee, 1);
    Command(cmd::kDigitize13);
    ClickFigure(0, true);
    Command(cmd::kNextImage);
    Command(cmd::kFollow);
    ASSERT_TRUE(Doubtful(1, kRightKnee));
    ASSERT_TRUE(Doubtful(1, kLeftToe + kRightKnee));  // its copy
    for (int i = 0; i < 21; ++i) {
        if (i != kRightKnee)
            view->m_follow.LandmarkNote(1, i).doubtful = false;
    }
    for (int k = 0; k < 3; ++k) {
        Command(cmd::kNextDoubtful);
        EXPECT_EQ(view->m_nextLandmark, kRightKnee);
    }
}

TEST_F(FollowTest, NextDoubtfulBringsTheDoubtIntoAZoomedView) {
    OpenJump(Source::Bmp, 2, kRightKnee, 1);
    Command(cmd::kDigitize21);
    ClickFigure(0, false);
    Command(cmd::kNextImage);
    Command(cmd::kFollow);
    ASSERT_TRUE(Doubtful(1, kRightKnee));
    for (int i = 0; i < 21; ++i) {
        if (i != kRightKnee)
            view->m_follow.LandmarkNote(1, i).doubtful = false;
    }
    const Rect client = platform.ClientRect();
    auto inView = [&](Point p) {
        const Point c = view->ToClient(p);
        return c.x >= client.left && c.x < client.right && c.y >= client.top &&
               c.y < client.bottom;
    };
    // Zoomed in on the sky in a corner: the knee is out of sight.
    view->OnMouseWheel(8, Point{client.right - 4, client.top + 4});
    Paint();
    ASSERT_GT(view->m_viewTransform.scale, 4.0);
    ASSERT_FALSE(inView(view->m_figures[1][kRightKnee]));
    const ViewTransform zoomed = view->m_viewTransform;

    // Tab shows it, at the zoom chosen; Tab again, with the doubt in sight,
    // leaves the view where it is.
    Command(cmd::kNextDoubtful);
    ASSERT_EQ(view->m_nextLandmark, kRightKnee);
    EXPECT_TRUE(inView(view->m_figures[1][kRightKnee]));
    EXPECT_EQ(view->m_viewTransform.scale, zoomed.scale);
    const ViewTransform shown = view->m_viewTransform;
    Command(cmd::kNextDoubtful);
    ASSERT_EQ(view->m_nextLandmark, kRightKnee);
    EXPECT_EQ(view->m_viewTransform, shown);

    // A click where its marker is places it there.
    const Point knee = InPicture(scene.Landmarks(1)[kRightKnee]);
    ASSERT_TRUE(inView(knee));
    const Point at = view->ToClient(knee);
    ClickAndPaint(at.x, at.y);
    EXPECT_EQ(view->m_figures[1][kRightKnee], knee);
    EXPECT_FALSE(Doubtful(1, kRightKnee));
}

TEST_F(FollowTest, ADoubtLastsUntilItsLandmarkIsPlacedAgain) {
    OpenJump(Source::Bmp, 2, kRightKnee, 1);
    Command(cmd::kDigitize21);
    ClickFigure(0, false);
    Command(cmd::kNextImage);
    Command(cmd::kFollow);
    ASSERT_TRUE(Doubtful(1, kRightKnee));
    // Back to figure 1 and through to its vertex: neither stepping nor the
    // click that completes the figure again ends the knee's doubt.
    Command(cmd::kTrajectoryBack);
    for (int i = 0; i < kVertex; ++i)
        Command(cmd::kNextLandmark);
    EXPECT_TRUE(Doubtful(1, kRightKnee));
    const Point vertex = OnScreen(scene.Landmarks(1)[kVertex]);
    ClickAndPaint(vertex.x, vertex.y);
    EXPECT_EQ(view->m_activeFigure, 2);
    EXPECT_TRUE(Doubtful(1, kRightKnee));
    EXPECT_FALSE(Doubtful(1, kVertex));
    // The knee placed by hand: its doubt ends.
    Command(cmd::kTrajectoryBack);
    for (int i = 0; i < kRightKnee; ++i)
        Command(cmd::kNextLandmark);
    const Point knee = OnScreen(scene.Landmarks(1)[kRightKnee]);
    ClickAndPaint(knee.x, knee.y);
    EXPECT_FALSE(Doubtful(1, kRightKnee));
}

TEST_F(FollowTest, ReducedCaptureTracksTwelvePointsAndMirrorsThem) {
    OpenJump(Source::Bmp, 3);
    Command(cmd::kDigitize13);
    ClickFigure(0, true);
    ASSERT_EQ(view->m_activeFigure, 1);
    // Stepping on and back: the pictures are kept, nothing is decoded again.
    Command(cmd::kNextImage);
    Command(cmd::kNextImage);
    Command(cmd::kPreviousImage);
    Command(cmd::kFollow);
    ASSERT_EQ(view->m_activeFigure, 2);
    EXPECT_LE(RmsError(1, 1, true), 1.0);
    for (int i = 0; i <= kRightHand; ++i)
        EXPECT_EQ(view->m_figures[1][kLeftToe + i], view->m_figures[1][i]) << i;
    EXPECT_EQ(view->m_figureCg[1], CgOf(view->m_figures[1]));
    EXPECT_EQ(view->m_figureVisible[0], 0);
    EXPECT_EQ(view->m_figureVisible[1], 0);
    EXPECT_EQ(view->m_figureVisible[2], 1);
}

TEST_F(FollowTest, TrajectoryFollowsOneMarkerThroughTwentyFrames) {
    OpenJump(Source::Bmp, 21);
    Command(cmd::kMarkTrajectory);
    const Point start = OnScreen(scene.Landmarks(0)[kVertex]);
    ClickAndPaint(start.x, start.y);
    for (int f = 1; f <= 20; ++f) {
        Command(cmd::kNextImage);
        Command(cmd::kFollow);
        ASSERT_EQ(view->m_trajectoryCount[0], f + 1);
        EXPECT_EQ(platform.panes[0], " Trayectoria 1 ");
    }
    EXPECT_EQ(view->m_trajectoryMax[0], 21);
    for (int f = 0; f <= 20; ++f) {
        const ScenePoint truth = scene.Landmarks(f)[kVertex];
        const Point p = view->m_trajectories[0][f];
        EXPECT_LE(std::hypot(p.x - truth.x, p.y - truth.y), 1.0) << f;
    }
}

TEST_F(FollowTest, AProposedFigureStaysInAZoomedView) {
    OpenJump(Source::Bmp, 11);
    Command(cmd::kDigitize21);
    ClickFigure(0, false);
    // Zoomed in on the athlete's hip: it leaves the view within a few frames.
    view->OnMouseWheel(8, OnScreen(scene.Landmarks(0)[kRightHip]));
    Paint();
    ASSERT_GT(view->m_viewTransform.scale, 5.0);
    const Rect client = platform.ClientRect();
    const double scale = view->m_viewTransform.scale;
    for (int f = 1; f <= 10; ++f) {
        Command(cmd::kNextImage);
        Command(cmd::kFollow);
        ASSERT_EQ(view->m_activeFigure, f + 1);
        const Point c = view->ToClient(view->m_figures[f][kRightHip]);
        EXPECT_TRUE(c.x >= client.left && c.x < client.right && c.y >= client.top &&
                    c.y < client.bottom)
            << "frame " << f << " at " << c.x << ", " << c.y;
        EXPECT_EQ(view->m_viewTransform.scale, scale);
    }
}

TEST_F(FollowTest, AFollowedTrajectoryPointStaysInAZoomedView) {
    OpenJump(Source::Bmp, 11);
    Command(cmd::kMarkTrajectory);
    const Point start = OnScreen(scene.Landmarks(0)[kVertex]);
    ClickAndPaint(start.x, start.y);
    // Zoomed in on the marker: the athlete leaves the view within a few frames.
    view->OnMouseWheel(12, start);
    Paint();
    ASSERT_GT(view->m_viewTransform.scale, 10.0);
    const Rect client = platform.ClientRect();
    const double scale = view->m_viewTransform.scale;
    for (int f = 1; f <= 10; ++f) {
        Command(cmd::kNextImage);
        Command(cmd::kFollow);
        ASSERT_EQ(view->m_trajectoryCount[0], f + 1);
        const Point c = view->ToClient(view->m_trajectories[0][f]);
        EXPECT_TRUE(c.x >= client.left && c.x < client.right && c.y >= client.top &&
                    c.y < client.bottom)
            << "frame " << f << " at " << c.x << ", " << c.y;
        EXPECT_EQ(view->m_viewTransform.scale, scale);
    }
}

TEST_F(FollowTest, NothingToTrackSaysWhyAndChangesNothing) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
        const char* pane0;
    };
    const Case cases[] = {
        {"no mode", [] {}, " Seguir: elige Cg 21, Cg 13 o Marcar"},
        {"no previous figure", [this] { Command(cmd::kDigitize21); },
         " Seguir: no hay cuerpo anterior"},
        {"no picture",
         [this] {
             Command(cmd::kDigitize21);
             ClickFigure(0, false);
         },
         " Seguir: no hay imagen"},
        {"previous figure marked with no picture",
         [this] {
             Command(cmd::kDigitize21);
             ClickFigure(0, false);
             OpenJump(Source::Bmp, 1);
         },
         " Seguir: falta la imagen del cuerpo anterior"},
        {"same picture",
         [this] {
             OpenJump(Source::Bmp, 1);
             Command(cmd::kDigitize21);
             ClickFigure(0, false);
         },
         " Seguir: es la misma imagen"},
        {"empty trajectory",
         [this] {
             OpenJump(Source::Bmp, 1);
             Command(cmd::kMarkTrajectory);
         },
         " Seguir: la trayectoria no tiene puntos"},
        {"origin to mark",
         [this] {
             Command(cmd::kOrigin);
             Command(cmd::kDigitize21);
         },
         " Seguir: marca antes el origen"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        view = std::make_unique<CVorView>(platform);
        Paint();
        k.setUp();
        const std::vector<std::string> before = DumpState(*view);
        view->OnCommand(cmd::kFollow);
        EXPECT_EQ(platform.panes[0], k.pane0);
        EXPECT_FALSE(platform.repaint.Pending());
        EXPECT_EQ(DumpState(*view), before);
    }
}

TEST(FollowPictureCache, KeepsTheRecentPicturesWithinItsBounds) {
    auto grey = [](int side) {
        GreyPicture g;
        g.width = g.height = side;
        g.bytes.assign(static_cast<std::size_t>(side) * side, 7);
        return g;
    };
    FollowPictureCache cache;
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < FollowPictureCache::kMaxPictures; ++i)
        ids.push_back(cache.Store(FollowPictureKey{1, "p", i}, grey(8)));
    cache.Find(FollowPictureKey{1, "p", 0});  // picture 0 is used again: picture 1 is the oldest
    const std::uint32_t extra = cache.Store(FollowPictureKey{1, "p", 99}, grey(8));
    EXPECT_EQ(cache.Count(), FollowPictureCache::kMaxPictures);
    EXPECT_NE(cache.Get(ids[0]), nullptr);
    EXPECT_EQ(cache.Get(ids[1]), nullptr);
    EXPECT_NE(cache.Get(extra), nullptr);
    EXPECT_EQ(cache.Find(FollowPictureKey{1, "p", 1}), 0u);

    // Bytes: 20 MiB pictures, no more than the cache's share of the budget.
    const int side = 20 << 10;  // 20 Ki x 1 Ki = 20 MiB
    for (int i = 0; i < 5; ++i) {
        GreyPicture big;
        big.width = side;
        big.height = 1 << 10;
        big.bytes.assign(static_cast<std::size_t>(side) << 10, 1);
        EXPECT_NE(cache.Store(FollowPictureKey{-1, "film", i}, std::move(big)), 0u);
        EXPECT_LE(cache.Bytes(), FollowPictureCache::kMaxBytes);
    }
    // A picture beyond the whole share is not held, nor an empty one.
    GreyPicture huge;
    huge.width = static_cast<int>(FollowPictureCache::kMaxBytes / 1024) + 1;
    huge.height = 1024;
    huge.bytes.assign(static_cast<std::size_t>(huge.width) * 1024, 0);
    EXPECT_EQ(cache.Store(FollowPictureKey{-1, "film", 9}, std::move(huge)), 0u);
    EXPECT_EQ(cache.Store(FollowPictureKey{-1, "film", 10}, GreyPicture{}), 0u);
}

// An index outside its table is refused and counted; the notes of real
// points at the table's ends stay as they were.
TEST(FollowMemory, IndicesOutsideTheTablesAreRefusedNotFolded) {
    FollowMemory memory;
    memory.LandmarkNote(0, 0) = FollowNote{true, true, Point{1, 1}, 1.0, 1.0};
    memory.LandmarkNote(kMaxFigures - 1, kLandmarkCount - 1) =
        FollowNote{true, false, Point{2, 2}, 2.0, 2.0};
    memory.TrajectoryNote(0, 0) = FollowNote{true, true, Point{3, 3}, 3.0, 3.0};
    memory.LastTrajectorySlot(kMaxTrajectories - 1) = 7;
    EXPECT_EQ(memory.Refused(), 0);
    const std::vector<std::function<void()>> outside = {
        [&] {
            memory.LandmarkNote(-1, 0).stored = Point{9, 9};
        },
        [&] {
            memory.LandmarkNote(kMaxFigures, kLandmarkCount - 1).stored = Point{9, 9};
        },
        [&] {
            memory.LandmarkNote(0, kLandmarkCount).stored = Point{9, 9};
        },
        [&] {
            memory.TrajectoryNote(0, -1).stored = Point{9, 9};
        },
        [&] { memory.TrajectoryPlace(kMaxTrajectories, 0).picture = 9; },
        [&] { memory.FigurePlace(kMaxFigures).picture = 9; },
        [&] { EXPECT_EQ(memory.LastTrajectorySlot(kMaxTrajectories), -1); },
        [&] { EXPECT_FALSE(memory.LandmarkNote(-5, -5).set); },
    };
    for (const auto& access : outside)
        access();
    EXPECT_EQ(memory.Refused(), static_cast<int>(outside.size()));
    EXPECT_EQ(memory.LandmarkNote(0, 0).stored, (Point{1, 1}));
    EXPECT_EQ(memory.LandmarkNote(kMaxFigures - 1, kLandmarkCount - 1).stored, (Point{2, 2}));
    EXPECT_EQ(memory.TrajectoryNote(0, 0).stored, (Point{3, 3}));
    EXPECT_EQ(memory.TrajectoryPlace(kMaxTrajectories - 1, 0).picture, 0u);
    EXPECT_EQ(memory.FigurePlace(kMaxFigures - 1).picture, 0u);
    EXPECT_EQ(memory.LastTrajectorySlot(kMaxTrajectories - 1), 7);
    EXPECT_EQ(memory.Refused(), static_cast<int>(outside.size()));
}

}  // namespace

// Pane 2 counts the points to check as a person would say it.
TEST(FollowReportText, CountsThePointsToCheckInWords) {
    const std::pair<int, const char*> cases[] = {
        {0, "Sin puntos dudosos"}, {1, "Revisar: 1 punto"}, {2, "Revisar: 2 puntos"},
        {21, "Revisar: 21 puntos"}};
    for (const auto& [n, text] : cases)
        EXPECT_EQ(FollowReportText(n), text) << n;
}
