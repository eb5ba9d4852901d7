// Points in the picture's own pixels: films larger than the view open fitted
// and whole, a click stores the picture pixel under it at any zoom, and a
// coordinates file means the same picture spots in a view of any size.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/canvases.h"
#include "support/jpeg_writer.h"
#include "support/noise.h"
#include "support/temp_folder.h"
#include "support/view_fixture.h"
#include "tracking/flight_scene.h"

namespace {

std::string ViewFilm(const std::string& name) {
    return std::string(KVX_VIEW_FILM_DIR) + "/" + name;
}

// A picture whose pixel (x, y) tells where it is: blue and green are the low
// bytes of x and y, red holds their high bits (x in 0..31 x 256, y in
// 0..7 x 256).
std::vector<std::uint8_t> CodedPicture(int w, int h) {
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Bottom-up rows, as WriteBmp takes them.
            std::uint8_t* p = bgr.data() + (static_cast<std::size_t>(h - 1 - y) * w + x) * 3;
            p[0] = static_cast<std::uint8_t>(x & 0xFF);
            p[1] = static_cast<std::uint8_t>(y & 0xFF);
            p[2] = static_cast<std::uint8_t>((x >> 8) | ((y >> 8) << 5));
        }
    return bgr;
}

Point Decode(const std::uint8_t* bgr) {
    return Point{bgr[0] | ((bgr[2] & 0x1F) << 8), bgr[1] | ((bgr[2] >> 5) << 8)};
}

class PictureSpaceTest : public ViewTest {
protected:
    void UseClient(int w, int h) { platform.client = Rect{0, 0, w, h}; }
    // Writes a coded BMP of w x h and opens it as "Abrir Grafico" does.
    std::string OpenCodedPicture(int w, int h) {
        const std::string path = folder / ("coded" + std::to_string(w) + ".bmp");
        EXPECT_TRUE(WriteBmp(path, w, h, CodedPicture(w, h)));
        platform.QueuePath("OpenGraphic", true, path);
        view->OnCommand(cmd::kOpenGraphic);
        Paint();
        return path;
    }
    // What the client pixel c shows of the still picture (after a full
    // redraw), or false when no picture covers it.
    bool Shown(Point c, Point& picture) {
        view->FullRedraw();
        PictureCanvas canvas;
        platform.repaint.PaintPending([&](const RepaintArea&) { view->OnDraw(canvas); });
        for (const DrawnPicture& p : canvas.pictures) {
            if (c.x < p.x || c.y < p.y || c.x >= p.x + p.width || c.y >= p.y + p.height)
                continue;
            const int row = p.height - 1 - (c.y - p.y);
            picture =
                Decode(p.bits.data() + static_cast<std::size_t>(row) * p.stride + (c.x - p.x) * 3);
            return true;
        }
        return false;
    }
    TempFolder folder;
};

TEST_F(PictureSpaceTest, PhoneFilmsOpenFittedAndWhole) {
    struct Case {
        const char* film;
        ViewTransform fit;
        Rect drawn;  // the part of the client area the picture covers
    };
    const Case cases[] = {
        {"wide.mp4", {800.0 / 1920, 0, 75}, {0, 75, 800, 525}},
        {"tall.mp4", {600.0 / 1920, 231, 0}, {231, 0, 569, 600}},
    };
    for (const Case& c : cases) {
        UseClient(800, 600);
        view->OpenPath(ViewFilm(c.film));
        ASSERT_EQ(view->m_sourceKind, SourceKind::Film) << c.film;
        EXPECT_EQ(view->m_viewTransform, c.fit) << c.film;
        const auto pictures = Paint().OpsOf(CanvasOp::DrawPicture);
        ASSERT_EQ(pictures.size(), 1u) << c.film;
        const Rect drawn{pictures[0].points[0].x, pictures[0].points[0].y,
                         pictures[0].points[0].x + pictures[0].width,
                         pictures[0].points[0].y + pictures[0].height};
        EXPECT_EQ(drawn, c.drawn) << c.film;
        // The film picture itself stays at its own size.
        ASSERT_NE(view->m_film.LastDrawn(), nullptr);
        EXPECT_EQ(
            view->m_film.LastDrawn()->width * 1080 / 1920 == view->m_film.LastDrawn()->height ||
                view->m_film.LastDrawn()->height * 1080 / 1920 == view->m_film.LastDrawn()->width,
            true)
            << c.film;
        // The default origin is the picture's bottom-left corner.
        EXPECT_EQ(view->m_origin, (Point{0, c.film[0] == 'w' ? 1080 : 1920})) << c.film;
        // A larger window: fitted again (nothing was chosen).
        UseClient(1280, 1024);
        view->OnSize();
        EXPECT_DOUBLE_EQ(view->m_viewTransform.scale,
                         c.film[0] == 'w' ? 1280.0 / 1920 : 1024.0 / 1920)
            << c.film;
    }
}

