#include "app/qt_canvas.h"

#include "app/parallel_bands.h"
#include "base/vector_loop.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPolygon>
#include <QRegion>
#include <QSysInfo>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KVX_ROW_SHUFFLE 1
#else
#define KVX_ROW_SHUFFLE 0
#endif

namespace {

// Rows first..last (surface rows) of one rectangle of the area.
struct RowBand {
    QRect rect;
    int first, last;
};

// A plain loop the compiler turns into vector code (several instructions a
// pixel).
KVX_VECTOR_LOOP void BgrToRgb32PlainLoop(const std::uint8_t* __restrict src,
                                         quint32* __restrict dst, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        dst[i] = 0xFF000000u | (quint32{src[3 * i + 2]} << 16) | (quint32{src[3 * i + 1]} << 8) |
                 src[3 * i];
}

#if KVX_ROW_SHUFFLE
// The same with one byte shuffle for every four pixels: each 128-bit lane
// takes the 12 bytes of four pixels and spreads them over 16, the fourth
// byte of each pixel set. Some six times the plain loop's speed; the row
// conversion is the largest part of putting a picture on the screen.
// Converts pixels from `i` on, sixteen a turn, and returns where it stopped:
// each load reads 16 bytes for the 12 it uses, so the turn stops while two
// more pixels follow it in the row. `kStream` writes past the caches (`dst
// + i` then 32-byte aligned).
template <bool kStream>
__attribute__((target("avx2"))) inline std::size_t ShuffleRuns(const std::uint8_t* __restrict src,
                                                               quint32* __restrict dst,
                                                               std::size_t i, std::size_t n) {
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,
                                            0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    auto four = [](const std::uint8_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    for (; i + 18 <= n; i += 16) {
        const std::uint8_t* s = src + 3 * i;
        const __m256i a = _mm256_inserti128_si256(_mm256_castsi128_si256(four(s)), four(s + 12), 1);
        const __m256i b =
            _mm256_inserti128_si256(_mm256_castsi128_si256(four(s + 24)), four(s + 36), 1);
        const __m256i first = _mm256_or_si256(_mm256_shuffle_epi8(a, spread), opaque);
        const __m256i second = _mm256_or_si256(_mm256_shuffle_epi8(b, spread), opaque);
        auto* at = reinterpret_cast<__m256i*>(dst + i);
        if constexpr (kStream) {
            _mm256_stream_si256(at, first);
            _mm256_stream_si256(at + 1, second);
        } else {
            _mm256_storeu_si256(at, first);
            _mm256_storeu_si256(at + 1, second);
        }
    }
    return i;
}

__attribute__((target("avx2"))) void BgrToRgb32Avx2(const std::uint8_t* __restrict src,
                                                    quint32* __restrict dst, std::size_t n) {
    const std::size_t i = ShuffleRuns<false>(src, dst, 0, n);
    BgrToRgb32PlainLoop(src + 3 * i, dst + i, n - i);
}

// The same writing past the caches: for rows that are not read again soon
// (the window's backing store), the stores do not first fetch the lines
// they fill, a third less traffic to memory.
__attribute__((target("avx2"))) void BgrToRgb32Avx2Stream(const std::uint8_t* __restrict src,
                                                          quint32* __restrict dst,
                                                          std::size_t n) {
    const auto address = reinterpret_cast<std::uintptr_t>(dst);
    if (address % 4 != 0 || n < 64) {
        BgrToRgb32Avx2(src, dst, n);
        return;
    }
    // The pixels before the first 32-byte boundary the plain way.
    const std::size_t head = (32 - address % 32) % 32 / 4;
    BgrToRgb32PlainLoop(src, dst, head);
    const std::size_t i = ShuffleRuns<true>(src, dst, head, n);
    // The streamed stores are seen by other threads before what follows.
    _mm_sfence();
    BgrToRgb32PlainLoop(src + 3 * i, dst + i, n - i);
}
#endif

}  // namespace

void ScreenCanvas::BgrToRgb32Plain(const std::uint8_t* src, quint32* dst, std::size_t n) {
    BgrToRgb32PlainLoop(src, dst, n);
}

ScreenCanvas::RowConversion ScreenCanvas::BgrToRgb32Shuffle() {
#if KVX_ROW_SHUFFLE
    if (__builtin_cpu_supports("avx2"))
        return &BgrToRgb32Avx2;
#endif
    return nullptr;
}

ScreenCanvas::RowConversion ScreenCanvas::BgrToRgb32Streamed() {
#if KVX_ROW_SHUFFLE
    if (__builtin_cpu_supports("avx2"))
        return &BgrToRgb32Avx2Stream;
#endif
    return nullptr;
}

void ScreenCanvas::ConvertRow(uchar* surfaceBits, qsizetype bpl, QPoint at, int height,
                              const std::uint8_t* bits, int stride, int y, int left, int width,
                              bool pastCaches) {
    const int row = height - 1 - (y - at.y());
    const std::uint8_t* src =
        bits + static_cast<std::ptrdiff_t>(row) * stride + (left - at.x()) * 3;
    auto* dst = reinterpret_cast<quint32*>(surfaceBits + static_cast<std::ptrdiff_t>(y) * bpl) +
                left;
    // The quickest conversion this processor has, chosen once.
    static const RowConversion convert =
        BgrToRgb32Shuffle() != nullptr ? BgrToRgb32Shuffle() : &BgrToRgb32PlainLoop;
    static const RowConversion streamed =
        BgrToRgb32Streamed() != nullptr ? BgrToRgb32Streamed() : convert;
    (pastCaches ? streamed : convert)(src, dst, static_cast<std::size_t>(width));
}

void HeldPicture::Realize(QImage& surface) {
    if (!area.isEmpty())
        ScreenCanvas::ConvertRows(surface, area, at, height, bits, stride);
    *this = HeldPicture{};
}

void ScreenCanvas::ConvertRows(QImage& surface, const QRegion& area, QPoint at, int height,
                               const std::uint8_t* bits, int stride) {
    // Big areas are split into bands converted on the global thread pool;
    // small ones (a point repaint) stay on this thread.
    constexpr qint64 kPixelsPerBand = 128 * 1024;
    std::vector<RowBand> bands;
    for (const QRect& r : area) {
        const qint64 pixels = static_cast<qint64>(r.width()) * r.height();
        const int count = static_cast<int>(std::clamp<qint64>(pixels / kPixelsPerBand, 1, 16));
        const int rowsPerBand = (r.height() + count - 1) / count;
        for (int top = r.top(); top <= r.bottom(); top += rowsPerBand)
            bands.push_back({r, top, std::min(r.bottom(), top + rowsPerBand - 1)});
    }
    const qsizetype bpl = surface.bytesPerLine();
    uchar* base = surface.bits();
    RunBands(static_cast<int>(bands.size()), [&](int i) {
        const RowBand& band = bands[static_cast<std::size_t>(i)];
        for (int y = band.first; y <= band.last; ++y)
            ConvertRow(base, bpl, at, height, bits, stride, y, band.rect.left(),
                       band.rect.width());
    });
}

// ---- shared ----

QtCanvas::QtCanvas(QPainter& painter, double scale) : m_painter(painter), m_scale(scale) {}

QtCanvas::~QtCanvas() {
    // Balances the save made by ClipTo when ClipOff was not called. A painter that has already
    // ended has nothing to restore.
    if (m_clipped && m_painter.isActive())
        m_painter.restore();
}

// Called by the derived constructors and not by the base one, because a virtual call made during
// base construction would not reach their ApplyPen.
void QtCanvas::Begin() {
    m_painter.setBrush(Qt::white);
    ApplyPen();
    SetFont(m_font);
}

QColor QtCanvas::ToQColor(ColorRef c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

void QtCanvas::SetPen(const Pen& pen) {
    // Queued lines are drawn with whatever pen the painter holds, so they must go out before the
    // pen changes.
    Flush();
    m_pen = pen;
    ApplyPen();
}

void QtCanvas::SetBrush(ColorRef color) {
    Flush();
    m_brush = color;
    m_painter.setBrush(ToQColor(color));
}

void QtCanvas::TextOut(Point at, const std::string& text) {
    Flush();
    BeforeDrawing();
    // `at` is the top of the character cell; QPainter draws at the baseline.
    const QPointF p = Map(at);
    const QFontMetricsF metrics(m_painter.font(), m_painter.device());
    m_painter.save();
    m_painter.setPen(Qt::black);
    m_painter.drawText(QPointF(p.x(), p.y() + metrics.ascent()), QString::fromStdString(text));
    m_painter.restore();
}

void QtCanvas::DrawTextWordBreak(const Rect& r, const std::string& text) {
    Flush();
    BeforeDrawing();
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
    // The height is in canvas units: 240 on a 600 dpi page, at a scale of 600/1440, gives 100
    // pixels. The lower limit of 1 is there because Qt refuses a pixel size of 0.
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
    // Divided by the scale to come back to canvas units, the ones callers lay text out in.
    return static_cast<int>(std::lround(widest / m_scale));
}

void QtCanvas::SetWindowOrigin(Point origin) {
    Flush();
    m_origin = origin;
}

// Draws bottom-up rows without turning them in memory. The origin moves to the picture's lower
// edge and the y scale is negative, so row 0 lands at the bottom and later rows climb. One picture
// pixel takes one canvas unit.
void QtCanvas::DrawRowsThroughPainter(QPointF at, int width, int height, const std::uint8_t* bits,
                                      int stride) {
    // This image only wraps the caller's bytes, so they must stay valid during the call.
    const QImage rows(bits, width, height, stride, QImage::Format_BGR888);
    m_painter.save();
    m_painter.translate(at.x(), at.y() + height * m_scale);
    m_painter.scale(m_scale, -m_scale);
    m_painter.drawImage(QPointF(0, 0), rows);
    m_painter.restore();
}

void QtCanvas::StretchPicture(const Rect& to, int width, int height, const std::uint8_t* bits,
                              int stride) {
    Flush();
    if (bits == nullptr || width <= 0 || height <= 0 || stride < width * 3)
        return;
    BeforeDrawing();
    // Bottom-up rows, turned upright; scaled by the painter at the device's
    // resolution.
    const QImage rows = QImage(bits, width, height, stride, QImage::Format_BGR888).mirrored();
    const QRectF target =
        QRectF(Map(Point{to.left, to.top}), Map(Point{to.right, to.bottom})).normalized();
    m_painter.save();
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    m_painter.drawImage(target, rows);
    m_painter.restore();
}

void QtCanvas::ClipTo(const Rect& r) {
    Flush();
    // Only the first clip saves the painter, so one restore in ClipOff undoes any number of ClipTo
    // calls.
    if (!m_clipped) {
        m_painter.save();
        m_clipped = true;
    }
    const QRectF area =
        QRectF(Map(Point{r.left, r.top}), Map(Point{r.right, r.bottom})).normalized();
    // Later calls can only narrow the area. ReplaceClip serves the case where there is nothing yet
    // to intersect with.
    m_painter.setClipRect(area, m_painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    ClipChanged();
}

void QtCanvas::ClipOff() {
    // Held-back drawing must go out while its clip is still in force.
    Flush();
    if (!m_clipped)
        return;
    m_painter.restore();
    m_clipped = false;
    // The pen and brush as this canvas holds them.
    ApplyPen();
    m_painter.setBrush(ToQColor(m_brush));
    ClipChanged();
}

// ---- marker stamps ----

bool MarkerStamps::Key::operator<(const Key& o) const {
    // Compares everything that changes how a stamp looks, so two different markers cannot share
    // one.
    return std::tie(w, h, pad, penWidth, pen, brush) <
           std::tie(o.w, o.h, o.pad, o.penWidth, o.pen, o.brush);
}

// Returns a marker's picture, drawing it only the first time. The reference stays good until a
// later call finds the cache full and clears it, so use it before asking for another stamp.
const QImage& MarkerStamps::Get(int w, int h, int pad, const Pen& pen, ColorRef brush,
                                const QPen& qpen, const QBrush& qbrush) {
    const Key key{w, h, pad, pen.width, pen.color, brush};
    auto it = m_stamps.find(key);
    if (it != m_stamps.end())
        return it->second;
    if (m_stamps.size() >= kMaxStamps)
        m_stamps.clear();
    // An outline of width w touches w + 1 pixels, and pad leaves room for the pen on each side: w
    // of 6 with a pad of 1 needs 9 pixels.
    QImage stamp(w + 1 + 2 * pad, h + 1 + 2 * pad, QImage::Format_ARGB32_Premultiplied);
    stamp.fill(Qt::transparent);
    {
        // The inner block ends the painter before the stamp is moved into the cache.
        QPainter p(&stamp);
        p.setPen(qpen);
        p.setBrush(qbrush);
        p.drawEllipse(QRectF(pad, pad, w, h));
    }
    return m_stamps.emplace(key, std::move(stamp)).first->second;
}

// ---- screen ----

ScreenCanvas::ScreenCanvas(QPainter& painter, MarkerStamps* stamps, HeldPicture* hold,
                           MirroredArea* mirror)
    : QtCanvas(painter, 1.0), m_stamps(stamps != nullptr ? *stamps : m_ownStamps) {
    // On an RGB32 surface with no transform, markers go straight into the
    // pixels, within the painter's clip (which the screen never changes).
    auto* image = dynamic_cast<QImage*>(painter.device());
    if (image != nullptr && image->format() == QImage::Format_RGB32 &&
        painter.worldTransform().type() == QTransform::TxNone) {
        m_surface = image;
        m_clip =
            painter.hasClipping() ? painter.clipRegion() & image->rect() : QRegion(image->rect());
        m_hold = hold;
        m_mirror = mirror;
    }
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    Begin();
}

// The queue has to be emptied here: by the time the base destructor runs, this class's members are
// gone and the clip may be lifted.
ScreenCanvas::~ScreenCanvas() {
    if (m_painter.isActive())
        Flush();
}

// Direct pixel writes do not pass through the painter, so m_clip must follow the painter's clip.
void ScreenCanvas::ClipChanged() {
    if (m_surface != nullptr)
        m_clip = m_painter.hasClipping() ? m_painter.clipRegion() & m_surface->rect()
                                         : QRegion(m_surface->rect());
}

void ScreenCanvas::RealizeHeld() {
    if (m_hold != nullptr && !m_hold->Empty())
        m_hold->Realize(*m_surface);
}

void ScreenCanvas::BeforeDrawing() {
    RealizeHeld();
    if (m_mirror != nullptr && !m_mirror->area.isEmpty()) {
        const QRegion part = m_mirror->area & m_clip;
        if (!part.isEmpty())
            m_mirror->fetch(part);
    }
}

void ScreenCanvas::Covered(const QRegion& area) {
    if (m_mirror != nullptr && !m_mirror->area.isEmpty())
        m_mirror->area -= area & m_clip;
}

void ScreenCanvas::Flush() {
    if (!m_pendingFill.isEmpty()) {
        RealizeHeld();  // the fill lies over it
        Covered(m_pendingFill);
        m_painter.fillRect(m_pendingFill, m_pendingFillColor);
        m_pendingFill = QRect();
    }
    if (m_pendingLines.empty())
        return;
    BeforeDrawing();
    m_painter.drawLines(m_pendingLines.data(), static_cast<int>(m_pendingLines.size()));
    m_pendingLines.clear();
}

QRectF ScreenCanvas::ShapeBox(const Rect& box) const {
    const QPoint tl = MapPixel(Point{box.left, box.top});
    // The box excludes its right and bottom edges, but Qt's outline covers one pixel more than its
    // width. A box from 0 to 10 becomes a width of 9 and covers pixels 0 to 9.
    return QRectF(tl.x(), tl.y(), box.Width() - 1, box.Height() - 1);
}

void ScreenCanvas::ApplyPen() {
    QPen pen(ToQColor(m_pen.color));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setWidth(std::max(1, m_pen.width));
    m_painter.setPen(pen);
}

void ScreenCanvas::FillRect(const Rect& r, ColorRef color) {
    // Only one fill can be held back, so an earlier one is drawn now.
    Flush();
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    // Held back: a picture drawn next covers part of it (the paint fills the
    // view, then draws the picture over it).
    m_pendingFill = QRect(MapPixel(Point{r.left, r.top}), QSize(r.Width(), r.Height()));
    m_pendingFillColor = ToQColor(color);
}

void ScreenCanvas::LineTo(Point p) {
    BeforeDrawing();
    const QLine line(MapPixel(m_current), MapPixel(p));
    if (!SurfaceLine(line))
        m_pendingLines.push_back(line);  // drawn together at the next Flush
    m_current = p;
}

bool ScreenCanvas::SurfaceLine(const QLine& line) {
    // One-pixel lines with both ends inside the area being painted go
    // straight into the surface's pixels (Bresenham, both ends drawn).
    if (m_surface == nullptr || m_pen.width > 1)
        return false;
    const QPoint a = line.p1(), b = line.p2();
    const QRect bounds = m_clip.boundingRect();
    // If both ends are within the bounding rectangle, so is every pixel between them, and the loop
    // needs no check against the image's edges.
    if (!bounds.contains(a) || !bounds.contains(b))
        return false;
    // A clip made of several rectangles can have gaps inside its bounds, so only then is each
    // pixel tested.
    const bool oneRect = m_clip.rectCount() == 1;
    const quint32 color = 0xFF000000u | (static_cast<quint32>(RedOf(m_pen.color)) << 16) |
                          (static_cast<quint32>(GreenOf(m_pen.color)) << 8) |
                          static_cast<quint32>(BlueOf(m_pen.color));
    uchar* base = m_surface->bits();
    const qsizetype bpl = m_surface->bytesPerLine();
    int x = a.x(), y = a.y();
    const int dx = std::abs(b.x() - x), sx = x < b.x() ? 1 : -1;
    const int dy = -std::abs(b.y() - y), sy = y < b.y() ? 1 : -1;
    // From (0,0) to (3,1) dx is 3, dy is -1 and err starts at 2. The loop draws (0,0), (1,0),
    // (2,1) and (3,1), stepping y once, when 2 * err has dropped to 2.
    int err = dx + dy;
    for (;;) {
        if (oneRect || m_clip.contains(QPoint(x, y)))
            reinterpret_cast<quint32*>(base + static_cast<std::ptrdiff_t>(y) * bpl)[x] = color;
        if (x == b.x() && y == b.y())
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    return true;
}

void ScreenCanvas::Polyline(const Point* points, int count) {
    Flush();
    if (points == nullptr || count < 2)
        return;
    BeforeDrawing();
    QVarLengthArray<QPoint, 300> mapped(count);
    const QRect bounds = m_surface != nullptr ? m_clip.boundingRect() : QRect();
    bool direct = m_surface != nullptr && m_pen.width <= 1;
    for (int i = 0; i < count; ++i) {
        mapped[i] = MapPixel(points[i]);
        direct = direct && bounds.contains(mapped[i]);
    }
    if (direct) {
        for (int i = 0; i + 1 < count; ++i)
            SurfaceLine(QLine(mapped[i], mapped[i + 1]));
    } else {
        m_painter.drawPolyline(mapped.data(), count);
    }
}

void ScreenCanvas::Ellipse(const Rect& box) {
    Flush();
    BeforeDrawing();
    const QRectF r = ShapeBox(box);
    constexpr double kFar = 1 << 24;  // beyond it QPainter does the clipping
    if (r.width() >= 0 && r.height() >= 0 && r.width() <= kMaxStamp && r.height() <= kMaxStamp &&
        std::abs(r.x()) < kFar && std::abs(r.y()) < kFar) {
        const int pad = std::max(1, m_pen.width);
        const QImage& stamp =
            m_stamps.Get(static_cast<int>(r.width()), static_cast<int>(r.height()), pad, m_pen,
                         m_brush, m_painter.pen(), m_painter.brush());
        const QPoint at(static_cast<int>(r.x()) - pad, static_cast<int>(r.y()) - pad);
        if (m_surface != nullptr)
            StampOnSurface(stamp, at);
        else
            m_painter.drawImage(at, stamp);
        return;
    }
    m_painter.drawEllipse(r);
}

void ScreenCanvas::StampOnSurface(const QImage& stamp, QPoint at) {
    // Straight into the pixels, within the clip; the stamp is opaque or
    // transparent pixel by pixel (no antialiasing on the screen).
    const QRect box(at, stamp.size());
    for (const QRect& clip : m_clip) {
        // Outside the clip this is an empty rectangle, whose bottom lies above its top, and the
        // loops do not run.
        const QRect r = clip & box;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const auto* src = reinterpret_cast<const quint32*>(stamp.constScanLine(y - at.y()));
            auto* dst = reinterpret_cast<quint32*>(m_surface->scanLine(y));
            for (int x = r.left(); x <= r.right(); ++x) {
                const quint32 p = src[x - at.x()];
                const quint32 alpha = p >> 24;
                if (alpha == 255) {
                    dst[x] = p;
                } else if (alpha != 0) {
                    const QRgb d = dst[x];
                    auto mix = [&](int shift) {
                        // The stamp's colours are already multiplied by alpha, so only the
                        // background is weighted. With 100 at alpha 128 over 200, the background
                        // gives (200 * 127 + 127) / 255 = 100, and the sum is 200.
                        const quint32 c = ((p >> shift) & 0xFF) +
                                          (((d >> shift) & 0xFF) * (255 - alpha) + 127) / 255;
                        return std::min<quint32>(c, 255) << shift;
                    };
                    dst[x] = 0xFF000000u | mix(16) | mix(8) | mix(0);
                }
            }
        }
    }
}

void ScreenCanvas::Rectangle(const Rect& box) {
    Flush();
    BeforeDrawing();
    m_painter.drawRect(ShapeBox(box));
}

void ScreenCanvas::DrawPicture(int x, int y, int width, int height, const std::uint8_t* bits,
                               int stride) {
    if (bits == nullptr || width <= 0 || height <= 0 || stride < width * 3) {
        Flush();
        return;
    }
    if (m_surface == nullptr) {
        Flush();
        BeforeDrawing();
        DrawRowsThroughPainter(Map(Point{x, y}), width, height, bits, stride);
        return;
    }
    // Straight into the surface, bottom-up rows turned upright on the way,
    // within the clip: no intermediate image.
    const QPoint at = MapPixel(Point{x, y});
    const QRect target = QRect(at, QSize(width, height)) & m_surface->rect();
    RealizeHeld();  // a picture held before lies under this one
    Covered(target);
    if (!m_pendingFill.isEmpty()) {
        // Only what the picture leaves of the held-back fill.
        const QRegion left = QRegion(m_pendingFill) - QRegion(target);
        Covered(left);
        for (const QRect& r : left)
            m_painter.fillRect(r, m_pendingFillColor);
        m_pendingFill = QRect();
    }
    Flush();
    const QRegion area = m_clip & target;
    if (m_hold != nullptr) {
        *m_hold = HeldPicture{bits, stride, height, at, area};
        return;
    }
    ConvertRows(*m_surface, area, at, height, bits, stride);
}

// ---- page ----

PageCanvas::PageCanvas(QPainter& painter, double dotsPerInch)
    : QtCanvas(painter, dotsPerInch / 1440.0) {
    // The scale turns twips, 1440 to the inch, into device dots. At 600 dpi one twip is about 0.42
    // dots, so smoothing helps where edges fall between dots.
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    Begin();
}

// Page y grows upwards and device y downwards, hence the minus sign. At 600 dpi with the origin at
// 0, y of -1440 lands 600 dots down.
QPointF PageCanvas::Map(Point p) const {
    return QPointF((p.x - m_origin.x) * m_scale,
                   -(static_cast<double>(p.y) - m_origin.y) * m_scale);
}

// Uses the full box, without the one-pixel cut that the screen makes, since coordinates here are
// fractional.
QRectF PageCanvas::ShapeBox(const Rect& box) const {
    return QRectF(Map(Point{box.left, box.top}), Map(Point{box.right, box.bottom})).normalized();
}

void PageCanvas::ApplyPen() {
    QPen pen(ToQColor(m_pen.color));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    // A pen of one unit is the device's thinnest line (one printer dot, a
    // hairline in a PDF viewer at any zoom).
    if (m_pen.width <= 1)
        pen.setWidth(0);
    else
        pen.setWidthF(m_pen.width * m_scale);
    m_painter.setPen(pen);
}

void PageCanvas::FillRect(const Rect& r, ColorRef color) {
    // Drawn at once; unlike the screen, the page holds no fill back.
    m_painter.fillRect(ShapeBox(r), ToQColor(color));
}

void PageCanvas::LineTo(Point p) {
    m_painter.drawLine(Map(m_current), Map(p));
    m_current = p;
}

void PageCanvas::Polyline(const Point* points, int count) {
    if (points == nullptr || count < 2)
        return;
    // Points stay fractional so that curves keep the printer's full resolution; up to 300 need no
    // heap memory.
    QVarLengthArray<QPointF, 300> mapped(count);
    for (int i = 0; i < count; ++i)
        mapped[i] = Map(points[i]);
    m_painter.drawPolyline(mapped.data(), count);
}

void PageCanvas::Ellipse(const Rect& box) {
    m_painter.drawEllipse(ShapeBox(box));
}

void PageCanvas::Rectangle(const Rect& box) {
    m_painter.drawRect(ShapeBox(box));
}

void PageCanvas::DrawPicture(int x, int y, int width, int height, const std::uint8_t* bits,
                             int stride) {
    if (bits == nullptr || width <= 0 || height <= 0 || stride < width * 3)
        return;
    // One picture pixel becomes one twip here; StretchPicture is the way to fit a picture to a
    // given box.
    DrawRowsThroughPainter(Map(Point{x, y}), width, height, bits, stride);
}
