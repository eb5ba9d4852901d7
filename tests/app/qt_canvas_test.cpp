// The Qt canvas on the view's surface: pictures turned upright, clipped, and
// the same pixels on the direct path as through QPainter; markers as
// QPainter draws ellipses; rectangles exclusive of their right and bottom.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <functional>
#include <vector>

#include "app/qt_canvas.h"
#include "support/noise.h"

namespace {

// A 5 x 3 picture, bottom-up blue-green-red rows padded to `stride`; the
// pixel at (x, y from the top) has red 10 * x, green 100 + y, blue 7.
std::vector<std::uint8_t> Picture(int stride) {
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride) * 3, 0xEE);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            std::uint8_t* p = &bits[static_cast<std::size_t>(2 - y) * stride + x * 3];
            p[0] = 7;
            p[1] = static_cast<std::uint8_t>(100 + y);
            p[2] = static_cast<std::uint8_t>(10 * x);
        }
    return bits;
}

QImage Draw(QImage::Format format, const QRegion& clip, int stride) {
    QImage surface(12, 8, format);
    surface.fill(Qt::white);
    const std::vector<std::uint8_t> bits = Picture(stride);
    QPainter p(&surface);
    if (!clip.isEmpty())
        p.setClipRegion(clip);
    ScreenCanvas canvas(p);
    canvas.DrawPicture(3, 2, 5, 3, bits.data(), stride);
    canvas.Flush();
    return surface.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TEST(QtCanvas, PictureRowsAreDrawnUprightTheSameOnEveryPathAndWithinTheClip) {
    for (int stride : {15, 16}) {
        const QImage direct = Draw(QImage::Format_RGB32, QRegion(), stride);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(direct.pixel(3 + x, 2 + y), qRgb(10 * x, 100 + y, 7)) << x << "," << y;
        EXPECT_EQ(direct.pixel(2, 2), qRgb(255, 255, 255));
        EXPECT_EQ(direct.pixel(8, 4), qRgb(255, 255, 255));
        // Through QPainter (any other surface) the same pixels.
        EXPECT_EQ(Draw(QImage::Format_ARGB32, QRegion(), stride), direct);
        // Clipped to two pieces: the picture shows only there.
        const QRegion clip = QRegion(3, 2, 2, 1) + QRegion(6, 4, 2, 1);
        const QImage clipped = Draw(QImage::Format_RGB32, clip, stride);
        EXPECT_EQ(clipped, Draw(QImage::Format_ARGB32, clip, stride));
        int drawn = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x)
                drawn += clipped.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        EXPECT_EQ(drawn, 4);
    }
}

TEST(QtCanvas, WidePictureRowsConvertAsQPainterDrawsThem) {
    // Rows long enough for the converting loop's vector code, of odd widths
    // (a remainder after it), at an odd offset and through a clip.
    for (int w : {203, 64, 97}) {
        const int h = 9, stride = w * 3 + (w % 4);
        const std::vector<std::uint8_t> bits =
            NoiseBytes(static_cast<std::size_t>(stride) * h, 3u + static_cast<std::uint32_t>(w));
        auto draw = [&](QImage::Format format) {
            QImage surface(w + 20, h + 6, format);
            surface.fill(Qt::white);
            {
                QPainter p(&surface);
                p.setClipRegion(QRegion(0, 0, w + 20, h + 6) - QRegion(30, 4, 7, 2));
                ScreenCanvas canvas(p);
                canvas.DrawPicture(7, 3, w, h, bits.data(), stride);
                canvas.Flush();
            }
            return surface.convertToFormat(QImage::Format_RGB32);
        };
        const QImage direct = draw(QImage::Format_RGB32);
        EXPECT_EQ(direct, draw(QImage::Format_ARGB32)) << w;
        const std::uint8_t* last = bits.data() + static_cast<std::size_t>(w - 1) * 3;  // bottom row
        EXPECT_EQ(direct.pixel(7 + w - 1, 3 + h - 1), qRgb(last[2], last[1], last[0])) << w;
    }
}

