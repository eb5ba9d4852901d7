// The view widget: real mouse events on the widget, the pixels read back from
// its retained surface.
#include <QBackingStore>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <vector>

#include "app/app_fixture.h"

namespace {

const QRgb kBackground = qRgb(0x40, 0x80, 0x80);  // the view's 0x808040
const QRgb kPicture = qRgb(200, 40, 30);
const QRgb kBlack = qRgb(0, 0, 0);

// A folder whose path says nothing about the type of a picture (a name of
// another ending is read by the words "avi", "jpg" and "bmp" anywhere in it).
class PictureFolder {
public:
    PictureFolder() {
        for (int i = 0; i < 20; ++i) {
            m_dir = std::make_unique<QTemporaryDir>();
            const QString lower = m_dir->path().toLower();
            if (!lower.contains("avi") && !lower.contains("jpg") && !lower.contains("bmp"))
                return;
        }
    }
    QString Path(const QString& name) const { return m_dir->filePath(name); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// A plain 24-bit picture of one colour.
QString MakePicture(const PictureFolder& folder, int w, int h) {
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(QColor(kPicture));
    const QString path = folder.Path("salto001.bmp");
    EXPECT_TRUE(image.save(path, "BMP"));
    return path;
}

int CountColor(const QImage& img, const QRect& r, QRgb color) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += img.pixel(x, y) == color ? 1 : 0;
    return n;
}

}  // namespace

TEST_F(AppTest, SurfaceStartsInTheBackgroundColour) {
    Start();
    const QImage& s = Widget().Surface();
    ASSERT_EQ(s.size(), Widget().size());
    EXPECT_EQ(s.pixel(s.width() / 2, s.height() / 2), kBackground);
    EXPECT_EQ(s.pixel(s.width() - 1, s.height() - 1), kBackground);
    // The empty figure has no marker anywhere, not even in the corner.
    EXPECT_EQ(CountColor(s, QRect(0, 0, 3, 3), kBackground), 9);
    EXPECT_EQ(CountColor(s, s.rect(), kBackground), s.width() * s.height());
}

TEST_F(AppTest, FigureDigitizedWithTheMouseShowsMarkersWhereClickedAndRepaintsOnlyTheirSquares) {
    PictureFolder folder;
    const QString picture = MakePicture(folder, 400, 300);
    Start({"kinovex", picture});
    CViewWidget& w = Widget();
    const QImage& s = w.Surface();
    const QPoint origin((w.width() - 400) / 2, (w.height() - 300) / 2);
    ASSERT_EQ(s.pixel(origin + QPoint(5, 5)), kPicture);
    ASSERT_EQ(s.pixel(origin - QPoint(5, 5)), kBackground);

    Frame().OnCommand(cmd::kDigitize21);  // "Cg 21"
    EXPECT_EQ(Frame().PaneText(0), " Cuerpo: 1 ");

    // 21 landmarks from the toe upwards, inside the picture.
    std::vector<QPoint> clicks;
    for (int i = 0; i < 21; ++i)
        clicks.push_back(origin + QPoint(40 + 15 * i, i == 1 ? 250 : 250 - 10 * i));

    QTest::mouseClick(&w, Qt::LeftButton, {}, clicks[0]);
    const QRect square0(clicks[0] - QPoint(2, 2), QSize(5, 5));
    // The square is the background with a black marker ring; next to it the
    // picture is untouched.
    EXPECT_EQ(s.pixel(clicks[0]), kBackground);
    EXPECT_GT(CountColor(s, square0, kBlack), 4);
    EXPECT_EQ(CountColor(s, square0, kPicture), 0);
    for (QPoint outside : {QPoint(3, 0), QPoint(-3, 0), QPoint(0, 3), QPoint(0, -3)})
        EXPECT_EQ(s.pixel(clicks[0] + outside), kPicture);

    QTest::mouseClick(&w, Qt::LeftButton, {}, clicks[1]);
    // Segment toe-heel is drawn, but only inside the second square: halfway
    // along it the picture still shows.
    const QPoint halfway = (clicks[0] + clicks[1]) / 2;
    EXPECT_EQ(s.pixel(halfway), kPicture);
    EXPECT_EQ(Frame().PaneText(0), " Cuerpo: 1 ");

    for (int i = 2; i < 20; ++i)
        QTest::mouseClick(&w, Qt::LeftButton, {}, clicks[i]);
    // A right click redraws everything: picture, then the whole figure.
    QTest::mouseClick(&w, Qt::RightButton, {}, origin + QPoint(380, 20));
    EXPECT_EQ(s.pixel(halfway), kBlack);
    EXPECT_EQ(s.pixel(origin + QPoint(5, 5)), kPicture);
    for (int i = 0; i < 20; ++i)
        EXPECT_GT(CountColor(s, QRect(clicks[i] - QPoint(2, 2), QSize(5, 5)), kBlack), 4) << i;

    // The last landmark completes the figure: the next one is active.
    QTest::mouseClick(&w, Qt::LeftButton, {}, clicks[20]);
    EXPECT_EQ(View().m_activeFigure, 1);
    // Stored in picture pixels.
    EXPECT_EQ(View().m_figures[0][20],
              (Point{clicks[20].x() - origin.x(), clicks[20].y() - origin.y()}));
    EXPECT_NE(View().m_figureCg[0], (Point{0, 0}));
    EXPECT_EQ(Frame().PaneText(0), " Cuerpo: 2 ");
    EXPECT_EQ(w.cursor().shape(), Qt::CrossCursor);
}

TEST_F(AppTest, PointerMovesWriteTheReadoutPane) {
    Start();
    QTest::mouseMove(&Widget(), QPoint(120, 80));
    // Pixels from the origin, y upwards (the origin starts at the bottom).
    const Point o = View().m_origin;
    const QString expected = QString::asprintf("  P:%04d,%04d   R:", 120 - o.x, o.y - 80);
    EXPECT_TRUE(Frame().PaneText(1).startsWith(expected)) << Frame().PaneText(1).toStdString();
}

TEST_F(AppTest, ResizeRedrawsThePictureOnANewSurface) {
    PictureFolder folder;
    const QString picture = MakePicture(folder, 100, 80);
    CMainFrame& frame = Start({"kinovex", picture});
    frame.showNormal();
    frame.setGeometry(QRect(20, 20, 640, 480));
    CViewWidget& w = Widget();
    // Until the resize is done and the screen shows what the surface holds.
    const auto grab = [&] {
        return QGuiApplication::primaryScreen()->grabWindow(frame.winId()).toImage();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] {
        if (frame.geometry() != QRect(20, 20, 640, 480) || w.Surface().size() != w.size())
            return false;
        const QPoint centre(w.width() / 2, w.height() / 2);
        return grab().pixel(w.mapTo(&frame, centre)) == w.Surface().pixel(centre);
    }));
    const QImage& s = w.Surface();
    ASSERT_EQ(s.size(), w.size());
    const QPoint centre(w.width() / 2, w.height() / 2);
    EXPECT_EQ(s.pixel(centre), kPicture);
    EXPECT_EQ(s.pixel(QPoint(2, w.height() - 3)), kBackground);
    // Copied onto the screen from the surface: the window's backing store,
    // as the offscreen screen grabs it, and a rendering of the widget.
    const QImage shot = grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.pixel(w.mapTo(&frame, centre)), kPicture);
    EXPECT_EQ(shot.pixel(w.mapTo(&frame, QPoint(2, w.height() - 3))), kBackground);
    EXPECT_EQ(w.grab().toImage().pixel(centre), kPicture);
}

