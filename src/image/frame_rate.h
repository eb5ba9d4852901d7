// The frame rate a film was filmed at, from the presentation timestamps of
// its pictures. Phones film at a variable rate: the intervals between
// pictures then differ, and the film's own mean rate is shown beside the
// frame number.
#pragma once

#include <cstdint>
#include <vector>

struct FrameRateInfo {
    bool variable = false;  // some interval differs from the mean by more than 1 %
    double meanRate = 0.0;  // pictures a second; 0 when fewer than two pictures
};

// From the timestamps of the pictures in presentation order (increasing),
// in units of timeBaseNum / timeBaseDen seconds. An interval counts as
// different when it is more than 1 % of the mean interval away from it and,
// where a picture lasts two units or more, more than the one unit that the
// rounding of timestamps gives.
FrameRateInfo AnalyseFrameRate(const std::vector<std::int64_t>& timestamps, int timeBaseNum,
                               int timeBaseDen);