// Widths around each turn of the converting loop's vector code, the row at
// the very end of its buffer (a read beyond it is caught by the address
// sanitizer), written between untouched neighbours. `convert` puts the
// picture's row 0 in memory (bottom-up: the last one, at `row`) into
// `width` pixels from `dst`.
void ExpectEveryRowWidthConverted(
    const std::function<void(const std::uint8_t* bits, int stride, const std::uint8_t* row,
                             quint32* surface, int left, int width)>& convert) {
    // Up to rows long enough for the vector loops, starting at each place
    // within 32 bytes.
    for (int w = 0; w <= 110; ++w) {
        const int stride = w * 3;
        const std::vector<std::uint8_t> bits =
            NoiseBytes(static_cast<std::size_t>(stride) * 2, 11u + static_cast<std::uint32_t>(w));
        const int left = 3 + w % 8, width = left + w + 3;
        std::vector<quint32> surface(static_cast<std::size_t>(width) * 2, 0x12345678u);
        convert(bits.data(), stride, bits.data() + stride, surface.data(), left, w);
        for (int x = 0; x < width; ++x) {
            const quint32 got = surface[static_cast<std::size_t>(x)];
            if (x < left || x >= left + w) {
                ASSERT_EQ(got, 0x12345678u) << "width " << w << " x " << x;
                continue;
            }
            const std::uint8_t* p = bits.data() + stride + (x - left) * 3;
            ASSERT_EQ(got, qRgb(p[2], p[1], p[0])) << "width " << w << " x " << x;
        }
        for (std::size_t i = static_cast<std::size_t>(width); i < surface.size(); ++i)
            ASSERT_EQ(surface[i], 0x12345678u) << "width " << w;
    }
}

TEST(QtCanvas, EveryRowWidthConvertsEachPixelAndNothingBeyondTheRow) {
    ExpectEveryRowWidthConverted([](const std::uint8_t* bits, int stride, const std::uint8_t*,
                                    quint32* surface, int left, int w) {
        // Surface row 1 is the picture's row 0 in memory: the last one.
        const int width = left + w + 3;
        ScreenCanvas::ConvertRow(reinterpret_cast<uchar*>(surface),
                                 static_cast<qsizetype>(width) * 4, QPoint(left, 0), 2, bits,
                                 stride, 0, left, w);
    });
}

// Each conversion the canvas may pick, whichever this processor picks.
TEST(QtCanvas, EachRowConversionConvertsEveryWidth) {
    const struct {
        const char* name;
        ScreenCanvas::RowConversion convert;
    } conversions[] = {
        {"plain", &ScreenCanvas::BgrToRgb32Plain},
        {"AVX2 shuffle", ScreenCanvas::BgrToRgb32Shuffle()},
        {"AVX2 shuffle past the caches", ScreenCanvas::BgrToRgb32Streamed()},
    };
    int run = 0;
    for (const auto& c : conversions) {
        SCOPED_TRACE(c.name);
        if (!c.convert)
            continue;  // not on this processor
        ++run;
        ExpectEveryRowWidthConverted([&](const std::uint8_t*, int, const std::uint8_t* row,
                                         quint32* surface, int left, int w) {
            c.convert(row, surface + left, static_cast<std::size_t>(w));
        });
    }
    if (run < 3)
        GTEST_SKIP() << "this processor has no AVX2: only the plain conversion was tested";
}

TEST(QtCanvas, MarkersAndShapesMatchQPainterWithExclusiveRightAndBottomEdges) {
    struct Case {
        int penWidth;
        ColorRef pen;
        Rect box;
    };
    for (const Case& c : {Case{1, MakeRgb(0, 0, 0), Rect{10, 10, 14, 14}},
                          Case{2, MakeRgb(0, 255, 0), Rect{20, 8, 24, 12}},
                          Case{2, MakeRgb(255, 0, 0), Rect{5, 20, 11, 26}}}) {
        QImage mine(40, 40, QImage::Format_RGB32);
        mine.fill(Qt::gray);
        {
            QPainter p(&mine);
            ScreenCanvas canvas(p);
            canvas.SetPen(Pen{c.penWidth, c.pen});
            canvas.SetBrush(MakeRgb(0x40, 0x80, 0x80));
            canvas.Ellipse(c.box);
            canvas.Flush();
        }
        QImage qt(40, 40, QImage::Format_RGB32);
        qt.fill(Qt::gray);
        {
            QPainter p(&qt);
            QPen pen(QtCanvas::ToQColor(c.pen), c.penWidth);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            p.setPen(pen);
            p.setBrush(QColor(0x40, 0x80, 0x80));
            p.drawEllipse(QRectF(c.box.left, c.box.top, c.box.Width() - 1, c.box.Height() - 1));
        }
        EXPECT_EQ(mine, qt) << c.penWidth;
    }
    // Filled and outlined rectangles stop short of their right and bottom.
    QImage s(20, 20, QImage::Format_RGB32);
    s.fill(Qt::white);
    {
        QPainter p(&s);
        ScreenCanvas canvas(p);
        canvas.FillRect(Rect{2, 2, 6, 5}, MakeRgb(255, 0, 0));
        canvas.Rectangle(Rect{10, 10, 15, 14});
        canvas.Flush();
    }
    EXPECT_EQ(s.pixel(5, 4), qRgb(255, 0, 0));
    EXPECT_EQ(s.pixel(6, 4), qRgb(255, 255, 255));
    EXPECT_EQ(s.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(s.pixel(14, 13), qRgb(0, 0, 0));
    EXPECT_EQ(s.pixel(15, 13), qRgb(255, 255, 255));
    EXPECT_EQ(s.pixel(14, 14), qRgb(255, 255, 255));
}

TEST(QtCanvas, OnePixelLinesJoinTheirEndsAndStayInsideTheClip) {
    struct Case {
        Point a, b;
    };
    const QRegion clip = QRegion(0, 0, 30, 40) + QRegion(30, 20, 10, 20);
    for (const Case& c : {Case{{2, 3}, {25, 3}}, Case{{4, 30}, {4, 2}}, Case{{1, 1}, {20, 13}},
                          Case{{28, 38}, {35, 25}}, Case{{10, 10}, {38, 5}}}) {
        QImage s(40, 40, QImage::Format_RGB32);
        s.fill(Qt::white);
        {
            QPainter p(&s);
            p.setClipRegion(clip);
            ScreenCanvas canvas(p);
            canvas.SetPen(Pen{1, MakeRgb(255, 0, 0)});
            canvas.MoveTo(c.a);
            canvas.LineTo(c.b);
            canvas.Flush();
        }
        int red = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                if (s.pixel(x, y) != qRgb(255, 0, 0))
                    continue;
                ++red;
                EXPECT_TRUE(clip.contains(QPoint(x, y))) << x << "," << y;
            }
        const QPoint a(c.a.x, c.a.y), b(c.b.x, c.b.y);
        if (clip.contains(a) && clip.contains(b)) {
            EXPECT_EQ(s.pixel(a), qRgb(255, 0, 0));
            EXPECT_EQ(s.pixel(b), qRgb(255, 0, 0));
        }
        // Joined: one pixel per step along the longer axis when the whole
        // line lies in one rectangle of the clip.
        EXPECT_GE(red, 1);
        const QRect left(0, 0, 30, 40);
        if (left.contains(a) && left.contains(b)) {
            EXPECT_EQ(red, std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())) + 1);
        }
    }
}

