// Shared pieces of the fuzz targets: the input as a temporary file (the
// readers take paths, as the program does), and a canvas and message sink
// that take everything and keep nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/message_sink.h"
#include "image/canvas.h"

// The entry point every target defines (libFuzzer's).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Writes the input to a new file in the temporary folder with the given
// suffix (".bmp", ".avi", ...) and removes it when destroyed.
class TemporaryInput {
public:
    TemporaryInput(const std::uint8_t* data, std::size_t size, const std::string& suffix);
    ~TemporaryInput();
    TemporaryInput(const TemporaryInput&) = delete;
    TemporaryInput& operator=(const TemporaryInput&) = delete;
    const std::string& path() const { return m_path; }
    bool ok() const { return !m_path.empty(); }

private:
    std::string m_path;
};

class NullMessageSink : public MessageSink {
public:
    void ShowMessage(const std::string& text, MessageIcon, const std::string&) override {
        last = text;
        ++count;
    }
    std::string last;
    int count = 0;
};

// Draws nothing but touches every picture row it is given, so a picture
// shorter than it claims shows up under the address sanitizer.
class TouchingCanvas : public Canvas {
public:
    void FillRect(const Rect&, ColorRef) override {}
    void SetPen(const Pen&) override {}
    void SetBrush(ColorRef) override {}
    void MoveTo(Point) override {}
    void LineTo(Point) override {}
    void Polyline(const Point* points, int count) override;
    void Ellipse(const Rect&) override {}
    void Rectangle(const Rect&) override {}
    void TextOut(Point, const std::string&) override {}
    void DrawTextWordBreak(const Rect&, const std::string&) override {}
    void SetFont(const FontDesc&) override {}
    int MaxCharWidth() override { return 12; }
    void SetWindowOrigin(Point) override {}
    void DrawPicture(int x, int y, int width, int height, const std::uint8_t* bits,
                     int stride) override;
    void StretchPicture(const Rect&, int width, int height, const std::uint8_t* bits,
                        int stride) override {
        DrawPicture(0, 0, width, height, bits, stride);
    }
    void ClipTo(const Rect&) override {}
    void ClipOff() override {}
    std::uint64_t sum = 0;
};
