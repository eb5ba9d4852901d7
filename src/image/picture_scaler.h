// A picture scaled as the view shows it: its part inside a client area, at a
// scale and offset, in the drawing layout (bottom-up rows of blue, green,
// red). Below 1x each client pixel is the exact mean of the picture pixels
// it covers, (sum + n / 2) / n; at 1x and above it is the picture pixel
// under its centre (nearest neighbour).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/geometry.h"
#include "image/band_workers.h"

// A picture in the drawing layout; `version` changes whenever the pixels
// behind `bits` may have changed.
struct PictureRows {
    const std::uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    std::uint64_t version = 0;
};

// Where the picture stands in the client area: client = picture x scale +
// (x, y), and the client rectangle that shows.
struct PicturePlacement {
    double scale = 1.0;
    double x = 0.0;
    double y = 0.0;
    Rect client{};
    friend bool operator==(const PicturePlacement&, const PicturePlacement&) = default;
};

// The scaled part of a picture inside the client area: its client rectangle
// and its rows (bottom-up, `stride` bytes). Empty when nothing shows.
struct ScaledPart {
    Rect at{};
    int stride = 0;
    std::vector<std::uint8_t> rows;
};

class PictureScaler {
public:
    // The most bands one picture is split into (on as many threads, the
    // caller's among them).
    static constexpr int kMostBands = 4;
    explicit PictureScaler(int bands = kMostBands);
    ~PictureScaler();
    PictureScaler(const PictureScaler&) = delete;
    PictureScaler& operator=(const PictureScaler&) = delete;

    // Makes `part` from `picture` placed by `at`. The spans and divisors of
    // a placement are kept for the next picture of the same size; the mean
    // of a large picture is split over a few helper threads kept for it.
    // One call at a time.
    void Scale(const PictureRows& picture, const PicturePlacement& at, ScaledPart& part);

private:
    struct Plan;
    std::unique_ptr<Plan> m_plan;
    BandWorkers m_workers;
};
