#include "tracking/grey_picture.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "base/picture_budget.h"

GreyPicture GreyFromBottomUpBgr(const std::uint8_t* bits, int width, int height, int stride) {
    GreyPicture grey;
    if (bits == nullptr || !FitsPictureBudget(width, height, 3) || stride < width * 3)
        return grey;
    grey.width = width;
    grey.height = height;
    grey.bytes.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Read only: OpenCV takes a non-const pointer but only reads the source.
    const cv::Mat bgr(height, width, CV_8UC3, const_cast<std::uint8_t*>(bits),
                      static_cast<std::size_t>(stride));
    cv::Mat upsideDown;
    cv::cvtColor(bgr, upsideDown, cv::COLOR_BGR2GRAY);  // ITU-R BT.601 weights
    cv::Mat upright(height, width, CV_8UC1, grey.bytes.data(), static_cast<std::size_t>(width));
    cv::flip(upsideDown, upright, 0);
    return grey;
}