TEST_F(AppTest, AResizedViewPaintsTheScreenOnlyAfterTheResize) {
    // Within a resize of the window the backing store may still have its
    // old size: the view paints its new surface then, and the screen after.
    PictureFolder folder;
    const QString picture = MakePicture(folder, 100, 80);
    CMainFrame& frame = Start({"kinovex", picture});
    frame.showNormal();
    frame.setGeometry(QRect(20, 20, 640, 480));
    CViewWidget& w = Widget();
    const QPoint centre(w.width() / 2, w.height() / 2);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return w.Surface().size() == w.size() && w.Surface().pixel(centre) == kPicture &&
               w.ScreenPaints() > 0;
    }));
    const int paints = w.ScreenPaints();
    w.resize(w.width() - 120, w.height() - 40);
    EXPECT_EQ(w.ScreenPaints(), paints);
    // The new surface holds the picture, fitted again, and the screen shows it.
    ASSERT_EQ(w.Surface().size(), w.size());
    const QPoint middle(w.width() / 2, w.height() / 2);
    EXPECT_EQ(w.Surface().pixel(middle), kPicture);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.ScreenPaints() > paints; }));
    EXPECT_EQ(w.grab().toImage().pixel(middle), kPicture);
}

TEST_F(AppTest, APictureReachesTheScreenAsTheSurfaceHoldsIt) {
    // A picture of many colours (each pixel its own), opened at 1:1 and
    // then fitted to the view: the surface holds the picture turned
    // upright and the screen shows the surface, pixel for pixel.
    PictureFolder folder;
    QImage image(160, 120, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, y, (x * 7 + y * 3) % 256));
    const QString path = folder.Path("salto001.bmp");
    ASSERT_TRUE(image.save(path, "BMP"));
    CMainFrame& frame = Start({"kinovex", path});
    frame.showNormal();
    CViewWidget& w = Widget();
    const auto grab = [&] {
        return QGuiApplication::primaryScreen()->grabWindow(frame.winId()).toImage();
    };
    const QPoint origin((w.width() - 160) / 2, (w.height() - 120) / 2);
    const QRect view(QPoint(0, 0), w.size() - QSize(1, 1));
    auto matches = [&](bool atOneToOne) -> ::testing::AssertionResult {
        const QImage& s = w.Surface();
        const QImage shot = grab();
        for (int y = 0; y < (atOneToOne ? 120 : 0); ++y)
            for (int x = 0; x < 160; ++x)
                if (s.pixel(origin + QPoint(x, y)) != image.pixel(x, y))
                    return ::testing::AssertionFailure() << "surface at " << x << "," << y;
        for (int y = 0; y < w.height(); y += 3)
            for (int x = 0; x < w.width(); x += 3)
                if (view.contains(x, y) && shot.pixel(w.mapTo(&frame, QPoint(x, y))) !=
                                               s.pixel(x, y))
                    return ::testing::AssertionFailure() << "screen at " << x << "," << y;
        return ::testing::AssertionSuccess();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(matches(true)); }))
        << matches(true);
    // Fitted to the view: the picture scaled, painted in full, on the screen
    // by the time the command returns.
    frame.OnCommand(cmd::kFitWindow);
    EXPECT_NE(w.Surface().pixel(w.width() / 2, w.height() / 2), kBackground);
    EXPECT_TRUE(matches(false));
}

