// The paint: what it draws, in which pen, and the cycles it completes.
#include <cmath>

#include "support/view_fixture.h"

namespace {

const Pen kBlack1{1, MakeRgb(0, 0, 0)};
const Pen kGreen2{2, MakeRgb(0, 255, 0)};
const Pen kRed2{2, MakeRgb(255, 0, 0)};

// The box must match exactly. Without a pen any pen matches, so a false result then means that no
// ellipse at all was drawn there, whatever its colour.
bool HasEllipse(const RecordingCanvas& c, const Rect& box, const Pen* pen = nullptr) {
    for (const CanvasOp& op : c.OpsOf(CanvasOp::Ellipse)) {
        if (op.rect == box && (pen == nullptr || op.pen == *pen))
            return true;
    }
    return false;
}

using PaintTest = ViewTest;

// A figure with all 21 landmarks captured, around (x, 200).
void FillFigure(CVorView& v, int figure, int x) {
    for (int i = 0; i < kLandmarkCount; ++i)
        v.m_figures[figure][i] = Point{x + i, 200 + 3 * i};
}

TEST_F(PaintTest, FreshViewShowsBackgroundAndNoMarkerAtTheCorner) {
    const RecordingCanvas c = Paint();
    const auto fills = c.OpsOf(CanvasOp::FillRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rect, (Rect{0, 0, 1024, 768}));
    EXPECT_EQ(fills[0].color, MakeRgb(0x40, 0x80, 0x80));
    // Every circle is filled with the background brush.
    const auto ellipses = c.OpsOf(CanvasOp::Ellipse);
    // The next point of trajectory 0 is its empty slot (2000, 2000), and the
    // next landmark of the visible figure 0 is not captured yet: no marker.
    EXPECT_TRUE(ellipses.empty());
    EXPECT_TRUE(c.OpsOf(CanvasOp::LineTo).empty());
    EXPECT_TRUE(c.OpsOf(CanvasOp::DrawPicture).empty());
    EXPECT_EQ(platform.panes[3], " Mujer");
    EXPECT_EQ(platform.panes[0], std::string(19, ' '));
    EXPECT_TRUE(platform.results.exists);
    EXPECT_FALSE(platform.results.visible);
    Paint();
    EXPECT_EQ(platform.results.created, 1);
}

// The expected points lie on a circle of radius 20 about (100, 75), midway between the two
// landmarks. Twenty steps of 0.3142 slightly overshoot a full turn, and truncation makes that
// visible. Vertex 5 is at angle 1.571: x = 100 - 0.004 gives 99 and y = 75 + 19.9999 gives 94.
// Vertex 10 is at 3.142: y = 75 - 0.008 gives 74. Rounding, or an exact pi / 10, would move these
// points.
TEST_F(PaintTest, HeadOutlineVerticesTruncateTheStepOf03142) {
    view->m_figures[0][kGonion] = Point{100, 100};
    view->m_figures[0][kVertex] = Point{100, 50};
    const RecordingCanvas c = Paint();
    // The landmarks were written straight into the view, so it is the paint that computes this
    // outline. It has to be read after Paint().
    const auto& outline = view->m_headOutline[0];
    EXPECT_EQ(outline[0], (Point{120, 75}));
    EXPECT_EQ(outline[5], (Point{99, 94}));
    EXPECT_EQ(outline[10], (Point{80, 74}));
    EXPECT_EQ(outline[15], (Point{100, 55}));
    // Drawn as MoveTo vertex 0, LineTo 1..19, LineTo 0, in the figure's pen.
    const auto moves = c.OpsOf(CanvasOp::MoveTo);
    const auto lines = c.OpsOf(CanvasOp::LineTo);
    ASSERT_EQ(moves.size(), 1u);  // no stick segment ends in a captured landmark
    EXPECT_EQ(moves[0].points[0], (Point{120, 75}));
    // Nineteen lines to vertices 1 to 19 and one back to vertex 0. Line j - 1 ends at vertex j.
    ASSERT_EQ(lines.size(), 20u);
    for (int j = 1; j < 20; ++j)
        EXPECT_EQ(lines[j - 1].points[0], outline[j]);
    EXPECT_EQ(lines[19].points[0], (Point{120, 75}));
    EXPECT_EQ(lines[0].pen, kBlack1);
}

TEST_F(PaintTest, FirstVisibleFigureHasBlackMarkersLaterOnesGreen) {
    view->m_figureVisible[1] = 1;
    view->m_figureVisible[3] = 1;
    view->m_figures[1][0] = Point{50, 50};
    view->m_figures[1][1] = Point{60, 55};
    view->m_figures[3][0] = Point{150, 50};
    view->m_figures[3][1] = Point{160, 55};
    const RecordingCanvas c = Paint();
    // Figure 0 comes first (visible, empty): it leaves the green pen selected,
    // so every figure after it puts back green.
    EXPECT_TRUE(HasEllipse(c, Box({50, 50}, 2), &kGreen2));
    EXPECT_TRUE(HasEllipse(c, Box({150, 50}, 2), &kGreen2));

    view->m_figureVisible[0] = 0;
    const RecordingCanvas d = PaintWhole();
    EXPECT_TRUE(HasEllipse(d, Box({50, 50}, 2), &kBlack1));
    EXPECT_TRUE(HasEllipse(d, Box({60, 55}, 2), &kBlack1));
    EXPECT_TRUE(HasEllipse(d, Box({150, 50}, 2), &kGreen2));
    EXPECT_TRUE(HasEllipse(d, Box({160, 55}, 2), &kGreen2));
    // Segment (0, 1) of figure 3 in its palette colour, cyan.
    bool cyan = false;
    for (const CanvasOp& op : d.OpsOf(CanvasOp::LineTo)) {
        if (op.points[0] == Point{160, 55})
            cyan = op.pen == Pen{1, MakeRgb(0, 255, 255)};
    }
    EXPECT_TRUE(cyan);
    // The next-landmark marker once per visible figure, green, where the
    // landmark the next click replaces is.
    view->m_activeFigure = 1;
    view->m_nextLandmark = 1;
    int next = 0;
    for (const CanvasOp& op : PaintWhole().OpsOf(CanvasOp::Ellipse))
        next += op.rect == Box({60, 55}, 2) && op.pen == kGreen2;
    EXPECT_EQ(next, 2);
}

// Markers stand on the athlete or nowhere: a landmark not captured yet and
// the centre of gravity of a figure not complete have no place in the picture
// (their stored points are the picture's corner or values left from before).
TEST_F(PaintTest, NoMarkerForANextLandmarkNotCapturedOrAnIncompleteFiguresCg) {
    view->OnCommand(cmd::kViewCg);  // the centres of gravity shown
    struct Case {
        const char* what;
        int landmarks;  // captured in figure 0, from landmark 0
        int next;       // m_nextLandmark
        bool green;     // the next-landmark marker drawn
        bool cg;        // the CG marker drawn
    };
    const Case cases[] = {
        {"empty figure", 0, 0, false, false},
        {"figure in progress", 5, 5, false, false},
        {"re-digitizing a captured landmark", 5, 2, true, false},
        {"complete figure", 21, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->m_figures[0] = {};
        for (int i = 0; i < c.landmarks; ++i)
            view->m_figures[0][i] = Point{100 + 10 * i, 300 - 5 * i};
        view->m_nextLandmark = c.next;
        ComputeFigureCg(*view, 1);
        const Point cg = view->m_figureCg[0];
        const RecordingCanvas paint = PaintWhole();
        int green = 0, red = 0;
        for (const CanvasOp& op : paint.OpsOf(CanvasOp::Ellipse)) {
            green += op.pen == kGreen2;
            red += op.pen == kRed2;
        }
        EXPECT_EQ(green, c.green ? 1 : 0);
        EXPECT_EQ(red, c.cg ? 1 : 0);
        if (c.green) {
            EXPECT_TRUE(HasEllipse(paint, Box(view->m_figures[0][c.next], 2), &kGreen2));
        }
        if (c.cg) {
            EXPECT_TRUE(HasEllipse(paint, Box(cg, 3), &kRed2));
        }
        EXPECT_FALSE(HasEllipse(paint, Box({0, 0}, 2)));
        EXPECT_FALSE(HasEllipse(paint, Box({0, 0}, 3)));
    }
}

TEST_F(PaintTest, CompletedAngleLineIsDrawnByOnePaintOnly) {
    view->OnCommand(cmd::kAngle2);
    Paint();
    ClickAndPaint(0, 100);
    // Click and paint are kept apart here because the paint completes the measurement: its canvas
    // holds the line and has to be examined. From (0, 100) to (100, 0) the line rises 100 over
    // 100, hence 45.00.
    Click(100, 0);
    const RecordingCanvas first = Paint();
    const auto polylines = first.OpsOf(CanvasOp::Polyline);
    ASSERT_EQ(polylines.size(), 1u);
    EXPECT_EQ(polylines[0].points, (std::vector<Point>{{0, 100}, {100, 0}}));
    EXPECT_EQ(platform.panes[2], " A=45.00");
    EXPECT_EQ(view->m_angleClickCount, 0);
    // Completion marks the first point as unused through x = -1 alone. Its y keeps the 100 of the
    // old click.
    EXPECT_EQ(view->m_anglePoints[0], (Point{-1, 100}));
    EXPECT_EQ(view->m_idleAngle2, 0);  // the mode stays armed
    const RecordingCanvas second = Paint();
    EXPECT_TRUE(second.OpsOf(CanvasOp::Polyline).empty());
}

TEST_F(PaintTest, ReferenceOfSet1IsDrawnOnceAndEndsItsMode) {
    QueueScaleAnswer(platform, "4");
    view->OnCommand(cmd::kScaleX1);
    Paint();
    ClickAndPaint(10, 10);
    Click(90, 10);
    const RecordingCanvas c = Paint();
    ASSERT_EQ(c.OpsOf(CanvasOp::Polyline).size(), 1u);
    EXPECT_EQ(c.OpsOf(CanvasOp::Polyline)[0].points, (std::vector<Point>{{10, 10}, {90, 10}}));
    EXPECT_EQ(view->m_idleScaleX1, 1);
    EXPECT_EQ(view->m_refClickCount, 2);
    EXPECT_TRUE(Paint().OpsOf(CanvasOp::Polyline).empty());
}

TEST_F(PaintTest, LastClickMarkerOfDistanceAndNoneForSet1References) {
    view->OnCommand(cmd::kDistance);
    Paint();
    Click(30, 40);
    EXPECT_TRUE(HasEllipse(Paint(), Box({30, 40}, 2), &kBlack1));

    QueueScaleAnswer(platform, "1");
    view->OnCommand(cmd::kScaleY1);
    Paint();
    Click(70, 80);
    EXPECT_FALSE(HasEllipse(Paint(), Box({70, 80}, 2)));
}

TEST_F(PaintTest, LogWarningAtExactly299Entries) {
    view->m_logEnabled = 1;
    // The count is set directly to one below the warning, which saves making 298 measurements. The
    // next entry goes into slot 298 and brings the count to 299.
    view->m_logCount = 298;
    view->OnCommand(cmd::kDistance);
    Paint();
    EXPECT_EQ(platform.panes[4], " Log 298 ");
    Click(10, 10);
    Paint();
    // The clicks are 3 and 4 apart, so the distance is 5.00. The message must be announced before
    // the paint, because it is the paint that adds the entry. The warning comes in that same
    // paint, so it looks at the new count, while the pane still shows the old one.
    Click(13, 14);
    platform.ExpectMessage("Debes de grabar el fichero log \n antes de continuar");
    Paint();
    EXPECT_EQ(view->m_logCount, 299);
    EXPECT_EQ(view->m_logEntries[298], "D   5.00 m.");
    EXPECT_EQ(platform.panes[4], " Log 298 ");  // the count before this paint's completions
    platform.ExpectMessage("Debes de grabar el fichero log \n antes de continuar");
    PaintWhole();  // and at every paint while it stays 299
    view->m_logEnabled = 0;
    PaintWhole();  // logging off: no warning
}

TEST_F(PaintTest, CgMarkersInRedWhenShownOrWhileDisArmed) {
    FillFigure(*view, 0, 250);
    FillFigure(*view, 2, 350);
    view->m_figureCg[0] = Point{300, 200};
    view->m_figureCg[2] = Point{400, 200};
    EXPECT_FALSE(HasEllipse(Paint(), Box({300, 200}, 3)));
    view->OnCommand(cmd::kDistance);
    const RecordingCanvas c = Paint();
    EXPECT_TRUE(HasEllipse(c, Box({300, 200}, 3), &kRed2));
    EXPECT_FALSE(HasEllipse(c, Box({400, 200}, 3)));  // figure 2 hidden
}

TEST_F(PaintTest, VisibleTrajectoryIsOnePolylineInItsPaletteColour) {
    view->m_activeTrajectory = 2;
    view->OnCommand(cmd::kMarkTrajectory);
    ClickAndPaint(10, 20);
    ClickAndPaint(30, 40);
    ClickAndPaint(50, 60);
    // Both panes count from 1: trajectory index 2 reads as 3, and after three clicks in slots 0 to
    // 2 the next slot, 3, reads as 4.
    EXPECT_EQ(platform.panes[0], " Trayectoria 3 ");
    EXPECT_EQ(platform.panes[2], "  Fotograma: 4 ");
    view->m_trajectoryVisible[2] = 1;
    const RecordingCanvas c = PaintWhole();
    const auto polylines = c.OpsOf(CanvasOp::Polyline);
    ASSERT_EQ(polylines.size(), 1u);
    // The line stops at the last point marked. The empty slots, which hold (2000, 2000), must not
    // become vertices.
    EXPECT_EQ(polylines[0].points, (std::vector<Point>{{10, 20}, {30, 40}, {50, 60}}));
    EXPECT_EQ(polylines[0].pen, (Pen{1, MakeRgb(0, 0, 255)}));
    // Markers of the active trajectory; its next slot is empty, unmarked.
    EXPECT_TRUE(HasEllipse(c, Box({30, 40}, 2), &kBlack1));
    EXPECT_FALSE(HasEllipse(c, Box({2000, 2000}, 2), nullptr));
    // A next slot that holds a point (after "IniDat" slots 100.. keep theirs)
    // is marked.
    view->m_trajectories[2][3] = Point{70, 80};
    EXPECT_TRUE(HasEllipse(PaintWhole(), Box({70, 80}, 2), &kBlack1));
}

// The small picture is centred at (1024 - 10) / 2 = 507 and (768 - 6) / 2 = 381, and its rows of
// 30 bytes are padded to 32. The large one is scaled by 1024 / 2000 = 0.512 to 1024 x 512, which
// leaves (768 - 512) / 2 = 128 above it. Its stride of 3072 is 1024 * 3, the row of the scaled
// copy and not of the source.
TEST_F(PaintTest, StillPictureOnlyAfterARedrawRequestCentredOrFitted) {
    struct Case {
        int w, h;
        Point at;
        int width;
        int stride;
    };
    // A picture that fits is drawn from its own rows at 1:1, centred; a
    // larger one scaled to the client width (0.512), centred in height.
    for (const Case& k :
         {Case{10, 6, {507, 381}, 10, 32}, Case{2000, 1000, {0, 128}, 1024, 3072}}) {
        view->m_imageWidth = k.w;
        view->m_imageHeight = k.h;
        view->m_pixels = PixelBlock(new std::uint8_t[static_cast<std::size_t>(k.w) * k.h * 3]());
        view->m_sourceKind = SourceKind::Bmp;
        view->PictureChanged(true);
        // A new picture and a whole repaint are not enough: without FullRedraw() the picture is
        // left out.
        EXPECT_TRUE(PaintWhole().OpsOf(CanvasOp::DrawPicture).empty());
        view->FullRedraw();
        const auto pictures = Paint().OpsOf(CanvasOp::DrawPicture);
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures[0].points[0], k.at);
        EXPECT_EQ(pictures[0].width, k.width);
        EXPECT_EQ(pictures[0].stride, k.stride);
        // The paint uses up the request. The second case relies on this, since its first paint
        // must again draw no picture.
        EXPECT_EQ(view->m_redrawImage, 0);
    }
}

// The name as the user has it: a phone's "IMG_0001.MOV" is not shown as
// "img_0001.mov" (the lower-cased path only decides the type).
TEST_F(PaintTest, SourceNameInPane5) {
    view->m_imagePath = "c:\\fotos\\salto_largo.avi";
    view->m_imageOpenPath = "c:\\Fotos\\Salto_Largo.AVI";
    view->m_sourceKind = SourceKind::Film;
    view->m_videoFrame = 7;
    Paint();
    EXPECT_EQ(platform.panes[5], "...Salto_Largo.AVI :   7");
    view->m_imagePath = "ab.bmp";
    view->m_imageOpenPath = "aB.BMP";
    view->m_sourceKind = SourceKind::Bmp;
    PaintWhole();
    EXPECT_EQ(platform.panes[5], "...aB.BMP");
}

TEST_F(PaintTest, LandmarkLabelIsShownInUtf8) {
    view->OnCommand(cmd::kDigitize21);
    view->m_nextLandmark = kRightWrist;
    Paint();
    // The literal is split because a hex escape takes in every hex digit that follows: the "eca"
    // after \xB1 would be read as part of it. The bytes C3 B1 are the UTF-8 form of one letter.
    EXPECT_EQ(platform.panes[2],
              "  Mu\xC3\xB1"
              "eca der.  ");
    EXPECT_EQ(platform.panes[0], " Cuerpo: 1 ");
}

}  // namespace
