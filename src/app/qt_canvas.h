// The canvases on a QPainter: ScreenCanvas for the view's surface in client
// pixels (x right, y down, rectangles exclusive of their right and bottom
// edges as the view's rectangles are), PageCanvas for the printed page in
// twips (1/1440 inch, y up from the top-left corner of the printable area).
// Texts are always drawn upright: coordinates are mapped by hand to device
// pixels rather than through a flipped painter transform.
#pragma once

#include <QFont>
#include <QImage>
#include <QLine>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <cstddef>
#include <functional>
#include <map>
#include <vector>

#include "image/canvas.h"

// What both canvases share: the painter, pen, brush, font, texts and origin.
class QtCanvas : public Canvas {
public:
    // Puts back the painter's clip that ClipTo narrowed.
    ~QtCanvas() override;

    void SetPen(const Pen& pen) override;
    void SetBrush(ColorRef color) override;
    void MoveTo(Point p) override { m_current = p; }
    void TextOut(Point at, const std::string& text) override;
    void DrawTextWordBreak(const Rect& r, const std::string& text) override;
    void SetFont(const FontDesc& font) override;
    int MaxCharWidth() override;
    void SetWindowOrigin(Point origin) override;
    void StretchPicture(const Rect& to, int width, int height, const std::uint8_t* bits,
                        int stride) override;
    void ClipTo(const Rect& r) override;
    void ClipOff() override;

    // Draws what is held back so far.
    virtual void Flush() {}

    static QColor ToQColor(ColorRef c);

protected:
    // `scale`: device pixels per logical unit.
    QtCanvas(QPainter& painter, double scale);
    // Pen, brush and font onto the painter; the constructors end with it.
    void Begin();
    virtual QPointF Map(Point p) const = 0;
    virtual void ApplyPen() = 0;
    // Bottom-up rows whose top-left corner maps to `at`, turned upright by
    // the painter's transform.
    void DrawRowsThroughPainter(QPointF at, int width, int height, const std::uint8_t* bits,
                                int stride);
    // The clip ClipTo or ClipOff left on the painter, for a canvas that
    // writes pixels itself.
    virtual void ClipChanged() {}
    // Before anything is drawn over what was drawn so far.
    virtual void BeforeDrawing() {}

    QPainter& m_painter;
    double m_scale;
    Point m_origin{};
    Point m_current{};
    Pen m_pen{};
    ColorRef m_brush = 0xFFFFFF;
    FontDesc m_font{};
    bool m_clipped = false;  // ClipTo saved the painter's state
};

// Markers rendered once and copied: the same small ellipse is drawn hundreds
// of times a paint. The view widget keeps one across paints.
class MarkerStamps {
public:
    // The ellipse of a w x h box drawn with `pen` and `brush`, `pad` pixels
    // of room around it.
    const QImage& Get(int w, int h, int pad, const Pen& pen, ColorRef brush, const QPen& qpen,
                      const QBrush& qbrush);

private:
    struct Key {
        int w, h, pad, penWidth;
        ColorRef pen, brush;
        bool operator<(const Key& o) const;
    };
    static constexpr std::size_t kMaxStamps = 512;
    std::map<Key, QImage> m_stamps;
};

// A picture drawn on the surface whose rows are not converted into it yet:
// the owner converts them on the way to the screen, writing the surface and
// the screen in one pass over the rows, or into the surface alone
// (Realize). The rows must stay as they are until then.
struct HeldPicture {
    const std::uint8_t* bits = nullptr;
    int stride = 0;
    int height = 0;
    QPoint at;     // the picture's top-left corner on the surface
    QRegion area;  // the surface pixels still to be converted
    bool Empty() const { return area.isEmpty(); }
    // Converts what is left into `surface`.
    void Realize(QImage& surface);
};

// Surface pixels whose current values lie elsewhere (the window's backing
// store) until they are fetched back: a canvas fetches what it is about to
// draw over and forgets what it paints whole.
struct MirroredArea {
    QRegion area;
    // Copies `part` (within `area`) back into the surface and takes it out
    // of `area`.
    std::function<void(const QRegion& part)> fetch;
};

