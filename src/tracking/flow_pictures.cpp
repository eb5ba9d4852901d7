/*
 * Checks positions and picture sizes, lends a picture's bytes to OpenCV without copying them, and
 * correlates patches of two pictures. Wrap checks nothing itself, so WellFormed has to hold first,
 * and the picture must outlive the matrix.
 */
#include "tracking/flow_pictures.h"

#include <cmath>

#include <opencv2/imgproc.hpp>

bool Inside(const GreyPicture& picture, double x, double y) {
    // The far edge is the centre of the last pixel: at width 640, x = 639 is inside and 639.5 is
    // not.
    return std::isfinite(x) && std::isfinite(y) && x >= 0.0 && y >= 0.0 &&
           x <= picture.width - 1.0 && y <= picture.height - 1.0;
}

bool WellFormed(const GreyPicture& p) {
    return !p.Empty() && p.ByteCount() == static_cast<std::int64_t>(p.width) * p.height;
}

cv::Mat Wrap(const GreyPicture& picture) {
    // Read only: OpenCV takes a non-const pointer but nothing here writes.
    return cv::Mat(picture.height, picture.width, CV_8UC1,
                   const_cast<std::uint8_t*>(picture.bytes.data()),
                   static_cast<std::size_t>(picture.width));
}

double Likeness(const cv::Mat& from, cv::Point2f a, const cv::Mat& to, cv::Point2f b, int side) {
    cv::Mat pa, pb;
    cv::getRectSubPix(from, cv::Size(side, side), a, pa, CV_32F);
    cv::getRectSubPix(to, cv::Size(side, side), b, pb, CV_32F);
    cv::Scalar ma, sa, mb, sb;
    cv::meanStdDev(pa, ma, sa);
    cv::meanStdDev(pb, mb, sb);
    if (sa[0] < 2.0)
        return 1.0;
    // A flat target under a textured start is no match; returning here also avoids dividing by
    // zero.
    if (sb[0] < 1e-6)
        return 0.0;
    const double n = static_cast<double>(side) * side;
    const double cross = cv::sum((pa - ma[0]).mul(pb - mb[0]))[0] / n;
    return cross / (sa[0] * sb[0]);
}
