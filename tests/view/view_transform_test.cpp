// The view transform on its own: fit, 1:1, zoom about a point, pan limits,
// and the picture pixel a client pixel takes; and the scaled picture drawn
// through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "headless/recording_canvas.h"
#include "support/noise.h"
#include "view/scaled_picture.h"
#include "view/view_transform.h"

namespace {

const Rect k800x600{0, 0, 800, 600};

TEST(ViewTransform, PicturesOpenFittedAndWhole) {
    struct Case {
        const char* name;
        int w, h;
        PictureKind kind;
        ViewTransform want;
    };
    // Landscape and portrait phone films are scaled down to show whole and
    // centred; a picture that fits stays at 1:1 on its source's own
    // whole-pixel offset (still pictures and films round differently).
    const Case cases[] = {
        {"landscape 1080p", 1920, 1080, PictureKind::Film, {800.0 / 1920, 0, 75}},
        {"portrait 1080p", 1080, 1920, PictureKind::Film, {600.0 / 1920, 231, 0}},
        {"exactly the client", 800, 600, PictureKind::Still, {1, 0, 0}},
        {"small still, odd size", 321, 101, PictureKind::Still, {1, 239, 249}},
        {"small film, odd size", 321, 101, PictureKind::Film, {1, 240, 250}},
        {"one row too wide", 801, 10, PictureKind::Still, {800.0 / 801, 0, 295}},
    };
    for (const Case& c : cases) {
        const ViewTransform t = FitTransform(c.w, c.h, k800x600, c.kind);
        EXPECT_DOUBLE_EQ(t.scale, c.want.scale) << c.name;
        EXPECT_EQ(t.x, c.want.x) << c.name;
        EXPECT_EQ(t.y, c.want.y) << c.name;
        // Whole: both corners of the picture lie inside the client area.
        const Point first = t.ToClient(Point{0, 0});
        const Point last = t.ToClient(Point{c.w - 1, c.h - 1});
        EXPECT_GE(first.x, 0) << c.name;
        EXPECT_GE(first.y, 0) << c.name;
        EXPECT_LT(last.x, 800) << c.name;
        EXPECT_LT(last.y, 600) << c.name;
    }
    // No picture: the identity.
    EXPECT_TRUE(FitTransform(0, 0, k800x600, PictureKind::Still).IsIdentity());
}

TEST(ViewTransform, ClientPixelTakesThePicturePixelUnderItsCentre) {
    struct Case {
        const char* name;
        ViewTransform t;
        Point client;
        Point picture;
    };
    const Case cases[] = {
        {"identity", {}, {123, -7}, {123, -7}},
        {"1:1 shifted", {1, 432, 320}, {500, 400}, {68, 80}},
        {"1:1 left of the picture", {1, 432, 320}, {431, 319}, {-1, -1}},
        // 1920 x 1080 fitted into 800 x 600.
        {"fit, centre", {800.0 / 1920, 0, 75}, {400, 300}, {961, 541}},
        {"fit, top-left pixel", {800.0 / 1920, 0, 75}, {0, 75}, {1, 1}},
        // At 4x each picture pixel is a 4 x 4 block of client pixels.
        {"4x, block start", {4, -100.5, -20}, {-100, -20}, {0, 0}},
        {"4x, block end", {4, -100.5, -20}, {-98, -17}, {0, 0}},
        {"4x, next block", {4, -100.5, -20}, {-97, -16}, {1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.t.ToPicture(c.client), c.picture) << c.name;
        // Drawn at its pixel's centre: that client pixel maps back to it.
        EXPECT_EQ(c.t.ToPicture(c.t.ToClient(c.picture)), c.picture) << c.name;
    }
}

TEST(ViewTransform, ZoomKeepsThePointAboutAndStaysWithinItsLimits) {
    const int w = 1920, h = 1080;
    const ViewTransform fit = FitTransform(w, h, k800x600, PictureKind::Film);
    struct Case {
        double factor;
        double aboutX, aboutY;
        double wantScale;
        bool staysX, staysY;  // else centred along that axis
    };
    const Case cases[] = {
        // 1000 x 562.5: wider than the view, not as high.
        {1.25, 200.5, 150.5, fit.scale * 1.25, true, false},
        {9.6, 650.5, 500.5, 4.0, true, true},
        {1000.0, 10.5, 80.5, kMaxZoom, true, true},
        // Below the fitted size, down to a limit of an eighth of the fit.
        {0.5, 200.5, 150.5, fit.scale * 0.5, false, false},
        {0.001, 200.5, 150.5, fit.scale / 8, false, false},
    };
    for (const Case& c : cases) {
        const ViewTransform z = ZoomAbout(fit, fit.scale * c.factor, c.aboutX, c.aboutY, w, h,
                                          k800x600, PictureKind::Film);
        EXPECT_DOUBLE_EQ(z.scale, c.wantScale) << c.factor;
        if (c.staysX)
            EXPECT_NEAR((c.aboutX - z.x) / z.scale, (c.aboutX - fit.x) / fit.scale, 1e-9)
                << c.factor;
        else
            EXPECT_DOUBLE_EQ(z.x, std::floor((800 - w * z.scale) / 2)) << c.factor;
        if (c.staysY)
            EXPECT_NEAR((c.aboutY - z.y) / z.scale, (c.aboutY - fit.y) / fit.scale, 1e-9)
                << c.factor;
        else
            EXPECT_DOUBLE_EQ(z.y, std::floor((600 - h * z.scale) / 2)) << c.factor;
    }
}

TEST(ViewTransform, PanStopsAtThePictureEdges) {
    const int w = 1920, h = 1080;
    const ViewTransform at1 = ActualSizeTransform(w, h, k800x600, PictureKind::Film);
    // Centred as the film module centred frames: 400 - 960, 300 - 540.
    EXPECT_EQ(at1, (ViewTransform{1, -560, -240}));
    struct Case {
        double dx, dy;
        ViewTransform want;
    };
    const Case cases[] = {
        {10, -5, {1, -550, -245}},
        {10000, 10000, {1, 0, 0}},           // the top-left corner at the view's
        {-10000, -10000, {1, -1120, -480}},  // and the bottom-right at its
    };
    for (const Case& c : cases)
        EXPECT_EQ(PanBy(at1, c.dx, c.dy, w, h, k800x600, PictureKind::Film), c.want) << c.dx;
    // At fit the picture's height is less than the view's: it stays centred
    // up and down, and there is no room to move sideways.
    const ViewTransform fit = FitTransform(w, h, k800x600, PictureKind::Film);
    EXPECT_EQ(PanBy(fit, 50, 50, w, h, k800x600, PictureKind::Film), fit);
}

// A picture whose pixel (x, y) holds blue x, green y, red 7.
std::vector<std::uint8_t> CodedRows(int w, int h) {
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = rows.data() + (static_cast<std::size_t>(h - 1 - y) * w + x) * 3;
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = 7;
        }
    return rows;
}

// The client pixel (x, y) of the picture part drawn by `op`: blue, green, red.
const std::uint8_t* DrawnPixel(const ScaledPicture::Part& part, int x, int y) {
    const int row = part.at.Height() - 1 - (y - part.at.top);
    return part.rows.data() + static_cast<std::size_t>(row) * part.stride + (x - part.at.left) * 3;
}

TEST(ScaledPicture, EveryDrawnPixelShowsThePicturePixelAClickThereTakes) {
    const int w = 60, h = 40;
    const std::vector<std::uint8_t> rows = CodedRows(w, h);
    const PictureRows picture{rows.data(), w, h, w * 3, 1};
    const Rect client{0, 0, 100, 70};
    for (const ViewTransform& t : {ViewTransform{4, -33.5, -10}, ViewTransform{2.5, 3, 1.25},
                                   ViewTransform{1.5, -7.25, 2}}) {
        ScaledPicture::Part part;
        ScaledPicture::Build(picture, t, client, part);
        ASSERT_GT(part.at.Width(), 0);
        for (int y = part.at.top; y < part.at.bottom; ++y)
            for (int x = part.at.left; x < part.at.right; ++x) {
                const Point under = t.ToPicture(Point{x, y});
                if (under.x < 0 || under.y < 0 || under.x >= w || under.y >= h)
                    continue;  // an edge pixel only partly on the picture
                const std::uint8_t* p = DrawnPixel(part, x, y);
                ASSERT_EQ(p[0], under.x) << t.scale << " at " << x << "," << y;
                ASSERT_EQ(p[1], under.y) << t.scale << " at " << x << "," << y;
            }
        // The part is what of the picture lies in the client area.
        EXPECT_GE(part.at.left, 0);
        EXPECT_LE(part.at.right, client.right);
    }
}

TEST(ScaledPicture, BelowOneEachScreenPixelIsTheMeanOfThePixelsItCovers) {
    // 2 x 2 blocks of one colour each, halved: every screen pixel is exactly
    // one block; a quarter of the size averages 4 x 4 pixels (the last row
    // of screen pixels covers only two picture rows).
    const int w = 12, h = 6;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = rows.data() + (static_cast<std::size_t>(h - 1 - y) * w + x) * 3;
            p[0] = static_cast<std::uint8_t>(((x / 2 + y / 2) % 2) * 200);
            p[1] = static_cast<std::uint8_t>(x * 10);
            p[2] = static_cast<std::uint8_t>(y * 30);
        }
    const PictureRows picture{rows.data(), w, h, w * 3, 1};
    ScaledPicture::Part half;
    ScaledPicture::Build(picture, ViewTransform{0.5, 0, 0}, Rect{0, 0, 50, 50}, half);
    ASSERT_EQ(half.at, (Rect{0, 0, 6, 3}));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) {
            const std::uint8_t* p = DrawnPixel(half, x, y);
            EXPECT_EQ(p[0], ((x + y) % 2) * 200) << x << "," << y;
            EXPECT_EQ(p[1], (x * 20 + 5)) << x << "," << y;  // mean of 20x and 20x + 10
            EXPECT_EQ(p[2], (y * 60 + 15)) << x << "," << y;
        }
    ScaledPicture::Part quarter;
    ScaledPicture::Build(picture, ViewTransform{0.25, 0, 0}, Rect{0, 0, 50, 50}, quarter);
    ASSERT_EQ(quarter.at, (Rect{0, 0, 3, 2}));
    EXPECT_EQ(DrawnPixel(quarter, 1, 0)[1], 55);   // mean of 40, 50, 60, 70
    EXPECT_EQ(DrawnPixel(quarter, 0, 0)[2], 45);   // mean of 0, 30, 60, 90
    EXPECT_EQ(DrawnPixel(quarter, 0, 1)[2], 135);  // mean of 120, 150
}