TEST_F(AppTest, ABigPictureLeftInTheBackingStoreIsWhatTheSurfaceAndEveryPaintShow) {
    // Pictures big enough to be converted into the window's backing store
    // alone: stepping to the next, a marker drawn over one, the scroll bars
    // shown over one and a grab of the widget all show the surface's pixels,
    // and the surface holds the picture as drawn.
    PictureFolder folder;
    std::vector<QImage> pictures;
    for (int n = 1; n <= 3; ++n) {
        QImage image(640, 480, QImage::Format_RGB888);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y,
                               qRgb(x % 251, (y + 40 * n) % 241,
                                    (x / 251 * 60 + y / 241 * 20 + n * 90) % 256));
        ASSERT_TRUE(
            image.save(folder.Path(QString("salto%1.bmp").arg(n, 3, 10, QChar('0'))), "BMP"));
        pictures.push_back(image);
    }
    CMainFrame& frame = Start({"kinovex", folder.Path("salto001.bmp")});
    frame.showNormal();
    frame.setGeometry(QRect(20, 20, 900, 760));
    CViewWidget& w = Widget();
    const auto grab = [&] {
        return QGuiApplication::primaryScreen()->grabWindow(frame.winId()).toImage();
    };
    // The picture at 1:1 in the middle of the view but for `skip`; the
    // screen as the surface but for the scroll bars.
    auto matches = [&](const QImage* picture, const QRect& skip) -> ::testing::AssertionResult {
        if (frame.geometry() != QRect(20, 20, 900, 760) || w.Surface().size() != w.size())
            return ::testing::AssertionFailure() << "not resized yet";
        const QImage& s = w.Surface();
        const QPoint origin((w.width() - 640) / 2, (w.height() - 480) / 2);
        for (int y = 0; picture != nullptr && y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (!skip.contains(origin + QPoint(x, y)) &&
                    s.pixel(origin + QPoint(x, y)) != picture->pixel(x, y))
                    return ::testing::AssertionFailure() << "surface at " << x << "," << y;
        const QImage shot = grab();
        // The bars cover the view's last rows and columns (and the square
        // where they meet).
        const QScrollBar* across = w.HorizontalBar();
        const QScrollBar* down = w.VerticalBar();
        const QRect shown(0, 0, (down->isVisible() ? down->x() : w.width()) - 1,
                          (across->isVisible() ? across->y() : w.height()) - 1);
        for (int y = 0; y < w.height(); ++y)
            for (int x = 0; x < w.width(); ++x)
                if (shown.contains(QPoint(x, y)) &&
                    shot.pixel(w.mapTo(&frame, QPoint(x, y))) != s.pixel(x, y))
                    return ::testing::AssertionFailure() << "screen at " << x << "," << y;
        return ::testing::AssertionSuccess();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(matches(&pictures[0], {})); }))
        << matches(&pictures[0], {}).message();

    frame.OnCommand(cmd::kNextImage);
    // A paint of the whole view with nothing drawn again.
    const int paints = w.ScreenPaints();
    w.update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.ScreenPaints() > paints; }));
    EXPECT_TRUE(matches(&pictures[1], {})) << matches(&pictures[1], {}).message();

    // A marker over the picture: its square changes, the rest stays.
    frame.OnCommand(cmd::kDigitize21);
    const QPoint at(w.width() / 2 - 100, w.height() / 2 - 80);
    QTest::mouseClick(&w, Qt::LeftButton, {}, at);
    const QRect square(at - QPoint(2, 2), QSize(5, 5));
    EXPECT_GT(CountColor(w.Surface(), square, kBlack), 4);
    EXPECT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(matches(&pictures[1], square)); }))
        << matches(&pictures[1], square).message();
    const QImage rendered = w.grab().toImage();
    EXPECT_EQ(rendered.pixel(at + QPoint(10, 10)), w.Surface().pixel(at + QPoint(10, 10)));
    EXPECT_EQ(rendered.pixel(square.topLeft()), w.Surface().pixel(square.topLeft()));

    // Zoomed about the centre: the scroll bars show over the view.
    View().OnMouseWheel(3, Point{w.width() / 2, w.height() / 2});
    w.PaintPending();
    ASSERT_TRUE(w.HorizontalBar()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(matches(nullptr, {})); }))
        << matches(nullptr, {}).message();
    frame.OnCommand(cmd::kNextImage);
    EXPECT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(matches(nullptr, {})); }))
        << matches(nullptr, {}).message();
}

