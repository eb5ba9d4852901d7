#include "app/qt_canvas.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPolygon>
#include <QRegion>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>

QtCanvas::QtCanvas(QPainter& painter, bool page, double scale)
    : m_painter(painter), m_page(page), m_scale(scale) {
    m_painter.setRenderHint(QPainter::Antialiasing, m_page);
    m_painter.setBrush(Qt::white);
    ApplyPen();
    SetFont(m_font);
}

QColor QtCanvas::ToQColor(ColorRef c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

QPointF QtCanvas::Map(Point p) const {
    if (m_page) {
        return QPointF((p.x - m_origin.x) * m_scale,
                       -(static_cast<double>(p.y) - m_origin.y) * m_scale);
    }
    return QPointF(p.x - m_origin.x, p.y - m_origin.y);
}

QPoint QtCanvas::MapPixel(Point p) const {
    return QPoint(p.x - m_origin.x, p.y - m_origin.y);
}

QRectF QtCanvas::ShapeBox(const Rect& box) const {
    if (m_page)
        return QRectF(Map(Point{box.left, box.top}), Map(Point{box.right, box.bottom}))
            .normalized();
    const QPoint tl = MapPixel(Point{box.left, box.top});
    return QRectF(tl.x(), tl.y(), box.Width() - 1, box.Height() - 1);
}

void QtCanvas::ApplyPen() {
    QPen pen(ToQColor(m_pen.color));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    if (m_page) {
        // A pen of one unit is the device's thinnest line (one printer dot,
        // a hairline in a PDF viewer at any zoom).
        if (m_pen.width <= 1)
            pen.setWidth(0);
        else
            pen.setWidthF(m_pen.width * m_scale);
    } else {
        pen.setWidth(std::max(1, m_pen.width));
    }
    m_painter.setPen(pen);
}

void QtCanvas::FillRect(const Rect& r, ColorRef color) {
    if (m_page) {
        m_painter.fillRect(
            QRectF(Map(Point{r.left, r.top}), Map(Point{r.right, r.bottom})).normalized(),
            ToQColor(color));
        return;
    }
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    m_painter.fillRect(QRect(MapPixel(Point{r.left, r.top}), QSize(r.Width(), r.Height())),
                       ToQColor(color));
}

void QtCanvas::SetPen(const Pen& pen) {
    m_pen = pen;
    ApplyPen();
}

void QtCanvas::SetBrush(ColorRef color) {
    m_painter.setBrush(ToQColor(color));
}

void QtCanvas::MoveTo(Point p) {
    m_current = p;
}

void QtCanvas::LineTo(Point p) {
    if (m_page)
        m_painter.drawLine(Map(m_current), Map(p));
    else
        m_painter.drawLine(MapPixel(m_current), MapPixel(p));
    m_current = p;
}

void QtCanvas::Polyline(const Point* points, int count) {
    if (points == nullptr || count < 2)
        return;
    if (m_page) {
        QVarLengthArray<QPointF, 300> mapped(count);
        for (int i = 0; i < count; ++i)
            mapped[i] = Map(points[i]);
        m_painter.drawPolyline(mapped.data(), count);
    } else {
        QVarLengthArray<QPoint, 300> mapped(count);
        for (int i = 0; i < count; ++i)
            mapped[i] = MapPixel(points[i]);
        m_painter.drawPolyline(mapped.data(), count);
    }
}

void QtCanvas::Ellipse(const Rect& box) {
    m_painter.drawEllipse(ShapeBox(box));
}

void QtCanvas::Rectangle(const Rect& box) {
    m_painter.drawRect(ShapeBox(box));
}

void QtCanvas::TextOut(Point at, const std::string& text) {
    // `at` is the top of the character cell; QPainter draws at the baseline.
    const QPointF p = Map(at);
    const QFontMetricsF metrics(m_painter.font(), m_painter.device());
    m_painter.save();
    m_painter.setPen(Qt::black);
    m_painter.drawText(QPointF(p.x(), p.y() + metrics.ascent()), QString::fromStdString(text));
    m_painter.restore();
}

void QtCanvas::DrawTextWordBreak(const Rect& r, const std::string& text) {
    const QRectF box =
        QRectF(Map(Point{r.left, r.top}), Map(Point{r.right, r.bottom})).normalized();
    m_painter.save();
    m_painter.setPen(Qt::black);
    m_painter.setClipRect(box, Qt::IntersectClip);
    m_painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic,
                       QString::fromStdString(text));
    m_painter.restore();
}

void QtCanvas::SetFont(const FontDesc& font) {
    m_font = font;
    QFont f(QString::fromStdString(font.face));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setWeight(font.weight >= 700 ? QFont::Bold : QFont::Normal);
    const int pixels = static_cast<int>(std::lround(font.height * m_scale));
    f.setPixelSize(std::max(1, pixels));
    m_painter.setFont(f);
}

int QtCanvas::MaxCharWidth() {
    const QFontMetricsF metrics(m_painter.font(), m_painter.device());
    // The widest of the characters a page prints: a font's maxWidth counts
    // glyphs (box drawing, CJK) that no text here uses.
    double widest = 0;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(c)));
    return static_cast<int>(std::lround(widest / m_scale));
}

void QtCanvas::SetWindowOrigin(Point origin) {
    m_origin = origin;
}

void QtCanvas::DrawPicture(int x, int y, int width, int height, const std::uint8_t* bits,
                           int stride) {
    if (bits == nullptr || width <= 0 || height <= 0 || stride < width * 3)
        return;
    auto* surface = dynamic_cast<QImage*>(m_painter.device());
    const bool direct = !m_page && surface != nullptr &&
                        surface->format() == QImage::Format_RGB32 &&
                        m_painter.worldTransform().type() == QTransform::TxNone;
    if (direct) {
        // Straight into the surface, bottom-up rows turned upright on the way,
        // within the clip: no intermediate image.
        const QPoint at = MapPixel(Point{x, y});
        const QRect target = QRect(at, QSize(width, height)) & surface->rect();
        const QRegion area =
            m_painter.hasClipping() ? m_painter.clipRegion() & target : QRegion(target);
        const int bpl = static_cast<int>(surface->bytesPerLine());
        uchar* base = surface->bits();
        for (const QRect& r : area) {
            for (int ty = r.top(); ty <= r.bottom(); ++ty) {
                const int row = height - 1 - (ty - at.y());
                const std::uint8_t* src =
                    bits + static_cast<std::ptrdiff_t>(row) * stride + (r.left() - at.x()) * 3;
                auto* dst =
                    reinterpret_cast<quint32*>(base + static_cast<std::ptrdiff_t>(ty) * bpl) +
                    r.left();
                for (int i = 0, n = r.width(); i < n; ++i, src += 3)
                    dst[i] =
                        0xFF000000u | (quint32{src[2]} << 16) | (quint32{src[1]} << 8) | src[0];
            }
        }
        return;
    }
    // Anywhere else: the rows as they are, turned upright by the transform.
    const QImage rows(bits, width, height, stride, QImage::Format_BGR888);
    const QPointF at = Map(Point{x, y});
    m_painter.save();
    m_painter.translate(at.x(), at.y() + height * m_scale);
    m_painter.scale(m_scale, -m_scale);
    m_painter.drawImage(QPointF(0, 0), rows);
    m_painter.restore();
}
