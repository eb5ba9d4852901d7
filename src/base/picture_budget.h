// The one budget for every picture the program holds (a still picture, a film
// frame, the paint surface): a picture whose buffer would exceed it is refused
// before anything is allocated. 256 MiB is Qt's own default image limit; an
// 8K picture (7680 x 4320 x 4 bytes) fits.
#pragma once

#include <cstdint>

inline constexpr std::int64_t kPictureBudgetBytes = std::int64_t{256} << 20;

// True when a picture of width x height pixels of `bytesPerPixel` bytes, each
// row padded to `rowAlign` bytes, fits the budget. Sizes must be positive.
constexpr bool FitsPictureBudget(std::int64_t width, std::int64_t height, int bytesPerPixel,
                                 int rowAlign = 1) {
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0 || rowAlign <= 0)
        return false;
    if (width > kPictureBudgetBytes || height > kPictureBudgetBytes)
        return false;
    const std::int64_t row = (width * bytesPerPixel + rowAlign - 1) / rowAlign * rowAlign;
    return row <= kPictureBudgetBytes / height;
}
