// The printed results page: picture scale, the frame's contents in twips and
// the head outlines the page stores.
#include <algorithm>

#include "support/sample_flight.h"
#include "support/view_fixture.h"
#include "view/printing.h"

namespace {

class PrintingTest : public ViewTest {
protected:
    RecordingCanvas Print(int mm) {
        RecordingCanvas page;
        view->OnPrint(page, mm);
        return page;
    }
};

bool HasEllipse(const RecordingCanvas& page, const Rect& box) {
    const auto ellipses = page.OpsOf(CanvasOp::Ellipse);
    return std::any_of(ellipses.begin(), ellipses.end(),
                       [&](const CanvasOp& op) { return op.rect == box; });
}

}  // namespace

TEST(PrintPictureScale, FollowsThePrintableWidth) {
    const struct {
        int mm;
        int w;
    } cases[] = {{203, 14}, {190, 13}, {210, 14}, {297, 20}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mm);
        EXPECT_EQ(PrintPictureScale(c.mm), c.w);
    }
}

TEST(FormatPrintDate, DayMonthNameAndYear) {
    // The month in Spanish, whatever the machine's locale.
    struct Case {
        int day, month, year;
        const char* text;
    } cases[] = {{5, 2, 126, "05, marzo  2026"},
                 {18, 11, 126, "18, diciembre  2026"},
                 {1, 0, 99, "01, enero  1999"},
                 {30, 8, 130, "30, septiembre  2030"}};
    for (const Case& c : cases) {
        std::tm when{};
        when.tm_mday = c.day;
        when.tm_mon = c.month;
        when.tm_year = c.year;
        EXPECT_EQ(FormatPrintDate(when), c.text);
    }
}

TEST_F(PrintingTest, FramePointsCirclesAndCentreOfGravity) {
    for (int i = 0; i < kLandmarkCount; ++i)
        view->m_figures[0][i] = Point{100, 50};
    view->m_figures[0][kGonion] = Point{100, 100};
    view->m_figureCg[0] = Point{10, 20};
    const RecordingCanvas page = Print(203);

    // Window origin moves the frame 2000 twips down before the frame is drawn.
    const auto origins = page.OpsOf(CanvasOp::SetWindowOrigin);
    ASSERT_EQ(origins.size(), 1u);
    EXPECT_EQ(origins[0].points[0], (Point{0, 2000}));
    const auto rects = page.OpsOf(CanvasOp::Rectangle);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].rect, (Rect{100, -10700, 11200, -14000}));
    EXPECT_EQ(rects[1].rect, (Rect{100, 0, 11200, -8400}));

    // Picture point (100, 50) at (1500, -700) with W = 14.
    EXPECT_TRUE(HasEllipse(page, Rect{1470, -730, 1530, -670}));
    // The CG square is red and 60 twips across around (240, -280).
    const auto fills = page.OpsOf(CanvasOp::FillRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rect, (Rect{210, -310, 270, -250}));
    EXPECT_EQ(fills[0].color, MakeRgb(255, 0, 0));

    // The page stores the head outline like the screen does.
    EXPECT_EQ(view->m_headOutline[0][0], (Point{120, 75}));
    EXPECT_EQ(view->m_headOutline[0][5], (Point{99, 94}));
    EXPECT_EQ(view->m_headOutline[0][10], (Point{80, 74}));
    EXPECT_EQ(view->m_headOutline[0][15], (Point{100, 55}));

    // A figure with a landmark not captured has no centre of gravity to print.
    view->m_figures[0][kRightHand] = Point{};
    EXPECT_TRUE(Print(203).OpsOf(CanvasOp::FillRect).empty());
}