TEST(QtCanvas, AHeldPictureEndsAsTheConvertedOneWhateverIsDrawnOverIt) {
    // What is drawn after the picture: nothing, or a shape over it, which
    // must land on the picture's pixels and not under them.
    struct Case {
        const char* name;
        void (*after)(ScreenCanvas&, const std::uint8_t* other, int stride);
        bool heldAtEnd;
    };
    const Case cases[] = {
        {"nothing", [](ScreenCanvas&, const std::uint8_t*, int) {}, true},
        {"pen only", [](ScreenCanvas& c, const std::uint8_t*, int) { c.SetPen(Pen{1, 0x0000FF}); },
         true},
        {"marker",
         [](ScreenCanvas& c, const std::uint8_t*, int) { c.Ellipse(Rect{2, 1, 7, 6}); }, false},
        {"line",
         [](ScreenCanvas& c, const std::uint8_t*, int) {
             c.MoveTo(Point{0, 3});
             c.LineTo(Point{11, 4});
         },
         false},
        {"fill",
         [](ScreenCanvas& c, const std::uint8_t*, int) {
             c.FillRect(Rect{4, 3, 6, 4}, 0x00FF00);
         },
         false},
        {"rectangle",
         [](ScreenCanvas& c, const std::uint8_t*, int) { c.Rectangle(Rect{1, 1, 6, 5}); }, false},
        {"text", [](ScreenCanvas& c, const std::uint8_t*, int) { c.TextOut(Point{3, 1}, "W"); },
         false},
        {"another picture",
         [](ScreenCanvas& c, const std::uint8_t* other, int stride) {
             c.DrawPicture(5, 3, 5, 3, other, stride);
         },
         true},
    };
    const int stride = 16;
    const std::vector<std::uint8_t> bits = Picture(stride);
    std::vector<std::uint8_t> other = Picture(stride);
    for (std::uint8_t& b : other)
        b = static_cast<std::uint8_t>(255 - b);
    for (const Case& c : cases) {
        auto draw = [&](HeldPicture* hold) {
            QImage surface(12, 8, QImage::Format_RGB32);
            surface.fill(Qt::white);
            {
                QPainter p(&surface);
                p.setClipRegion(QRegion(0, 0, 12, 8) - QRegion(4, 3, 1, 1));
                ScreenCanvas canvas(p, nullptr, hold);
                canvas.DrawPicture(3, 2, 5, 3, bits.data(), stride);
                c.after(canvas, other.data(), stride);
            }
            return surface;
        };
        const QImage converted = draw(nullptr);
        HeldPicture hold;
        QImage held = draw(&hold);
        EXPECT_EQ(!hold.Empty(), c.heldAtEnd) << c.name;
        if (c.heldAtEnd) {
            EXPECT_NE(held, converted) << c.name << ": the held rows are not in the surface yet";
        }
        hold.Realize(held);
        EXPECT_TRUE(hold.Empty()) << c.name;
        EXPECT_EQ(held, converted) << c.name;
    }
}
