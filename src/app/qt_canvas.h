// Canvas on a QPainter, in two mappings: the view's surface in client pixels
// (x right, y down, rectangles exclusive of their right and bottom edges as
// the view's rectangles are), and the printed page in twips (1/1440 inch,
// y up from the top-left corner of the printable area).
//
// Texts are always drawn upright: coordinates are mapped by hand to device
// pixels rather than through a flipped painter transform.
#pragma once

#include <QFont>
#include <QImage>
#include <QLine>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <vector>

#include "image/canvas.h"

class QtCanvas : public Canvas {
public:
    // Client pixels on `painter` (the view's surface or a widget).
    static QtCanvas Screen(QPainter& painter) { return QtCanvas(painter, false, 1.0); }
    // Twips on a painter whose device has `dotsPerInch` device pixels per inch.
    static QtCanvas Page(QPainter& painter, double dotsPerInch) {
        return QtCanvas(painter, true, dotsPerInch / 1440.0);
    }

    ~QtCanvas() override;
    QtCanvas(QtCanvas&&) = default;
    // Draws the lines gathered so far (LineTo on the screen gathers them).
    void Flush();

    void FillRect(const Rect& r, ColorRef color) override;
    void SetPen(const Pen& pen) override;
    void SetBrush(ColorRef color) override;
    void MoveTo(Point p) override;
    void LineTo(Point p) override;
    void Polyline(const Point* points, int count) override;
    void Ellipse(const Rect& box) override;
    void Rectangle(const Rect& box) override;
    void TextOut(Point at, const std::string& text) override;
    void DrawTextWordBreak(const Rect& r, const std::string& text) override;
    void SetFont(const FontDesc& font) override;
    int MaxCharWidth() override;
    void SetWindowOrigin(Point origin) override;
    void DrawPicture(int x, int y, int width, int height, const std::uint8_t* bits,
                     int stride) override;
    void StretchPicture(const Rect& to, int width, int height, const std::uint8_t* bits,
                        int stride) override;
    void ClipTo(const Rect& r) override;
    void ClipOff() override;

    static QColor ToQColor(ColorRef c);
    // Bottom-up blue-green-red rows of a picture whose top-left corner is at
    // `at`, into the area of an RGB32 surface, turned upright on the way.
    static void ConvertRows(QImage& surface, const QRegion& area, QPoint at, int height,
                            const std::uint8_t* bits, int stride);

private:
    QtCanvas(QPainter& painter, bool page, double scale);
    QPointF Map(Point p) const;
    QPoint MapPixel(Point p) const;
    // A shape's box on the device: exclusive of its right and bottom edge on
    // the screen, the corners' rectangle on the page.
    QRectF ShapeBox(const Rect& box) const;
    void ApplyPen();
    // The ellipse of a w x h box with the current pen and brush, rendered
    // once into an image with `pad` pixels around it.
    const QImage& MarkerStamp(int w, int h, int pad);
    static constexpr int kMaxStamp = 32;
    void StampOnSurface(const QImage& stamp, QPoint at);
    // Draws a one-pixel line into the surface; false when it must go
    // through QPainter (no surface, a wider pen, an end outside the clip).
    bool SurfaceLine(const QLine& line);

    QPainter& m_painter;
    bool m_page;
    double m_scale;  // device pixels per logical unit
    Point m_origin{};
    Point m_current{};
    Pen m_pen{};
    ColorRef m_brush = 0xFFFFFF;
    FontDesc m_font{};
    std::vector<QLine> m_pendingLines;
    QImage* m_surface = nullptr;  // the screen's pixels when they can be written directly
    QRegion m_clip;
    bool m_clipped = false;  // ClipTo saved the painter's state
    QRect m_pendingFill;     // a screen fill not drawn yet
    QColor m_pendingFillColor;
};