TEST_F(PrintingTest, TrajectoryLinesOnlyWhenVisibleCirclesAlways) {
    view->m_figureVisible[0] = 0;
    view->m_trajectories[0][0] = Point{10, 10};
    view->m_trajectories[0][1] = Point{20, 10};
    view->m_trajectoryMax[0] = 2;
    view->m_trajectories[3][0] = Point{30, 40};
    view->m_trajectoryMax[3] = 1;
    view->m_trajectoryVisible[3] = 1;
    const RecordingCanvas page = Print(203);

    const auto lines = page.OpsOf(CanvasOp::Polyline);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points, (std::vector<Point>{{520, -560}}));
    EXPECT_EQ(lines[0].pen.color, MakeRgb(0, 255, 255));  // palette entry 3
    EXPECT_EQ(page.OpsOf(CanvasOp::Ellipse).size(), 3u);
    EXPECT_TRUE(HasEllipse(page, Rect{210, -170, 270, -110}));
    EXPECT_TRUE(HasEllipse(page, Rect{350, -170, 410, -110}));
    EXPECT_TRUE(page.OpsOf(CanvasOp::FillRect).empty());
}

namespace {

// A still picture of w x h held as the view holds a loaded one.
void HoldPicture(CVorView& view, int w, int h) {
    view.m_imageWidth = w;
    view.m_imageHeight = h;
    view.m_pixels = PixelBlock(new std::uint8_t[static_cast<std::size_t>(w) * h * 3]());
    view.m_sourceKind = SourceKind::Bmp;
    view.PictureChanged(true);
}

}  // namespace

TEST_F(PrintingTest, ThePictureScaleFitsThePictureShownIntoTheFrame) {
    struct Case {
        int w, h;  // 0 x 0: no picture
        int mm;
        int scale;
    };
    // W = max(1, min(W0, floor(800 W0 / w), floor(600 W0 / h))), W0 = 14 at
    // 203 mm and 20 at 297 mm.
    const Case cases[] = {
        {0, 0, 203, 14}, {800, 600, 203, 14},  {1920, 1080, 203, 5}, {1080, 1920, 203, 4},
        {4, 3, 203, 14}, {1920, 1080, 297, 8}, {100000, 8, 203, 1},
    };
    for (const Case& c : cases) {
        if (c.w > 0)
            HoldPicture(*view, c.w, c.h);
        EXPECT_EQ(view->PagePictureScale(c.mm), c.scale) << c.w << " x " << c.h;
        const RecordingCanvas page = Print(c.mm);
        // The layout keeps W0: the frame is 800 W0 x 600 W0 whatever the
        // picture, and everything after it is clipped to it.
        const int w0 = PrintPictureScale(c.mm);
        const Rect frame{100, 0, 800 * w0, -600 * w0};
        const auto clips = page.OpsOf(CanvasOp::ClipTo);
        ASSERT_EQ(clips.size(), 1u);
        EXPECT_EQ(clips[0].rect, frame);
        const auto pictures = page.OpsOf(CanvasOp::StretchPicture);
        if (c.w == 0) {
            EXPECT_TRUE(pictures.empty());
            continue;
        }
        // The picture itself under the figures, W page units a pixel.
        ASSERT_EQ(pictures.size(), 1u) << c.w;
        EXPECT_EQ(pictures[0].rect, (Rect{100, 0, 100 + c.w * c.scale, -c.h * c.scale})) << c.w;
        EXPECT_EQ(pictures[0].width, c.w);
        EXPECT_EQ(page.OpsOf(CanvasOp::ClipOff).size(), 1u);
    }
}

