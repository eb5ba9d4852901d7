// The still picture as held by the view: bottom-up rows of blue, green, red,
// unpadded. The readers return top-down red-green-blue blocks; SwapRedBlue and
// FlipRows turn one layout into the other.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

using PixelBlock = std::unique_ptr<std::uint8_t[]>;

bool SwapRedBlue(std::uint8_t* buffer, int width, int height);
bool FlipRows(std::uint8_t* buffer, int rowBytes, int rows);
// Copy with rows padded to stride = ((width * 24 + 31) / 32) * 4; stride is
// written only on success. Null for a null buffer or a failed allocation.
PixelBlock MakeAlignedCopy(const std::uint8_t* buffer, int width, int height, int& stride);

// What a reader says when a picture would not fit the picture budget
// (base/picture_budget.h): "Picture too large: W x H pixels, more than 256 MiB".
std::string PictureTooLargeMessage(long long width, long long height);
