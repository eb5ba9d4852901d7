// The picture in the real window: a figure digitized with the mouse stays on
// the same picture pixels while the window is resized, zoomed and panned
// (read back from the retained surface), and the printed page of a 1080p
// film (a PDF read back with pdftoppm) keeps the figure inside its frame and
// shows the picture when asked.
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QWheelEvent>
#include <cmath>
#include <vector>

#include "app/app_fixture.h"
#include "app/print_service.h"

namespace {

const QRgb kBlack = qRgb(0, 0, 0);

// A picture whose pixel (x, y) tells where it is: red and green are the low
// bytes of x and y, blue their high bits.
QString MakeCodedPicture(const QString& folder, int w, int h) {
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x >> 8) | ((y >> 8) << 4)));
    const QString path = folder + "/salto001.bmp";
    EXPECT_TRUE(image.save(path, "BMP"));
    return path;
}

Point Decode(QRgb c) {
    return Point{qRed(c) | ((qBlue(c) & 0x0F) << 8), qGreen(c) | ((qBlue(c) >> 4) << 8)};
}

int CountColor(const QImage& img, const QRect& r, QRgb color) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += img.valid(x, y) && img.pixel(x, y) == color ? 1 : 0;
    return n;
}

void Wheel(QWidget& w, QPoint at, int notches) {
    QWheelEvent e(QPointF(at), QPointF(w.mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&w, &e);
}

void MiddleDrag(QWidget& w, QPoint from, QPoint to) {
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), QPointF(w.mapToGlobal(at)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::MiddleButton, Qt::MiddleButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::MiddleButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::MiddleButton);
    send(QEvent::MouseButtonRelease, to, Qt::MiddleButton, Qt::NoButton);
}

}  // namespace

TEST_F(AppTest, AFigureStaysOnItsPicturePixelsWhenTheWindowIsResizedZoomedAndPanned) {
    const QString picture = MakeCodedPicture(m_dir.path(), 1920, 1080);
    CMainFrame& frame = Start({"kinovex", picture});
    frame.showNormal();
    frame.resize(1200, 800);
    CViewWidget& w = Widget();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w.Surface().size() == w.size() && w.width() > 1000; }));
    ASSERT_LT(View().m_viewTransform.scale, 1.0);  // fitted

    // 20 landmarks on one column of the fitted picture (the figure stays the
    // active one, shown): every segment is vertical, so the pixels beside a
    // marker show the picture.
    Frame().OnCommand(cmd::kDigitize21);
    const int column = w.width() / 3;
    const int top = static_cast<int>(View().m_viewTransform.y) + 20;
    for (int i = 0; i < 20; ++i)
        QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(column, top + 20 * (20 - i)));
    ASSERT_EQ(View().m_nextLandmark, 20);
    const Figure stored = View().m_figures[0];

    // After each change: every landmark on screen has its marker where the
    // transform puts its pixel, and the surface beside it shows the picture
    // pixels the transform says are there.
    auto check = [&](const char* step) {
        const QImage& s = w.Surface();
        const ViewTransform t = View().m_viewTransform;
        int seen = 0;
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(View().m_figures[0][i], stored[i]) << step;
            const Point c = View().ToClient(stored[i]);
            if (c.x < 8 || c.y < 8 || c.x >= s.width() - 30 || c.y >= s.height() - 30)
                continue;  // off the view, or under a scroll bar
            ++seen;
            EXPECT_GT(CountColor(s, QRect(c.x - 2, c.y - 2, 5, 5), kBlack), 4) << step << " " << i;
            const Point beside{c.x + 7, c.y};
            const Point shown = Decode(s.pixel(beside.x, beside.y));
            const Point under = View().ToPicture(beside);
            // Below 1:1 a screen pixel is a mean of its neighbours: exact but
            // for a few, away from where the coded bytes wrap.
            const int slack = t.scale >= 1.0 ? 0 : 4;
            const auto nearWrap = [](int v) { return (v & 0xFF) < 8 || (v & 0xFF) > 247; };
            if (t.scale < 1.0 && (nearWrap(under.x) || nearWrap(under.y)))
                continue;
            EXPECT_LE(std::abs(shown.x - under.x) + std::abs(shown.y - under.y), slack)
                << step << " " << i;
        }
        EXPECT_GT(seen, 0) << step;
    };
    check("digitized at fit");

    const int wide = w.width();
    frame.resize(950, 620);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w.Surface().size() == w.size() && w.width() < wide; }));
    check("resized, fitted again");

    const QPoint at(column * w.width() / wide, w.height() / 2);
    Wheel(w, at, 7);  // 1.25 to the 7th of the fit: about 2x
    EXPECT_GT(View().m_viewTransform.scale, 1.0);
    EXPECT_TRUE(w.HorizontalBar()->isVisible());
    check("zoomed about the pointer");

    const ViewTransform before = View().m_viewTransform;
    MiddleDrag(w, QPoint(300, 300), QPoint(260, 330));
    EXPECT_EQ(View().m_viewTransform.x, before.x - 40);
    check("panned");

    // The scroll bar moves the picture as the drag did.
    w.HorizontalBar()->setValue(w.HorizontalBar()->value() + 25);
    EXPECT_NEAR(View().m_viewTransform.x, before.x - 65, 1.0);  // the bar holds whole pixels
    check("scrolled");

    const int narrow = w.width();
    frame.resize(1100, 700);  // the chosen zoom stays
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w.Surface().size() == w.size() && w.width() > narrow; }));
    EXPECT_EQ(View().m_viewTransform.scale, before.scale);
    check("resized with a zoom chosen");
}

