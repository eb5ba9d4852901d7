/*
 * Records drawing calls as a list of CanvasOp values instead of drawing them. Each call appends
 * one entry to ops, stamped with the pen, brush and font in force at that moment, so an entry can
 * be checked without replaying those before it. The three setters change that shared state and are
 * recorded themselves. OpsOf then picks out the entries of one kind.
 */
#include "headless/recording_canvas.h"

namespace {
// Value-initialised first, so the fields a call has no use for hold defaults rather than
// leftovers.
CanvasOp Make(CanvasOp::Kind kind, const Pen& pen, ColorRef brush, const FontDesc& font) {
    CanvasOp op{};
    op.kind = kind;
    op.pen = pen;
    op.color = brush;
    op.font = font;
    return op;
}
}  // namespace

void RecordingCanvas::FillRect(const Rect& r, ColorRef color) {
    // The fill colour takes the brush's place in this entry only. m_brush is untouched, so the
    // next entry shows the earlier brush again.
    CanvasOp op = Make(CanvasOp::FillRect, m_pen, color, m_font);
    op.rect = r;
    ops.push_back(op);
}

void RecordingCanvas::SetPen(const Pen& pen) {
    m_pen = pen;
    ops.push_back(Make(CanvasOp::SetPen, pen, m_brush, m_font));
}

void RecordingCanvas::SetBrush(ColorRef color) {
    m_brush = color;
    ops.push_back(Make(CanvasOp::SetBrush, m_pen, color, m_font));
}

void RecordingCanvas::MoveTo(Point p) {
    CanvasOp op = Make(CanvasOp::MoveTo, m_pen, m_brush, m_font);
    op.points = {p};
    ops.push_back(op);
}

void RecordingCanvas::LineTo(Point p) {
    CanvasOp op = Make(CanvasOp::LineTo, m_pen, m_brush, m_font);
    op.points = {p};
    ops.push_back(op);
}

void RecordingCanvas::Polyline(const Point* points, int count) {
    CanvasOp op = Make(CanvasOp::Polyline, m_pen, m_brush, m_font);
    // The points are copied, so the caller's array may go afterwards. A null array or a count of 0
    // or less still leaves an entry, with no points.
    if (points != nullptr && count > 0)
        op.points.assign(points, points + count);
    ops.push_back(op);
}

void RecordingCanvas::Ellipse(const Rect& box) {
    CanvasOp op = Make(CanvasOp::Ellipse, m_pen, m_brush, m_font);
    op.rect = box;
    ops.push_back(op);
}

void RecordingCanvas::Rectangle(const Rect& box) {
    CanvasOp op = Make(CanvasOp::Rectangle, m_pen, m_brush, m_font);
    op.rect = box;
    ops.push_back(op);
}

void RecordingCanvas::TextOut(Point at, const std::string& text) {
    CanvasOp op = Make(CanvasOp::TextOut, m_pen, m_brush, m_font);
    op.points = {at};
    op.text = text;
    ops.push_back(op);
}

void RecordingCanvas::DrawTextWordBreak(const Rect& r, const std::string& text) {
    CanvasOp op = Make(CanvasOp::DrawTextWordBreak, m_pen, m_brush, m_font);
    op.rect = r;
    // The top left corner is stored as a point too, so the position can be read from points[0] as
    // for TextOut. The text is kept whole, without line breaks worked out.
    op.points = {Point{r.left, r.top}};
    op.text = text;
    ops.push_back(op);
}

void RecordingCanvas::SetFont(const FontDesc& font) {
    m_font = font;
    CanvasOp op = Make(CanvasOp::SetFont, m_pen, m_brush, font);
    op.text = font.face;
    ops.push_back(op);
}

int RecordingCanvas::MaxCharWidth() {
    // An estimate from the font height, with the fraction cut off: height 16 at 60 percent gives
    // 9. This query adds no entry.
    return m_font.height * maxCharWidthPercent / 100;
}

void RecordingCanvas::SetWindowOrigin(Point origin) {
    // The origin is only noted: coordinates recorded later are not shifted by it.
    CanvasOp op = Make(CanvasOp::SetWindowOrigin, m_pen, m_brush, m_font);
    op.points = {origin};
    ops.push_back(op);
}

void RecordingCanvas::DrawPicture(int x, int y, int width, int height, const std::uint8_t*,
                                  int stride) {
    // The pixel pointer is never read, so the entry tells where and how large the picture was, not
    // what it showed.
    CanvasOp op = Make(CanvasOp::DrawPicture, m_pen, m_brush, m_font);
    op.points = {Point{x, y}};
    op.width = width;
    op.height = height;
    op.stride = stride;
    ops.push_back(op);
}

void RecordingCanvas::StretchPicture(const Rect& to, int width, int height, const std::uint8_t*,
                                     int stride) {
    CanvasOp op = Make(CanvasOp::StretchPicture, m_pen, m_brush, m_font);
    // rect is the destination, while width and height are those of the source picture.
    op.rect = to;
    op.width = width;
    op.height = height;
    op.stride = stride;
    ops.push_back(op);
}

void RecordingCanvas::ClipTo(const Rect& r) {
    // Clipping is not applied to the recording: later calls outside this rectangle still add their
    // entries.
    CanvasOp op = Make(CanvasOp::ClipTo, m_pen, m_brush, m_font);
    op.rect = r;
    ops.push_back(op);
}

void RecordingCanvas::ClipOff() {
    ops.push_back(Make(CanvasOp::ClipOff, m_pen, m_brush, m_font));
}

std::vector<CanvasOp> RecordingCanvas::OpsOf(CanvasOp::Kind kind) const {
    // Copies in call order, so changing them leaves ops as it is. A kind never recorded gives an
    // empty list.
    std::vector<CanvasOp> out;
    for (const CanvasOp& op : ops) {
        if (op.kind == kind)
            out.push_back(op);
    }
    return out;
}
