// Canvases for tests and benchmarks: one that ignores every drawing call and
// one that keeps the pictures drawn on it (position and bits). The canvas
// that records every call is the headless shell's RecordingCanvas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/canvas.h"

struct DrawnPicture {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<std::uint8_t> bits;  // height rows of stride bytes, bottom-up
};

class NullCanvas : public Canvas {
public:
    void FillRect(const Rect&, ColorRef) override {}
    void SetPen(const Pen&) override {}
    void SetBrush(ColorRef) override {}
    void MoveTo(Point) override {}
    void LineTo(Point) override {}
    void Polyline(const Point*, int) override {}
    void Ellipse(const Rect&) override {}
    void Rectangle(const Rect&) override {}
    void TextOut(Point, const std::string&) override {}
    void DrawTextWordBreak(const Rect&, const std::string&) override {}
    void SetFont(const FontDesc&) override {}
    int MaxCharWidth() override { return 8; }
    void SetWindowOrigin(Point) override {}
    void DrawPicture(int, int, int, int, const std::uint8_t*, int) override {}
    void StretchPicture(const Rect&, int, int, const std::uint8_t*, int) override {}
    void ClipTo(const Rect&) override {}
    void ClipOff() override {}
};

class PictureCanvas : public NullCanvas {
public:
    std::vector<DrawnPicture> pictures;

    void DrawPicture(int x, int y, int width, int height, const std::uint8_t* bits,
                     int stride) override {
        DrawnPicture p{x, y, width, height, stride, {}};
        p.bits.assign(bits, bits + static_cast<std::size_t>(stride) * height);
        pictures.push_back(std::move(p));
    }
};