TEST_F(PrintingTest, FiguresOfALargePictureStayInsideTheFrameAndThePictureIsOptional) {
    HoldPicture(*view, 1920, 1080);
    // A figure reaching the picture's far corners.
    for (int i = 0; i < 21; ++i)
        view->m_figures[0][i] = Point{1 + i * 1918 / 20, 1079 - i * 1078 / 20};
    view->m_figureVisible[0] = 1;
    const int w = view->PagePictureScale(203);
    const RecordingCanvas page = Print(203);
    for (const CanvasOp& op : page.OpsOf(CanvasOp::Ellipse)) {
        EXPECT_GE(op.rect.left, 100 - 30);
        EXPECT_LE(op.rect.right, 100 + 1920 * w + 30);
        EXPECT_LE(op.rect.right, 800 * 14 + 30);  // inside the frame, but for the circle
        EXPECT_GE(op.rect.bottom, -600 * 14 - 30);
    }
    EXPECT_EQ(w, 5);
    EXPECT_TRUE(HasEllipse(page, BoxAround(Point{1919 * w + 100, -1 * w}, 30)));
    EXPECT_TRUE(HasEllipse(page, BoxAround(Point{1 * w + 100, -1079 * w}, 30)));
    // "Imprimir la imagen" off in the settings: the same page without it.
    platform.QueueAnswer<CSettingsDlg>([](CSettingsDlg& d) {
        EXPECT_EQ(d.m_printPicture, 1);  // on by default
        d.m_printPicture = 0;
    });
    view->OnCommand(cmd::kSettings);
    EXPECT_EQ(view->m_printPicture, 0);
    EXPECT_TRUE(Print(203).OpsOf(CanvasOp::StretchPicture).empty());
}

namespace {

TEST_F(PrintingTest, ImprimirGraficasAddsAPageOfTheCentreOfGravityAndKneePlots) {
    EXPECT_EQ(view->PrintPageCount(), 1);  // off by default
    platform.QueueAnswer<CSettingsDlg>([](CSettingsDlg& d) { d.m_printPlots = 1; });
    view->OnCommand(cmd::kSettings);
    EXPECT_EQ(view->PrintPageCount(), 2);

    // Three of the sample's figures on its scale; the first one in the fit.
    view->m_scaleSetX = 1;
    view->m_refPointsX = {sample_flight::kMarkLeft, sample_flight::kMarkRight};
    for (int f = 0; f < 3; ++f) {
        const auto l = sample_flight::Landmarks(f);
        std::copy(l.begin(), l.end(), view->m_figures[f].begin());
        ComputeFigureCg(*view, f + 1);
    }
    view->m_figureVisible = {};
    view->m_figureVisible[0] = 1;
    RecordingCanvas page;
    view->OnPrintPlots(page, 203);
    std::vector<std::string> texts;
    for (const CanvasOp& op : page.OpsOf(CanvasOp::TextOut))
        texts.push_back(op.text);
    for (const char* wanted :
         {"Gráficas", "Centro de gravedad: posición", "Posición (m)", "Tiempo (s)",
          "Rodillas: ángulo interior", "Ángulo (°)", "Rodilla der.", "Rodilla izq."}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), wanted), texts.end()) << wanted;
    }
    // A point for each figure in each of the four series, filled only for
    // the figure in the fit; the page is in twips inside the printable width.
    const auto points = page.OpsOf(CanvasOp::Ellipse);
    ASSERT_EQ(points.size(), 12u);
    int filled = 0;
    for (const CanvasOp& op : points) {
        filled += op.color != MakeRgb(255, 255, 255);
        EXPECT_GT(op.rect.left, 1400);
        EXPECT_LT(op.rect.right, 800 * 14);
    }
    EXPECT_EQ(filled, 4);
    // The heights of the centre of gravity (second series) keep their order.
    const Kinematics k = view->ComputeKinematicsNow();
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
            if (k.figures[a].cg.y < k.figures[b].cg.y) {
                EXPECT_LT(points[3 + a].rect.top, points[3 + b].rect.top);
            }
        }
    }

    // With no scale marked the positions are pixels, and the axis says so.
    view->m_scaleSetX = 0;
    RecordingCanvas unscaled;
    view->OnPrintPlots(unscaled, 203);
    std::vector<std::string> unscaledTexts;
    for (const CanvasOp& op : unscaled.OpsOf(CanvasOp::TextOut))
        unscaledTexts.push_back(op.text);
    auto has = [&](const char* text) {
        return std::find(unscaledTexts.begin(), unscaledTexts.end(), text) != unscaledTexts.end();
    };
    EXPECT_TRUE(has("Posición (px)"));
    EXPECT_FALSE(has("Posición (m)"));
}

}  // namespace
