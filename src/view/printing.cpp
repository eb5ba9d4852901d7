// The results page: header, date, results block, authors line and the
// picture frame with trajectories, figures and centres of gravity, drawn in
// twips with y growing upwards (points further down have more negative y).
// The frame's contents sit 2000 twips lower through the window origin.
#include "view/printing.h"

#include <locale.h>
#include <cstdint>

#include <algorithm>
#include <cmath>

#include "analysis/flight_fit.h"
#include "base/c_locale.h"
#include "image/avi_source.h"
#include "view/display_text.h"
#include "view/palette.h"
#include "view/view.h"

namespace {

constexpr ColorRef kBlack = MakeRgb(0, 0, 0);
constexpr ColorRef kWhite = MakeRgb(255, 255, 255);
constexpr ColorRef kRed = MakeRgb(255, 0, 0);

const FontDesc kFontA{"Courier New", 200, 400};
const FontDesc kFontB{"Courier New", 100, 400};
const FontDesc kFontC{"Courier New", 180, 400};

}  // namespace

int PrintPictureScale(int printableWidthMm) {
    const int scaled = static_cast<int>(printableWidthMm * 14.3);
    return scaled / 203;
}

std::string FormatPrintDate(const std::tm& when) {
    // "%d, %B  %Y" with the month in Spanish, as the rest of the page,
    // whatever locale the machine has.
    static const char* const kMonths[12] = {"enero",      "febrero", "marzo",     "abril",
                                            "mayo",       "junio",   "julio",     "agosto",
                                            "septiembre", "octubre", "noviembre", "diciembre"};
    const int month = when.tm_mon >= 0 && when.tm_mon < 12 ? when.tm_mon : 0;
    return FormatCLocale("%02d, %s  %d", when.tm_mday, kMonths[month], when.tm_year + 1900);
}

int CVorView::PagePictureScale(int printableWidthMm) const {
    // The page's layout keeps W0; the picture is scaled down to fit the
    // 800 W0 x 600 W0 frame, by whole page units per pixel.
    const int w0 = PrintPictureScale(printableWidthMm);
    int w = 0, h = 0;
    if (!ShownPictureSize(w, h))
        return w0;
    const std::int64_t frameW = std::int64_t{800} * w0;
    const std::int64_t frameH = std::int64_t{600} * w0;
    return static_cast<int>(
        std::max<std::int64_t>(1, std::min({std::int64_t{w0}, frameW / w, frameH / h})));
}

void CVorView::PrintPicture(Canvas& page, int scale) {
    const std::uint8_t* rows = nullptr;
    int width = 0, height = 0, stride = 0;
    if (m_sourceKind == SourceKind::Film) {
        if (const DrawnFilmPicture* frame = AviFrame(m_film, m_videoFrame)) {
            rows = frame->bits;
            width = frame->width;
            height = frame->height;
            stride = frame->stride;
        }
    } else if ((m_sourceKind == SourceKind::Jpeg || m_sourceKind == SourceKind::Bmp) && m_pixels) {
        width = m_imageWidth;
        height = m_imageHeight;
        rows = m_alignedPixels.For(m_pixels.get(), width, height, m_pictureVersion, stride);
    }
    if (rows == nullptr)
        return;
    // Pixel (x, y) covers the page square from (x W + 100, -y W) on.
    const Rect to{100, 0, SaturateToInt32(std::int64_t{width} * scale + 100),
                  SaturateToInt32(-std::int64_t{height} * scale)};
    page.StretchPicture(to, width, height, rows, stride);
}