TEST_F(AppTest, FilmFramesArePaintedIntoTheSurfaceAsTheFilmModuleDrewThem) {
    const QString film = QString(KVX_TEST_DATA_DIR) + "/pelicula.avi";
    CMainFrame& frame = Start({"kinovex", film});
    ASSERT_EQ(View().m_sourceKind, SourceKind::Film);
    auto matchesDrawn = [&](int frameNumber) {
        const DrawnFilmPicture* drawn = View().m_film.LastDrawn();
        if (drawn == nullptr || drawn->frame != frameNumber)
            return ::testing::AssertionFailure() << "no picture of frame " << frameNumber;
        const QImage& s = Widget().Surface();
        // A small film is drawn at 1:1 where the view transform puts it.
        const ViewTransform& t = View().m_viewTransform;
        if (t.scale != 1.0)
            return ::testing::AssertionFailure() << "scale " << t.scale;
        for (int y = 0; y < drawn->height; y += 7)
            for (int x = 0; x < drawn->width; x += 5) {
                if (x < 3 && y < 3)
                    continue;  // the next-landmark marker of figure 0 at (0, 0)
                const std::uint8_t* p =
                    drawn->bits +
                    static_cast<std::ptrdiff_t>(drawn->height - 1 - y) * drawn->stride + x * 3;
                const QPoint at(static_cast<int>(t.x) + x, static_cast<int>(t.y) + y);
                if (s.rect().contains(at) && s.pixel(at) != qRgb(p[2], p[1], p[0]))
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y;
            }
        return ::testing::AssertionSuccess();
    };
    EXPECT_TRUE(matchesDrawn(0));
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QTest::keyClick(&Widget(), Qt::Key_Space);  // "Avance"
    EXPECT_EQ(View().m_videoFrame, 1);
    EXPECT_TRUE(matchesDrawn(1));
    EXPECT_TRUE(Frame().PaneText(5).endsWith(":   1  0.200 s"))
        << Frame().PaneText(5).toStdString();
}