class ScreenCanvas : public QtCanvas {
public:
    // Client pixels on `painter` (the view's surface or a widget). Markers
    // come from `stamps`, or from stamps of this canvas's own when null. With
    // `hold`, the last picture drawn on an RGB32 surface with nothing drawn
    // over it is left in `hold` instead of being converted.
    // With `mirror` too, pixels of its area are fetched before anything is
    // drawn over them.
    explicit ScreenCanvas(QPainter& painter, MarkerStamps* stamps = nullptr,
                          HeldPicture* hold = nullptr, MirroredArea* mirror = nullptr);
    ~ScreenCanvas() override;
    ScreenCanvas(const ScreenCanvas&) = delete;
    ScreenCanvas& operator=(const ScreenCanvas&) = delete;
    // Draws the fill held back and the lines gathered so far.
    void Flush() override;

    void FillRect(const Rect& r, ColorRef color) override;
    void LineTo(Point p) override;
    void Polyline(const Point* points, int count) override;
    void Ellipse(const Rect& box) override;
    void Rectangle(const Rect& box) override;
    void DrawPicture(int x, int y, int width, int height, const std::uint8_t* bits,
                     int stride) override;

    // Bottom-up blue-green-red rows of a picture whose top-left corner is at
    // `at`, into the area of an RGB32 surface, turned upright on the way.
    static void ConvertRows(QImage& surface, const QRegion& area, QPoint at, int height,
                            const std::uint8_t* bits, int stride);
    // One surface row of such a picture, columns left .. left + width - 1,
    // into the surface's pixels at `surfaceBits` (bytesPerLine `bpl`);
    // `pastCaches` for rows not read again soon.
    static void ConvertRow(uchar* surfaceBits, qsizetype bpl, QPoint at, int height,
                           const std::uint8_t* bits, int stride, int y, int left, int width,
                           bool pastCaches = false);
    // The conversions of `n` blue-green-red pixels to RGB32 it picks from:
    // the plain loop, and the byte shuffle where the processor has AVX2
    // (null where it has not).
    using RowConversion = void (*)(const std::uint8_t* src, quint32* dst, std::size_t n);
    static void BgrToRgb32Plain(const std::uint8_t* src, quint32* dst, std::size_t n);
    static RowConversion BgrToRgb32Shuffle();
    // The shuffle with stores that bypass the caches (null without AVX2).
    static RowConversion BgrToRgb32Streamed();

private:
    QPointF Map(Point p) const override { return MapPixel(p); }
    QPoint MapPixel(Point p) const { return QPoint(p.x - m_origin.x, p.y - m_origin.y); }
    // A shape's box on the screen: exclusive of its right and bottom edge.
    QRectF ShapeBox(const Rect& box) const;
    void ApplyPen() override;
    void ClipChanged() override;
    void BeforeDrawing() override;
    // Converts a held picture into the surface.
    void RealizeHeld();
    // What is about to be painted whole within the clip needs no fetching.
    void Covered(const QRegion& area);
    static constexpr int kMaxStamp = 32;
    void StampOnSurface(const QImage& stamp, QPoint at);
    // Draws a one-pixel line into the surface; false when it must go
    // through QPainter (no surface, a wider pen, an end outside the clip).
    bool SurfaceLine(const QLine& line);

    MarkerStamps m_ownStamps;
    MarkerStamps& m_stamps;
    std::vector<QLine> m_pendingLines;
    QImage* m_surface = nullptr;  // the screen's pixels when they can be written directly
    HeldPicture* m_hold = nullptr;
    MirroredArea* m_mirror = nullptr;
    QRegion m_clip;
    QRect m_pendingFill;  // a fill not drawn yet
    QColor m_pendingFillColor;
};

class PageCanvas : public QtCanvas {
public:
    // Twips on a painter whose device has `dotsPerInch` device pixels per inch.
    PageCanvas(QPainter& painter, double dotsPerInch);

    void FillRect(const Rect& r, ColorRef color) override;
    void LineTo(Point p) override;
    void Polyline(const Point* points, int count) override;
    void Ellipse(const Rect& box) override;
    void Rectangle(const Rect& box) override;
    void DrawPicture(int x, int y, int width, int height, const std::uint8_t* bits,
                     int stride) override;

private:
    QPointF Map(Point p) const override;
    // A shape's box on the page: the rectangle of its corners.
    QRectF ShapeBox(const Rect& box) const;
    void ApplyPen() override;
};
