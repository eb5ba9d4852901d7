// A picture scaled as the view shows it: its part inside a client area, at a
// scale and offset, in the drawing layout (bottom-up rows of blue, green,
// red). Below 1x each client pixel is the exact mean of the picture pixels
// it covers, (sum + n / 2) / n; at 1x and above it is the picture pixel
// under its centre (nearest neighbour).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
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

// Told a picture's rows as they are made, top row first (a decoder's output).
class RowsArriving {
public:
    // Before the first row: where the picture's rows will be.
    virtual void Begin(const PictureRows& picture) = 0;
    // The top `rows` rows are final.
    virtual void Arrived(int rows) = 0;
    // After the last row (`whole`), or when the picture is given up; returns
    // once nothing reads its rows any more.
    virtual void End(bool whole) = 0;

protected:
    ~RowsArriving() = default;
};

class PictureScaler;
struct PictureRowSource;  // where a scaling reads its rows

// Scales a picture to a placement while it is being decoded, on a helper
// thread of its own, so that the scaled picture is ready about when the
// picture is. Begin, Arrived and End come from one thread.
class ScalingWhileMade : public RowsArriving {
public:
    ScalingWhileMade();
    ~ScalingWhileMade();
    ScalingWhileMade(const ScalingWhileMade&) = delete;
    ScalingWhileMade& operator=(const ScalingWhileMade&) = delete;

    // Where the next picture is scaled to (scale 0: it is not); before Begin.
    // The last picture scaled is forgotten.
    void ScaleTo(const PicturePlacement& at);
    // The last picture scaled whole to `at`, or null.
    const ScaledPart* Scaled(const PicturePlacement& at) const;
    // Pictures scaled whole (tests).
    int Count() const { return m_count; }

    void Begin(const PictureRows& picture) override;
    void Arrived(int rows) override;
    void End(bool whole) override;

private:
    void Loop();

    PicturePlacement m_next{0.0, 0.0, 0.0, Rect{}};
    std::unique_ptr<PictureScaler> m_scaler;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Under m_mutex.
    bool m_job = false;      // a picture to scale
    bool m_scaling = false;  // the helper reads its rows
    bool m_begun = false;    // Begin had the picture scaled, End not called yet
    bool m_dropped = false;  // the picture was given up
    bool m_quit = false;
    int m_arrived = 0;
    int m_wanted = 0;  // the rows the helper waits for (0: it does not wait)
    PictureRows m_picture{};
    PicturePlacement m_at{0.0, 0.0, 0.0, Rect{}};
    // The helper's while m_scaling, the caller's otherwise.
    ScaledPart m_part;
    bool m_valid = false;
    int m_count = 0;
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
    // One call at a time. With `rowsFinal`, the picture is still being made,
    // top row first: rowsFinal(n) returns once its top n rows are final, or
    // false when it is given up (`part` is then left empty); all is done on
    // the calling thread.
    void Scale(const PictureRows& picture, const PicturePlacement& at, ScaledPart& part,
               const std::function<bool(int)>& rowsFinal = {});

    // The same while the picture is made in bands of rows, in any order, on
    // the threads that make them, each band scaled while its rows are still
    // in that thread's cache. BeginBands before the first band (false: nothing
    // shows, `part` is left empty); BandMade once band `band`'s rows are
    // final, on the lane (0 to lanes - 1) that made it. A client row is
    // scaled by the first lane that finds every band under it made: once
    // every band is, `part` is whole.
    bool BeginBands(const PictureRows& picture, const PicturePlacement& at, ScaledPart& part,
                    const std::vector<int>& tops, int lanes);
    void BandMade(const PictureRows& picture, ScaledPart& part, int band, int lane);

    // The same from bands of the picture's rows made one at a time into
    // scratch of their own (the whole picture is never made): BeginRows
    // sizes `part` for a picture of width x height at `at`, with scratch for
    // `lanes` lanes (false: nothing shows); RowsUnder gives the picture rows
    // [first, last) client row `clientRow` covers, counted from the top;
    // ScaleFromBand makes client rows [first, last) of `part` on lane `lane`
    // from `band`, rows [top, top + band.height) of the picture, which must
    // hold every picture row under them. Lanes run at once, on client rows
    // of their own.
    bool BeginRows(int width, int height, const PicturePlacement& at, ScaledPart& part, int lanes);
    int ClientRows() const;
    // Below 1x: the client pixels are means.
    bool Averages() const;
    void RowsUnder(int clientRow, int& first, int& last) const;
    void ScaleFromBand(const PictureRows& band, int top, ScaledPart& part, int lane, int first,
                       int last);

private:
    struct Plan;
    // Sizes `part` for `picture` at `at`, the plan made, with scratch for
    // `lanes` lanes; false when nothing shows.
    bool Prepare(const PictureRows& picture, const PicturePlacement& at, ScaledPart& part,
                 int lanes);
    bool Prepare(int width, int height, const PicturePlacement& at, ScaledPart& part, int lanes);
    // Client rows [first, last) of `part`, with lane `lane`'s scratch.
    void ScaleRows(const PictureRows& picture, ScaledPart& part, int lane, int first, int last);
    void ScaleRowsFrom(const PictureRowSource& picture, ScaledPart& part, int lane, int first,
                       int last);

    std::unique_ptr<Plan> m_plan;
    BandWorkers m_workers;

    // The bands of the picture being made: for each band the client rows
    // over it and those over it alone; for each client row the first and
    // last band under it. Which bands are made and which rows taken.
    struct Band {
        int over = 0;       // first client row with a picture row in the band
        int overEnd = 0;    // past the last one
        int alone = 0;      // first client row over this band only
        int aloneEnd = 0;   // past the last one
    };
    std::vector<int> m_tops;
    PicturePlacement m_bandsAt{};
    std::vector<Band> m_bands;
    std::vector<int> m_rowFirstBand;
    std::vector<int> m_rowLastBand;
    std::unique_ptr<std::atomic<bool>[]> m_made;
    std::unique_ptr<std::atomic<bool>[]> m_taken;
};