namespace {

std::vector<QString> g_warnings;  // what the handler below caught

void KeepWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg)
        g_warnings.push_back(text);
}

}  // namespace

// A size whose surface would pass the picture budget keeps the surface the
// widget has, and says so; the next size that fits is taken again.
TEST(ViewWidget, ASurfaceBeyondTheBudgetIsRefusedAndReported) {
    CViewWidget w;
    const auto resize = [&](QSize size) {
        w.resize(size);
        QResizeEvent event(size, w.size());
        QCoreApplication::sendEvent(&w, &event);
    };
    resize(QSize(120, 90));
    ASSERT_EQ(w.Surface().size(), QSize(120, 90));
    EXPECT_FALSE(w.SurfaceRefused());

    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(KeepWarnings);
    resize(QSize(9000, 9000));  // 324 MB of pixels
    qInstallMessageHandler(previous);
    EXPECT_TRUE(w.SurfaceRefused());
    EXPECT_EQ(w.Surface().size(), QSize(120, 90));
    ASSERT_EQ(g_warnings.size(), 1u);
    EXPECT_EQ(g_warnings[0], "the view's surface stays 120x90: 9000x9000 pixels cannot be held");

    resize(QSize(200, 100));
    EXPECT_FALSE(w.SurfaceRefused());
    EXPECT_EQ(w.Surface().size(), QSize(200, 100));
}

TEST_F(AppTest, AStepRepaintsTheWholeViewOfAWindowWiderThanItsScreen) {
    // Two members of a sequence, the first wider than the screen, the second
    // narrower, both shown at 1:1 in the middle of a window wider than the
    // screen: after the step, the view beyond the screen's right edge shows
    // the second picture and the background, nothing of the first.
    PictureFolder folder;
    const QRgb kSecond = qRgb(20, 60, 210);
    QImage first(1100, 200, QImage::Format_RGB888);
    first.fill(QColor(kPicture));
    QImage second(600, 200, QImage::Format_RGB888);
    second.fill(QColor(kSecond));
    ASSERT_TRUE(first.save(folder.Path("salto001.bmp"), "BMP"));
    ASSERT_TRUE(second.save(folder.Path("salto002.bmp"), "BMP"));
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    CMainFrame& frame = Start({"kinovex", folder.Path("salto001.bmp")});
    frame.showNormal();
    frame.setGeometry(QRect(0, 0, screenWidth + 400, 500));
    CViewWidget& w = Widget();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.width() > 1100 && w.Surface().size() == w.size(); }))
        << w.width() << " wide on a screen " << screenWidth << " wide";
    const int y = w.height() / 2;
    ASSERT_EQ(w.Surface().pixel((w.width() + 1100) / 2 - 5, y), kPicture);

    frame.OnCommand(cmd::kNextImage);
    ASSERT_EQ(View().m_imagePath.substr(View().m_imagePath.size() - 12), "salto002.bmp");
    const QImage& s = w.Surface();
    const int left = (w.width() - 600) / 2, right = left + 600;  // the second picture
    ASSERT_GT(right, screenWidth);
    for (int x = screenWidth; x < w.width(); ++x) {
        const QRgb expected = x < right ? kSecond : kBackground;
        ASSERT_EQ(s.pixel(x, y), expected) << "x " << x;
    }
    // And the screen shows it.
    const auto shown = [&] {
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(frame.winId()).toImage();
        const QPoint beyond = w.mapTo(&frame, QPoint(right - 5, y));
        return shot.rect().contains(beyond) && shot.pixel(beyond) == kSecond;
    };
    EXPECT_TRUE(QTest::qWaitFor(shown));
}

