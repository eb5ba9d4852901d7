// A grey picture as the tracker reads it: one byte per pixel, rows top-down,
// `width` bytes each, no padding.
#pragma once

#include <cstdint>
#include <vector>

struct GreyPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;  // width x height

    bool Empty() const { return width <= 0 || height <= 0 || bytes.empty(); }
    std::int64_t ByteCount() const { return static_cast<std::int64_t>(bytes.size()); }
};

// The grey of a picture held as bottom-up rows of blue, green, red bytes,
// `stride` bytes a row (the layout of the still picture and of a drawn film
// frame), turned upright. Empty when the size is not positive or does not fit
// the picture budget.
GreyPicture GreyFromBottomUpBgr(const std::uint8_t* bits, int width, int height, int stride);

// OpenCV's threads for the tracker: a few, so that its workers, which spin
// between tasks, do not take the cores the film's read-ahead needs. Set once
// for the process (OpenCV is this layer's alone); the grey conversion, which
// comes before any tracking, makes sure of it.
inline constexpr int kTrackingThreads = 2;
void UseTrackingThreads();