TEST_F(PictureSpaceTest, AClickStoresThePicturePixelUnderItAtAnyZoom) {
    UseClient(800, 600);
    OpenCodedPicture(1920, 1080);
    view->OnCommand(cmd::kDigitize21);
    Paint();
    struct Step {
        const char* name;
        std::function<void()> zoom;
        Point click;
        Point want;  // (-1, -1): what the picture shows there
    };
    const Step steps[] = {
        {"fit", [] {}, {400, 300}, {961, 541}},
        {"fit, corner", [] {}, {799, 524}, {1918, 1078}},
        {"1:1", [&] { view->OnCommand(AcceleratorCommand("Ctrl+1")); }, {10, 20}, {570, 260}},
        // Six notches about an off-centre point: about 4x (1.25 to the 6th).
        {"wheel",
         [&] {
             view->OnMouseWheel(6, Point{200, 150});
         },
         {200, 150},
         {-1, -1}},
        {"wheel, elsewhere", [] {}, {613, 77}, {-1, -1}},
    };
    int landmark = 0;
    for (const Step& s : steps) {
        Point before{};
        ASSERT_TRUE(Shown(Point{200, 150}, before)) << s.name;
        s.zoom();
        Paint();
        Point shown{};
        ASSERT_TRUE(Shown(s.click, shown)) << s.name;
        if (std::string(s.name) == "wheel") {
            EXPECT_NEAR(view->m_viewTransform.scale, std::pow(1.25, 6), 1e-12);
            // Zoomed about the pointer: the pixel under it stays.
            EXPECT_EQ(shown, before);
        }
        ClickAndPaint(s.click.x, s.click.y);
        const Point stored = view->m_figures[0][landmark++];
        if (s.want.x >= 0) {
            EXPECT_EQ(stored, s.want) << s.name;
        }
        // Above 2x every client pixel shows the very pixel a click takes;
        // at fit the shown colour is a mean of its neighbours.
        if (view->m_viewTransform.scale >= 1.0) {
            EXPECT_EQ(stored, shown) << s.name;
        } else {
            EXPECT_LE(std::abs(stored.x - shown.x) + std::abs(stored.y - shown.y), 4) << s.name;
        }
    }
    // The pointer readout is in picture pixels from the origin, the picture's
    // bottom-left corner.
    view->OnMouseMove(0, Point{613, 77});
    const Point under = view->m_figures[0][4];
    char expected[64];
    std::snprintf(expected, sizeof expected, "  P:%04d,%04d", under.x, 1080 - under.y);
    EXPECT_EQ(platform.panes[1].substr(0, std::strlen(expected)), expected);
}

TEST_F(PictureSpaceTest, ACoordinatesFilePutsLandmarksOnTheSamePicturePixelsInAnyView) {
    // A picture smaller than both views (drawn centred at 1:1, at different
    // offsets) and one larger (fitted, at different scales).
    for (const auto& [w, h] : {std::pair{400, 300}, std::pair{1920, 1080}}) {
        UseClient(800, 600);
        view = std::make_unique<CVorView>(platform);
        const std::string picture = OpenCodedPicture(w, h);
        view->OnCommand(cmd::kDigitize21);
        Paint();
        std::vector<Point> shown;
        for (int i = 0; i < 21; ++i) {
            const Point click{300 + (i % 5) * 37, 150 + i * 13};
            Point under{};
            ASSERT_TRUE(Shown(click, under));
            shown.push_back(under);
            ClickAndPaint(click.x, click.y);
        }
        const Figure saved = view->m_figures[0];
        const std::string file = folder / ("mono" + std::to_string(w));
        platform.QueuePath("SaveFile", true, file + ".txt");
        view->OnCommand(cmd::kSaveCoordinates);
        Paint();

        // Another run in another window size: the same picture, the file
        // loaded.
        UseClient(1280, 1024);
        view = std::make_unique<CVorView>(platform);
        platform.QueuePath("OpenGraphic", true, picture);
        view->OnCommand(cmd::kOpenGraphic);
        Paint();
        platform.QueuePath("OpenFile", true, file + ".###");
        view->OnCommand(cmd::kLoadCoordinates);
        const RecordingCanvas c = Paint();
        for (int i = 0; i < 21; ++i) {
            EXPECT_EQ(view->m_figures[0][i], saved[i]) << w << " landmark " << i;
            // Its marker is drawn over the picture pixel it was clicked on.
            const Point centre = view->ToClient(saved[i]);
            bool marked = false;
            for (const CanvasOp& op : c.OpsOf(CanvasOp::Ellipse))
                marked = marked || op.rect == Box(centre, 2);
            EXPECT_TRUE(marked) << w << " landmark " << i;
            Point under{};
            ASSERT_TRUE(Shown(centre, under));
            EXPECT_LE(std::abs(under.x - shown[static_cast<std::size_t>(i)].x) +
                          std::abs(under.y - shown[static_cast<std::size_t>(i)].y),
                      w > 800 ? 4 : 0)
                << w << " landmark " << i;
        }
    }
}