void CVorView::OnPrint(Canvas& page, int printableWidthMm) {
    // The layout at W0, from the printable width; the frame's contents at W,
    // which fits the picture shown into the frame.
    const int w0 = PrintPictureScale(printableWidthMm);
    const int w = PagePictureScale(printableWidthMm);
    const Pen defaultPen{1, kBlack};
    page.SetPen(defaultPen);
    page.SetBrush(kWhite);

    page.SetFont(kFontA);
    page.DrawTextWordBreak(Rect{500, -400, 799 * w0, -1990}, m_printHeader);
    page.Rectangle(Rect{100, -10700, 800 * w0, -14000});

    const std::string date = FormatPrintDate(m_platform.LocalTime());
    const int maxChar = page.MaxCharWidth();
    page.TextOut(Point{800 * w0 - static_cast<int>(date.size()) * maxChar, -1700}, date);

    if (m_printDefaultResults != 0) {
        const TakeoffValues takeoff = ComputeTakeoff(*this);
        page.TextOut(Point{500, -10900}, "Resultados");
        page.SetFont(kFontC);
        page.TextOut(
            Point{500, -11300},
            FormatCLocale("Distancias (X, Y, R) %5.2f %5.2f  %5.2f", m_lastDistX, m_lastDistY,
                          std::sqrt(m_lastDistX * m_lastDistX + m_lastDistY * m_lastDistY)));
        page.TextOut(Point{500, -11600}, FormatCLocale("Angulo:  %3.0f", MeasureAngle(*this)));
        page.TextOut(Point{500, -11900}, FormatCLocale("Velocidad (Vx, Vy, Ang) %5.2f %5.2f %5.2f ",
                                                       takeoff.vx, takeoff.vy, takeoff.angle));
        page.TextOut(Point{500, -12200}, "Ecuaciones de movimiento");
        page.TextOut(Point{600, -12500},
                     FormatCLocale("Y = (%5.2f)  X`2 + (%5.2f) X + (%5.2f)", m_flightPathCoef[2],
                                   m_flightPathCoef[1], m_flightPathCoef[0]));
        page.TextOut(Point{600, -12800}, FormatCLocale("Y = (-1/2\xC2\xB7"
                                                       "9.81) T`2 + (%5.2f) T + (%5.2f)",
                                                       m_verticalCoef[1], m_verticalCoef[0]));
        page.TextOut(Point{600, -13100}, FormatCLocale("X = (%5.2f) T + (%5.2f)",
                                                       m_horizontalCoef[1], m_horizontalCoef[0]));
    }

    page.SetFont(kFontB);
    page.TextOut(Point{100, -15000}, "Autores: Orvendel, Tamsiru.");
    page.SetFont(FontDesc{});

    page.SetWindowOrigin(Point{0, 2000});
    const Rect frame{100, 0, 800 * w0, -600 * w0};
    page.Rectangle(frame);
    // Everything in the frame stays inside it.
    page.ClipTo(frame);
    if (m_printPicture != 0)
        PrintPicture(page, w);

    // In 64 bits: a loaded coordinate times the scale may pass the int range.
    auto toPage = [w](Point p) {
        return Point{SaturateToInt32(std::int64_t{p.x} * w + 100),
                     SaturateToInt32(-std::int64_t{p.y} * w)};
    };

    // Trajectories: lines of the visible ones, circles of every marked one.
    static Point scratch[kTrajectorySlots];
    for (int k = 0; k < kMaxTrajectories; ++k) {
        const int count = std::min(m_trajectoryMax[k], kTrajectorySlots);
        if (count <= 0 || m_trajectoryVisible[k] == 0)
            continue;
        for (int i = 0; i < count; ++i)
            scratch[i] = toPage(m_trajectories[k][i]);
        page.SetPen(Pen{1, FigurePaletteColor(k)});
        page.Polyline(scratch, count);
        page.SetPen(defaultPen);
    }
    for (int k = 0; k < kMaxTrajectories; ++k) {
        const int count = std::min(m_trajectoryMax[k], kTrajectorySlots);
        for (int i = 0; i < count; ++i) {
            page.Ellipse(BoxAround(toPage(m_trajectories[k][i]), 30));
        }
    }

    // Figures with their head outlines, CG squares and landmark circles.
    for (int k = 0; k < kMaxFigures; ++k) {
        if (m_figureVisible[k] == 0)
            continue;
        const Figure& f = m_figures[k];
        page.SetPen(Pen{1, FigurePaletteColor(k)});
        for (int row = 0; row < 24; ++row) {
            const SegmentPair s = kFigureSegments[row];
            if (f[s.b].x != 0) {
                page.MoveTo(toPage(f[s.a]));
                page.LineTo(toPage(f[s.b]));
            }
        }
        if (f[kVertex].x != 0) {
            StoreHeadOutline(k, true);
            page.MoveTo(toPage(m_headOutline[k][0]));
            for (int j = 1; j < kHeadOutlineVertices; ++j)
                page.LineTo(toPage(m_headOutline[k][j]));
            page.LineTo(toPage(m_headOutline[k][0]));
        }
        page.SetPen(defaultPen);
        if (FigureComplete(*this, k))  // an incomplete figure has no CG to print
            page.FillRect(BoxAround(toPage(m_figureCg[k]), 30), kRed);
        for (int i = 0; i < kLandmarkCount; ++i) {
            if (f[i].x == 0)
                continue;
            page.Ellipse(BoxAround(toPage(f[i]), 30));
        }
    }
    page.ClipOff();
}
