#include "tracking/grey_picture.h"

#include "base/picture_budget.h"

GreyPicture GreyFromBottomUpBgr(const std::uint8_t* bits, int width, int height, int stride) {
    GreyPicture grey;
    if (bits == nullptr || !FitsPictureBudget(width, height, 1) || stride < width * 3)
        return grey;
    grey.width = width;
    grey.height = height;
    grey.bytes.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = bits + static_cast<std::ptrdiff_t>(height - 1 - y) * stride;
        std::uint8_t* dst = grey.bytes.data() + static_cast<std::ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x, src += 3) {
            // ITU-R BT.601 weights in 1/256: blue 29, green 150, red 77.
            dst[x] =
                static_cast<std::uint8_t>((29 * src[0] + 150 * src[1] + 77 * src[2] + 128) >> 8);
        }
    }
    return grey;
}
