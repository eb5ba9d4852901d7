// Plain geometry types shared by every layer: integer client-pixel points and
// rectangles (x to the right, y downwards) and colours in the 0x00BBGGRR form
// (red in the low byte), as the analysis stores them.
#pragma once

#include <cstdint>

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Drawing with values a file may hold (coordinates at the ends of the int
// range): arithmetic is done in 64 bits or doubles, and only what is handed to
// a drawing call is held at the ends of the int range.
constexpr std::int32_t SaturateToInt32(std::int64_t v) {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(v);
}
// Truncation toward zero, as the C conversion does, held at the int range's
// ends; not-a-number gives 0.
constexpr std::int32_t TruncateToInt32(double v) {
    if (v != v)
        return 0;
    if (!(v > -2147483648.0))
        return INT32_MIN;
    if (!(v < 2147483648.0))
        return INT32_MAX;
    return static_cast<std::int32_t>(v);
}
// The square (x - r, y - r, x + r, y + r) around p.
constexpr Rect BoxAround(Point p, std::int64_t r) {
    return Rect{SaturateToInt32(std::int64_t{p.x} - r), SaturateToInt32(std::int64_t{p.y} - r),
                SaturateToInt32(std::int64_t{p.x} + r), SaturateToInt32(std::int64_t{p.y} + r)};
}

// Colour with red in bits 0..7, green in 8..15, blue in 16..23.
using ColorRef = std::uint32_t;

constexpr ColorRef MakeRgb(int r, int g, int b) {
    return static_cast<ColorRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(ColorRef c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int GreenOf(ColorRef c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int BlueOf(ColorRef c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
