#include "image/frame_rate.h"

#include <algorithm>
#include <cmath>

FrameRateInfo AnalyseFrameRate(const std::vector<std::int64_t>& timestamps, int timeBaseNum,
                               int timeBaseDen) {
    FrameRateInfo info;
    if (timestamps.size() < 2 || timeBaseNum <= 0 || timeBaseDen <= 0)
        return info;
    const double span = static_cast<double>(timestamps.back() - timestamps.front());
    if (!(span > 0.0))
        return info;
    const double intervals = static_cast<double>(timestamps.size() - 1);
    const double mean = span / intervals;
    info.meanRate = intervals / (span * timeBaseNum / timeBaseDen);
    // Timestamps rounded to a coarse time base (milliseconds at 30 or 240
    // frames a second) give intervals one unit apart at a constant rate. Where
    // a picture lasts under two units the timestamps count pictures and are
    // not rounded: there a unit is a real difference.
    const double allowed = 0.01 * mean + (mean >= 2.0 ? 1.0 : 0.0);
    for (std::size_t i = 1; i < timestamps.size(); ++i) {
        const double interval = static_cast<double>(timestamps[i] - timestamps[i - 1]);
        if (std::fabs(interval - mean) > allowed) {
            info.variable = true;
            break;
        }
    }
    return info;
}