TEST(ScaledPicture, BelowOneMatchesAPlainMeanOfEveryCoveredPixel) {
    // Scales and offsets in eighths and sixteenths, so the reference's
    // overlap tests are exact; odd sizes, padded rows, partial views, client
    // areas not at the origin, pictures large enough for several bands, and
    // client pixels covering 257 picture rows and more.
    struct Case {
        int w, h;
        ViewTransform t;
        Rect client;
    };
    const Case cases[] = {
        {61, 37, {0.625, 0, 0}, {0, 0, 200, 200}},
        {61, 37, {0.625, 3.5, -2.25}, {0, 0, 200, 200}},
        {97, 53, {0.375, -7.125, 1.0625}, {5, 3, 23, 17}},
        {33, 71, {0.5, 0.5, 0.5}, {0, 0, 40, 40}},
        {50, 9, {0.0625, -0.5, 0.25}, {0, 0, 10, 10}},
        {1, 1, {0.125, 0.75, 0.75}, {0, 0, 4, 4}},
        {1999, 1203, {0.5625, 0.5, 36.25}, {0, 0, 1280, 800}},
        {1920, 1080, {0.1875, -101.5, -40.75}, {7, 11, 300, 190}},
        {2400, 1300, {0.0078125, 0.25, 0.5}, {0, 0, 100, 100}},
        {700, 3000, {0.00390625, 0.001953125, 0.001953125}, {0, 0, 100, 100}},  // 257 rows
        {700, 3000, {0.001953125, 0, 0}, {0, 0, 100, 100}},
    };
    for (const Case& c : cases) {
        const int stride = (c.w * 3 + 7) & ~3;
        const std::vector<std::uint8_t> rows =
            NoiseBytes(static_cast<std::size_t>(stride) * c.h, 12345);
        const PictureRows picture{rows.data(), c.w, c.h, stride, 1};
        ScaledPicture::Part part;
        ScaledPicture::Build(picture, c.t, c.client, part);
        // The picture pixels of one axis that overlap client pixel `p`.
        auto covered = [&](int p, double offset, int n) {
            std::vector<int> hit;
            for (int i = 0; i < n; ++i)
                if (i * c.t.scale + offset < p + 1 && (i + 1) * c.t.scale + offset > p)
                    hit.push_back(i);
            return hit;
        };
        const Rect want{std::max(c.client.left, static_cast<int>(std::floor(c.t.x))),
                        std::max(c.client.top, static_cast<int>(std::floor(c.t.y))),
                        std::min(c.client.right,
                                 static_cast<int>(std::ceil(c.t.x + c.w * c.t.scale))),
                        std::min(c.client.bottom,
                                 static_cast<int>(std::ceil(c.t.y + c.h * c.t.scale)))};
        ASSERT_EQ(part.at, want) << c.w << "x" << c.h << " at " << c.t.scale;
        std::vector<std::vector<int>> columns;
        for (int x = part.at.left; x < part.at.right; ++x)
            columns.push_back(covered(x, c.t.x, c.w));
        int wrong = 0;
        for (int y = part.at.top; y < part.at.bottom; ++y) {
            const std::vector<int> ys = covered(y, c.t.y, c.h);
            for (int x = part.at.left; x < part.at.right; ++x) {
                const std::vector<int>& xs = columns[static_cast<std::size_t>(x - part.at.left)];
                const std::uint64_t n = ys.size() * xs.size();
                ASSERT_GT(n, 0u);
                const std::uint8_t* got = DrawnPixel(part, x, y);
                for (int ch = 0; ch < 3; ++ch) {
                    std::uint64_t sum = 0;
                    for (int sy : ys)
                        for (int sx : xs)
                            sum += rows[static_cast<std::size_t>(c.h - 1 - sy) * stride +
                                        static_cast<std::size_t>(sx) * 3 + ch];
                    if (got[ch] != (sum + n / 2) / n && ++wrong <= 3)
                        ADD_FAILURE() << c.w << "x" << c.h << " at " << c.t.scale << ": pixel "
                                      << x << "," << y << " channel " << ch << " is "
                                      << int{got[ch]} << ", the mean " << (sum + n / 2) / n;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << c.w << "x" << c.h << " at " << c.t.scale;
    }
}

TEST(ScaledPicture, ScaledOncePerChangeAndOwnRowsAtOneToOne) {
    const std::vector<std::uint8_t> rows = CodedRows(40, 30);
    PictureRows picture{rows.data(), 40, 30, 120, 1};
    ScaledPicture scaled;
    RecordingCanvas canvas;
    const Rect client{0, 0, 64, 48};
    // 1:1 on whole pixels: the picture's own rows, nothing scaled.
    scaled.Draw(canvas, picture, ViewTransform{1, 12, 9}, client);
    ASSERT_EQ(canvas.ops.size(), 1u);
    EXPECT_EQ(canvas.ops[0].points[0], (Point{12, 9}));
    EXPECT_EQ(canvas.ops[0].width, 40);
    EXPECT_EQ(scaled.Builds(), 0);
    // Scaled: made once, drawn again as it is until the picture or the
    // transform changes.
    const ViewTransform t{1.5, 2, 1};
    scaled.Draw(canvas, picture, t, client);
    scaled.Draw(canvas, picture, t, client);
    EXPECT_EQ(scaled.Builds(), 1);
    picture.version = 2;
    scaled.Draw(canvas, picture, t, client);
    scaled.Draw(canvas, picture, ViewTransform{1.5, 3, 1}, client);
    EXPECT_EQ(scaled.Builds(), 3);
    EXPECT_EQ(canvas.ops.size(), 5u);
}

}  // namespace
