// Helpers the trackers share: grey pictures seen as OpenCV matrices, and the
// look of a marker compared between two pictures. Private to the tracking
// layer (OpenCV types).
#pragma once

#include <opencv2/core.hpp>

#include "tracking/grey_picture.h"

bool Inside(const GreyPicture& picture, double x, double y);
bool WellFormed(const GreyPicture& picture);
inline bool SameSize(const GreyPicture& a, const GreyPicture& b) {
    return a.width == b.width && a.height == b.height;
}
// The picture's bytes as a matrix, read only.
cv::Mat Wrap(const GreyPicture& picture);
// Zero-mean normalised correlation of the `side`-pixel patches around a and
// b; 1 when the patch around a is flat (nothing to compare).
double Likeness(const cv::Mat& from, cv::Point2f a, const cv::Mat& to, cv::Point2f b, int side);