namespace {

// The page as pixels, from pdftoppm.
QImage Raster(const QString& pdf, const QString& stem, int dpi) {
    QProcess p;
    p.start("pdftoppm", {"-r", QString::number(dpi), "-png", "-singlefile", pdf, stem});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QImage(stem + ".png");
}

bool IsWhite(QRgb c) {
    return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240;
}
bool IsDark(QRgb c) {
    return qGray(c) < 100;
}

}  // namespace

TEST_F(AppTest, ThePrintedPageOfA1080pFilmKeepsTheFigureInTheFrameAndShowsThePicture) {
    CMainFrame& frame = Start({"kinovex", QString(KVX_VIEW_FILM_DIR) + "/wide.mp4"});
    (void)frame;
    CVorView& v = View();
    ASSERT_EQ(v.m_sourceKind, SourceKind::Film);
    // A figure from the picture's bottom-left corner to its top-right one.
    for (int i = 0; i < 21; ++i)
        v.m_figures[0][i] = Point{1 + i * 1918 / 20, 1079 - i * 1078 / 20};
    v.m_figureVisible[0] = 1;

    constexpr int kDpi = 72;
    auto print = [&](const QString& name) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFileName(TempPath(name + ".pdf"));
        EXPECT_TRUE(PrintService::PrintPage(v, printer));
        return std::make_pair(Raster(TempPath(name + ".pdf"), TempPath(name), kDpi),
                              printer.pageLayout().paintRect(QPageLayout::Point));
    };
    const auto [page, area] = print("film");
    ASSERT_FALSE(page.isNull());
    const int w0 = 14;  // 202 mm printable
    const int w = v.PagePictureScale(202);
    ASSERT_EQ(w, 5);
    // Page twips to raster pixels (1 pixel = 1 point = 20 twips at 72 dpi),
    // the frame's contents 2000 twips down.
    auto pixel = [&](double twipsX, double twipsDown) {
        return QPoint(static_cast<int>(std::lround(area.left() + twipsX / 20.0)),
                      static_cast<int>(std::lround(area.top() + (2000 + twipsDown) / 20.0)));
    };
    // Every landmark circle inside the frame (100..800 W0 across, 0..600 W0
    // down): dark pixels at each landmark.
    for (int i = 0; i < 21; ++i) {
        const Point p = v.m_figures[0][i];
        const QPoint at = pixel(p.x * w + 100, p.y * w);
        EXPECT_GE(at.x(), pixel(100, 0).x()) << i;
        EXPECT_LT(at.x(), pixel(800 * w0, 0).x()) << i;
        EXPECT_LT(at.y(), pixel(0, 600 * w0).y()) << i;
        bool dark = false;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                dark = dark || IsDark(page.pixel(at + QPoint(dx, dy)));
        EXPECT_TRUE(dark) << "landmark " << i;
    }
    // The picture: coloured pixels across the frame, none beyond it.
    int coloured = 0, samples = 0;
    for (int x = 200; x < 1920 * w; x += 400)
        for (int y = 200; y < 1080 * w; y += 400) {
            ++samples;
            coloured += IsWhite(page.pixel(pixel(x + 100, y))) ? 0 : 1;
        }
    EXPECT_GT(coloured, samples * 3 / 4);
    for (int y = 200; y < 600 * w0; y += 400)
        EXPECT_TRUE(IsWhite(page.pixel(pixel(800 * w0 + 200, y)))) << y;  // right of the frame
    // Without "Imprimir la imagen": the frame is white but for the figure.
    v.m_printPicture = 0;
    const auto [plain, plainArea] = print("plain");
    (void)plainArea;
    int white = 0;
    for (int x = 200; x < 1920 * w; x += 400)
        for (int y = 200; y < 1080 * w; y += 400)
            white += IsWhite(plain.pixel(pixel(x + 100, y))) ? 1 : 0;
    EXPECT_GT(white, samples * 3 / 4);
}
