// The results page printed to a PDF file, read back with poppler's tools:
// pdftotext for the texts and where they stand, pdftoppm for the pixels.
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>

#include "app/app_fixture.h"
#include "app/print_service.h"

namespace {

constexpr int kDpi = 144;

// The printer writes an A4 PDF: to the file the variable `keep` names when
// it is set (to look at), else to `scratch`. Returns the file.
QString ToPdf(QPrinter& printer, const char* keep, const QString& scratch) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    const QString pdf = qEnvironmentVariableIsSet(keep) ? qEnvironmentVariable(keep) : scratch;
    printer.setOutputFileName(pdf);
    return pdf;
}

// A word of `pdftotext -bbox` output: its box in points.
struct Word {
    QString text;
    double xMin, yMin, xMax, yMax;
};

std::vector<Word> Words(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-bbox", pdf, "-"});
    EXPECT_TRUE(p.waitForFinished(30000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression re(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<Word> out;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                       m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return out;
}

QString Text(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

QImage Raster(const QString& pdf, const QString& stem) {
    QProcess p;
    p.start("pdftoppm", {"-r", QString::number(kDpi), "-png", "-singlefile", pdf, stem});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QImage(stem + ".png");
}

const Word* Find(const std::vector<Word>& words, const QString& text) {
    for (const Word& w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

bool IsRed(QRgb c) {
    return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
}
bool IsDark(QRgb c) {
    return qGray(c) < 128;
}

}  // namespace

TEST_F(AppTest, PrintedPageInAPdfShowsTheFrameFiguresAndResultsWhereThePagePutsThem) {
    Start();
    CVorView& v = View();
    // Two figures, a trajectory and a fit.
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < 21; ++i)
            v.m_figures[k][i] = Point{100 + 200 * k + 5 * i, 400 - 12 * i};
        v.m_figureVisible[k] = 1;
        v.m_figureCg[k] = Point{150 + 200 * k, 250};
    }
    for (int i = 0; i < 10; ++i)
        v.m_trajectories[0][i] = Point{80 + 50 * i, 300 - 20 * i + 2 * i * i};
    v.m_trajectoryMax[0] = 10;
    v.m_trajectoryCount[0] = 10;
    v.m_trajectoryVisible[0] = 1;
    v.m_horizontalCoef = {0.5, 5.4321};
    v.m_verticalCoef = {1.1, 2.25};
    v.m_flightPathCoef = {0.1, 0.2, -0.3};
    v.m_figureTime[0] = 0.1;
    v.m_printDefaultResults = 1;
    v.m_printHeader = "Salto && carrera";

    QPrinter printer(QPrinter::HighResolution);
    const QString pdf = ToPdf(printer, "KVX_KEEP_PAGE", TempPath("page.pdf"));
    EXPECT_EQ(PrintService::PrintableWidthMm(printer), 202);
    ASSERT_TRUE(PrintService::PrintPage(v, printer));

    // Where the printable area starts, in points (1 point = 20 twips).
    const QRectF area = printer.pageLayout().paintRect(QPageLayout::Point);
    auto pointX = [&](double twips) { return area.left() + twips / 20.0; };
    auto pointY = [&](double twipsDown) { return area.top() + twipsDown / 20.0; };

    // Blanks as pdftotext lays them out may differ: compare words.
    const QString text = Text(pdf).simplified();
    for (const char* line :
         {"Resultados", "Distancias (X, Y, R)",
          "Angulo:", "Velocidad (Vx, Vy, Ang)  5.43  3.23 30.74", "Ecuaciones de movimiento",
          "Y = (-0.30)  X`2 + ( 0.20) X + ( 0.10)", "T`2 + ( 2.25) T + ( 1.10)",
          "X = ( 5.43) T + ( 0.50)", "Autores: Orvendel, Tamsiru.", "Salto & carrera"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(line).simplified())) << line << "\n"
                                                                         << text.toStdString();
    }
    EXPECT_TRUE(text.contains(QString::fromUtf8("Y = (-1/2\u00b79.81)"))) << text.toStdString();

    // Texts start where the page puts them (the top of the line at its y).
    const std::vector<Word> words = Words(pdf);
    struct Placed {
        const char* word;
        double x, yDown;
    };
    for (const Placed& p : {Placed{"Resultados", 500, 10900}, Placed{"Ecuaciones", 500, 12200},
                            Placed{"Autores:", 100, 15000}, Placed{"Salto", 500, 400}}) {
        const Word* w = Find(words, p.word);
        ASSERT_NE(w, nullptr) << p.word;
        EXPECT_NEAR(w->xMin, pointX(p.x), 2.0) << p.word;
        EXPECT_NEAR(w->yMin, pointY(p.yDown), 4.0) << p.word;
    }

    // Pixels: the picture frame's edges, the red CG squares, a figure line.
    const QImage page = Raster(pdf, TempPath("page"));
    ASSERT_FALSE(page.isNull());
    const double px = kDpi / 72.0;
    auto pixel = [&](double twipsX, double twipsDown) {
        return QPoint(static_cast<int>(std::lround(pointX(twipsX) * px)),
                      static_cast<int>(std::lround(pointY(twipsDown) * px)));
    };
    auto darkNear = [&](QPoint at) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (IsDark(page.pixel(at + QPoint(dx, dy))))
                    return true;
        return false;
    };
    const int w = 14;
    // Frame: (100, 0)-(800W, -600W), 2000 twips down.
    EXPECT_TRUE(darkNear(pixel(100, 2000 + 3000)));      // left edge
    EXPECT_TRUE(darkNear(pixel(800 * w, 2000 + 3000)));  // right edge
    EXPECT_TRUE(darkNear(pixel(4000, 2000)));            // top edge
    EXPECT_TRUE(darkNear(pixel(4000, 2000 + 600 * w)));  // bottom edge
    EXPECT_FALSE(darkNear(pixel(4000, 2000 + 300)));     // inside, nothing drawn
    // Results box: (100, -10700)-(800W, -14000).
    EXPECT_TRUE(darkNear(pixel(3000, 10700)));
    EXPECT_TRUE(darkNear(pixel(3000, 14000)));
    for (int k = 0; k < 2; ++k) {
        const Point c = v.m_figureCg[k];
        EXPECT_TRUE(IsRed(page.pixel(pixel(c.x * w + 100, 2000 + c.y * w)))) << "CG " << k;
    }
    // Figure 0's first segment (toe to heel), black, halfway along.
    const Point a = v.m_figures[0][0], b = v.m_figures[0][1];
    EXPECT_TRUE(darkNear(pixel((a.x + b.x) * w / 2.0 + 100, 2000 + (a.y + b.y) * w / 2.0)));
    // Trajectory 0 is black too: a circle at each of its points.
    const Point t = v.m_trajectories[0][4];
    EXPECT_TRUE(darkNear(pixel(t.x * w + 100 + 30, 2000 + t.y * w)));
}

namespace {

// "Imprimir gráficas": the PDF has a second page with the plots' texts.
TEST_F(AppTest, PlotsPageFollowsTheResultsPageInThePdf) {
    Start();
    CVorView& v = View();
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < 21; ++i)
            v.m_figures[k][i] = Point{100 + 40 * k + 5 * i, 400 - 12 * i - 10 * k};
        ComputeFigureCg(v, k + 1);
        v.m_figureVisible[k] = k % 2;
    }
    v.m_printPlots = 1;
    QPrinter printer(QPrinter::HighResolution);
    const QString pdf = ToPdf(printer, "KVX_KEEP_PLOTS", TempPath("plots.pdf"));
    ASSERT_TRUE(PrintService::PrintPage(v, printer));
    QProcess p;
    p.start("pdftotext", {"-f", "2", "-l", "2", "-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished());
    const QString second = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(second.contains(QString::fromUtf8("Centro de gravedad: posición")))
        << second.toStdString();
    EXPECT_TRUE(second.contains(QString::fromUtf8("Ángulo (°)")));
    EXPECT_TRUE(second.contains("Tiempo (s)"));
    EXPECT_FALSE(second.contains("Autores"));  // the results page is the first
    p.start("pdfinfo", {pdf});
    ASSERT_TRUE(p.waitForFinished());
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput())
                    .contains(QRegularExpression("Pages:\\s+2\\n")));
}

}  // namespace