// The copy to the window's backing store runs in bands on several threads:
// they write through the image's pixels taken once, never through a call
// that may detach the image (a write to its counters from every band, or a
// deep copy of a shared image).
TEST_F(AppTest, TheCopyToTheBackingStoreTakesItsPixelsOnce) {
    CMainFrame& frame = Start();
    frame.showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    CViewWidget& w = Widget();
    ASSERT_GT(w.height(), 100);
    QBackingStore* store = frame.backingStore();
    ASSERT_NE(store, nullptr);
    auto* image = dynamic_cast<QImage*>(store->paintDevice());
    if (image == nullptr)
        GTEST_SKIP() << "the backing store is not an image";
    // The low half of the key counts the image's detaches.
    const auto key = [&] { return image->cacheKey(); };
    w.repaint();  // the store settled at the window's size
    const int before = w.ScreenPaints();
    const qint64 start = key();
    w.repaint();
    ASSERT_GT(w.ScreenPaints(), before);
    ASSERT_EQ(key() >> 32, start >> 32) << "the same image";
    EXPECT_LT(key() - start, 8) << "rows painted: " << w.height();
}

TEST_F(AppTest, AStepAtOneToOneOfAPictureLargerThanTheViewShowsTheSurfaceBesideTheScrollBars) {
    // Two members larger than the view, each pixel of the second its own
    // colour, shown at 1:1: the view shows a part of the picture with the
    // scroll bars over its edges. After the step the surface holds the
    // second picture where the view transform puts it, the screen shows the
    // surface beside the bars, and the bars stay over it.
    PictureFolder folder;
    const auto make = [](int shade) {
        QImage image(2400, 1800, QImage::Format_RGB888);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y,
                               qRgb(x % 256, y % 256, (x / 256 * 16 + y / 256 + shade) % 256));
        return image;
    };
    const QImage second = make(0);
    ASSERT_TRUE(make(128).save(folder.Path("salto001.bmp"), "BMP"));
    ASSERT_TRUE(second.save(folder.Path("salto002.bmp"), "BMP"));
    CMainFrame& frame = Start({"kinovex", folder.Path("salto001.bmp")});
    frame.showNormal();
    frame.setGeometry(QRect(0, 0, 900, 700));
    CViewWidget& w = Widget();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w.Surface().size() == w.size() && w.width() < 2400; }));
    frame.OnCommand(cmd::kActualSize);
    frame.OnCommand(cmd::kNextImage);
    ASSERT_EQ(View().m_imagePath.substr(View().m_imagePath.size() - 12), "salto002.bmp");
    const ViewTransform& t = View().m_viewTransform;
    ASSERT_EQ(t.scale, 1.0);
    const QImage& s = w.Surface();
    for (int y = 0; y < w.height(); y += 3)
        for (int x = 0; x < w.width(); x += 3)
            ASSERT_EQ(s.pixel(x, y),
                      second.pixel(x - static_cast<int>(t.x), y - static_cast<int>(t.y)))
                << "surface at " << x << "," << y;
    // The bars and the square where they meet.
    QRegion barsArea;
    for (const QWidget* child : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            barsArea += child->geometry();
    ASSERT_EQ(w.findChildren<QScrollBar*>().size(), 2);
    for (const QScrollBar* bar : w.findChildren<QScrollBar*>())
        ASSERT_TRUE(bar->isVisible());
    const auto matches = [&]() -> ::testing::AssertionResult {
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(frame.winId()).toImage();
        int underBars = 0, barPixels = 0;
        for (int y = 0; y < w.height(); y += 3)
            for (int x = 0; x < w.width(); x += 3) {
                const QPoint at = w.mapTo(&frame, QPoint(x, y));
                if (!shot.rect().contains(at))
                    continue;
                if (barsArea.contains(QPoint(x, y))) {
                    ++barPixels;
                    underBars += shot.pixel(at) == s.pixel(x, y) ? 1 : 0;
                } else if (shot.pixel(at) != s.pixel(x, y)) {
                    return ::testing::AssertionFailure() << "screen at " << x << "," << y;
                }
            }
        if (barPixels == 0 || underBars * 10 > barPixels)
            return ::testing::AssertionFailure()
                   << underBars << " of " << barPixels << " pixels of the bars show the picture";
        return ::testing::AssertionSuccess();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(matches()); }))
        << matches().message();
}
