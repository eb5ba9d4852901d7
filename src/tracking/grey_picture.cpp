#include "tracking/grey_picture.h"

#include <algorithm>
#include <mutex>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "base/picture_budget.h"

namespace {

std::once_flag g_threadsSet;

// Rows converted at a time: a band's grey rows stay in the cache while they
// are turned upright.
constexpr int kBandRows = 16;

}  // namespace

void UseTrackingThreads() {
    std::call_once(g_threadsSet, [] { cv::setNumThreads(kTrackingThreads); });
}

GreyPicture GreyFromBottomUpBgr(const std::uint8_t* bits, int width, int height, int stride) {
    UseTrackingThreads();
    GreyPicture grey;
    if (bits == nullptr || !FitsPictureBudget(width, height, 3) || stride < width * 3)
        return grey;
    grey.width = width;
    grey.height = height;
    grey.bytes.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Band by band, straight into the upright rows: source rows [y0, y1)
    // (bottom-up) are upright rows [height - y1, height - y0), reversed.
    const int bands = (height + kBandRows - 1) / kBandRows;
    cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range& range) {
        for (int b = range.start; b < range.end; ++b) {
            const int y0 = b * kBandRows;
            const int rows = std::min(kBandRows, height - y0);
            // Read only: OpenCV takes a non-const pointer but only reads it.
            const cv::Mat bgr(
                rows, width, CV_8UC3,
                const_cast<std::uint8_t*>(bits) + static_cast<std::size_t>(y0) * stride,
                static_cast<std::size_t>(stride));
            cv::Mat upright(
                rows, width, CV_8UC1,
                grey.bytes.data() + static_cast<std::size_t>(height - y0 - rows) * width,
                static_cast<std::size_t>(width));
            cv::cvtColor(bgr, upright, cv::COLOR_BGR2GRAY);  // ITU-R BT.601 weights
            cv::flip(upright, upright, 0);
        }
    });
    return grey;
}