TEST_F(PictureSpaceTest, WithoutAPictureZoomAndPanDoNothing) {
    Paint();  // the window's first paint
    const ViewTransform identity{};
    for (int id : {cmd::kZoomIn, cmd::kZoomOut, cmd::kFitWindow, cmd::kActualSize})
        view->OnCommand(id);
    view->OnMouseWheel(3, Point{100, 100});
    view->PanView(40, 40);
    EXPECT_EQ(view->m_viewTransform, identity);
    EXPECT_FALSE(platform.repaint.Pending());
    // Clicks store client pixels as they are.
    view->OnCommand(cmd::kDigitize21);
    ClickAndPaint(17, 29);
    EXPECT_EQ(view->m_figures[0][0], (Point{17, 29}));
    EXPECT_EQ(view->m_origin, (Point{0, 768}));
}

TEST_F(PictureSpaceTest, AFittedJpegSequenceShowsEachPictureScaledExactlyAsItWasDecoded) {
    // Pictures larger than the view, stepped through with "Avance": every
    // picture shown is, byte for byte, the picture as decoded scaled to the
    // view's transform, whether it was scaled while it was decoded (all of
    // the same size) or when it was drawn (one of another size, refitted, and
    // one in grey, decoded row by row).
    UseClient(640, 400);
    view = std::make_unique<CVorView>(platform);
    struct Member {
        int w, h, components;
    };
    const Member members[] = {{800, 500, 3}, {800, 500, 3}, {800, 500, 1},
                              {800, 500, 3}, {900, 700, 3}, {900, 700, 3}};
    Noise noise(99);
    int index = 1;
    for (const Member& m : members) {
        char name[32];
        std::snprintf(name, sizeof name, "paso%03d.jpg", index++);
        const std::string path = folder / name;
        std::vector<std::uint8_t> samples(static_cast<std::size_t>(m.w) * m.h * m.components);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::uint8_t>((i / 7 % 251) ^ (noise.Next() >> 4));
        JpegSettings settings;
        settings.components = m.components;
        ASSERT_TRUE(WriteJpeg(path, m.w, m.h, samples, settings));
    }
    platform.QueuePath("OpenGraphic", true, folder / "paso001.jpg");
    view->OnCommand(cmd::kOpenGraphic);
    Paint();
    for (int step = 0; step < 6; ++step) {
        ASSERT_GT(view->m_imageWidth, 0) << "step " << step;
        ASSERT_LT(view->m_viewTransform.scale, 1.0);
        view->FullRedraw();
        PictureCanvas canvas;
        platform.repaint.PaintPending([&](const RepaintArea&) { view->OnDraw(canvas); });
        ASSERT_EQ(canvas.pictures.size(), 1u) << "step " << step;
        const DrawnPicture& drawn = canvas.pictures[0];
        ScaledPart want;
        ScaledPicture::Build(PictureRows{view->m_pixels.get(), view->m_imageWidth,
                                         view->m_imageHeight, view->m_imageWidth * 3, 0},
                             view->m_viewTransform, platform.ClientRect(), want);
        ASSERT_EQ((Rect{drawn.x, drawn.y, drawn.x + drawn.width, drawn.y + drawn.height}), want.at)
            << "step " << step;
        for (int row = 0; row < drawn.height; ++row) {
            ASSERT_EQ(std::memcmp(drawn.bits.data() + static_cast<std::size_t>(row) * drawn.stride,
                                  want.rows.data() + static_cast<std::size_t>(row) * want.stride,
                                  static_cast<std::size_t>(drawn.width) * 3),
                      0)
                << "step " << step << " row " << row;
        }
        if (step < 5) {
            // The user looks at each picture a moment: what is read ahead
            // has been read, and scaled to the fit of this one.
            view->m_stillAhead.WaitUntilIdle();
            view->OnCommand(cmd::kNextImage);
            Paint();
        }
    }
    // All but the first (opened before it was fitted) were scaled before
    // they were shown: as they were decoded, or when they were read ahead;
    // the view scaled only that one and the first of another size (scaled
    // to the fit of the size before).
    EXPECT_EQ(view->m_stillScaling.Count() + view->m_stillAhead.Taken(), 5);
    EXPECT_EQ(view->m_scaledPicture.Builds(), 2);
}

}  // namespace
