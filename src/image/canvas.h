// The drawing surface the view paints and prints on. Stateful like a device
// context: the current pen outlines shapes and draws lines, the current brush
// fills ellipses and rectangles. The app implements it on QPainter; tests
// record the calls.
#pragma once

#include <cstdint>
#include <string>

#include "base/geometry.h"

struct Pen {
    int width = 1;
    ColorRef color = 0;  // solid pens only
    friend bool operator==(const Pen&, const Pen&) = default;
};

struct FontDesc {
    std::string face = "Courier New";
    int height = 0;  // character height in logical units
    int weight = 400;
    friend bool operator==(const FontDesc&, const FontDesc&) = default;
};

class Canvas {
public:
    virtual ~Canvas() = default;

    // Fills r with a solid colour (no outline).
    virtual void FillRect(const Rect& r, ColorRef color) = 0;
    // The pen used by MoveTo/LineTo, Polyline and shape outlines.
    // The default pen is Pen{1, black}.
    virtual void SetPen(const Pen& pen) = 0;
    // The brush that fills Ellipse and Rectangle.
    virtual void SetBrush(ColorRef color) = 0;
    virtual void MoveTo(Point p) = 0;
    virtual void LineTo(Point p) = 0;
    virtual void Polyline(const Point* points, int count) = 0;
    // Ellipse inscribed in the box (left, top, right, bottom).
    virtual void Ellipse(const Rect& box) = 0;
    virtual void Rectangle(const Rect& box) = 0;

    // Text (UTF-8) with its top-left corner at `at`.
    virtual void TextOut(Point at, const std::string& text) = 0;
    // Text broken at words inside r ("&" marks a mnemonic, "&&" prints "&").
    virtual void DrawTextWordBreak(const Rect& r, const std::string& text) = 0;
    virtual void SetFont(const FontDesc& font) = 0;
    // Widest character of the current font, in logical units.
    virtual int MaxCharWidth() = 0;
    // Logical point that maps to the device origin (printing).
    virtual void SetWindowOrigin(Point origin) = 0;

    // Draws a picture of width x height pixels at its natural size with its
    // top-left corner at (x, y). `bits` holds bottom-up rows of blue, green,
    // red bytes, each row `stride` bytes long.
    virtual void DrawPicture(int x, int y, int width, int height, const std::uint8_t* bits,
                             int stride) = 0;
    // The same picture stretched over the box `to` (logical units, left and
    // top to right and bottom), smoothly at the device's own resolution.
    virtual void StretchPicture(const Rect& to, int width, int height, const std::uint8_t* bits,
                                int stride) = 0;
    // Everything drawn from here on is clipped to `r` as well (logical
    // units), until ClipOff.
    virtual void ClipTo(const Rect& r) = 0;
    virtual void ClipOff() = 0;
};
