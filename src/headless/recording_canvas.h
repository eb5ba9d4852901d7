// A Canvas that records every call as an operation, for tests of the paint
// and for the replay runner's printed page.
#pragma once

#include <string>
#include <vector>

#include "image/canvas.h"

struct CanvasOp {
    enum Kind {
        FillRect,
        SetPen,
        SetBrush,
        MoveTo,
        LineTo,
        Polyline,
        Ellipse,
        Rectangle,
        TextOut,
        DrawTextWordBreak,
        SetFont,
        SetWindowOrigin,
        DrawPicture,
        StretchPicture,
        ClipTo,
        ClipOff,
    };
    Kind kind;
    Rect rect{};  // FillRect, Ellipse, Rectangle, DrawTextWordBreak, StretchPicture, ClipTo
    std::vector<Point> points;  // MoveTo/LineTo/TextOut/SetWindowOrigin/DrawPicture: one
    Pen pen{};                  // SetPen; for drawing ops, the pen then selected
    ColorRef color = 0;         // FillRect, SetBrush; for shapes, the brush then selected
    std::string text;           // TextOut, DrawTextWordBreak, SetFont face
    FontDesc font{};            // SetFont; for texts, the font then selected
    int width = 0, height = 0;  // DrawPicture, StretchPicture
    int stride = 0;             // DrawPicture, StretchPicture
};

class RecordingCanvas : public Canvas {
public:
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

    // What MaxCharWidth answers: a fixed fraction of the font height.
    int maxCharWidthPercent = 60;

    std::vector<CanvasOp> ops;
    void Clear() { ops.clear(); }
    // The ops of one kind, in order.
    std::vector<CanvasOp> OpsOf(CanvasOp::Kind kind) const;

private:
    Pen m_pen{1, 0};
    ColorRef m_brush = 0xFFFFFF;
    FontDesc m_font{};
};
