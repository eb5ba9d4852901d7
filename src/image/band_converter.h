// Converts decoded film pictures to bottom-up BGR rows with swscale, split
// into horizontal bands converted in parallel wherever that gives the same
// bytes as converting the picture whole.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "image/band_workers.h"
#include "image/picture_scaler.h"

struct AVFrame;
struct SwsContext;

// Frees a PictureBlock's memory. Large blocks are mapped on their own
// (page_memory.h): zeroed by the kernel and never again, and faulted in by
// it in one call when they are made (a block is written as soon as it is
// made; a page faulted in on its first write costs more).
struct PictureBlockFree {
    std::size_t bytes = 0;
    void operator()(std::uint8_t* block) const;
};

// Bottom-up BGR rows for swscale to write: 64-byte aligned rows with at least
// kRowSlack bytes after the pixels of each row, and kBlockSlack bytes before
// the first and after the last row (swscale's vector code stores whole
// blocks of pixels, past the last pixel of a row).
class PictureBlock {
public:
    static constexpr int kRowSlack = 128;
    static constexpr int kBlockSlack = 256;
    static constexpr int kAlign = 64;
    static int StrideFor(int width);

    PictureBlock() = default;
    // Moves hand the rows over whole; the source is left empty.
    PictureBlock(PictureBlock&& other) noexcept;
    PictureBlock& operator=(PictureBlock&& other) noexcept;
    friend void swap(PictureBlock& a, PictureBlock& b) noexcept;

    // Rows for a picture of width x height (stride StrideFor(width)); false
    // when the size is absurd or the memory cannot be had. Contents zeroed.
    bool Allocate(int width, int height);
    std::uint8_t* Bits() const { return m_bits; }
    int Stride() const { return m_stride; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    std::unique_ptr<std::uint8_t, PictureBlockFree> m_block;
    std::uint8_t* m_bits = nullptr;
    int m_stride = 0;
    int m_width = 0;
    int m_height = 0;
};

// Whether banded conversion gives the whole conversion's bytes depends only
// on the format, the size and the count of bands: it does unless swscale
// filters across rows (packed 4:2:2 to RGB does). Each is checked once in the
// process, on a picture of pseudo-random content converted both ways, and the
// answer shared by every converter (g_bandChecks); a format that differs is
// converted whole.
class BandChecks {
public:
    struct Key {
        int width = 0;
        int height = 0;
        int format = -1;
        int bands = 0;
        friend auto operator<=>(const Key&, const Key&) = default;
    };
    // The answer for `key`, running `check` when it is not known yet. A
    // second converter asking meanwhile waits for the first one's answer.
    bool Matches(const Key& key, const std::function<bool()>& check);
    // The answer for `key` when it is known (without waiting for a check
    // under way), and an answer found elsewhere.
    bool Known(const Key& key, bool& answer);
    void Record(const Key& key, bool answer);
    // Keys checked so far.
    std::size_t Count();

private:
    std::mutex m_mutex;
    std::map<Key, bool> m_known;
};
extern BandChecks g_bandChecks;

// Told of the bands of a picture as they are converted, on the threads that
// convert them (a band's rows are in those threads' caches then).
class ConvertedBands {
public:
    // Before the first band: band i is rows [tops[i], tops[i + 1]) of the
    // picture, counted from the top; the bands run on lanes 0 to lanes - 1.
    virtual void Cut(const std::vector<int>& tops, int lanes) = 0;
    // Band `band`'s rows are final; on lane `lane`, one band at a time a lane.
    virtual void Made(int band, int lane) = 0;

protected:
    ~ConvertedBands() = default;
};

class BandConverter {
public:
    // Rows a band is cut at, about: small enough for a band's rows to stay
    // in a core's cache while it is also scaled, and for the threads to share
    // the work out evenly when one of them is held up.
    static constexpr int kBandRows = 64;
    BandConverter();
    ~BandConverter();
    BandConverter(const BandConverter&) = delete;
    BandConverter& operator=(const BandConverter&) = delete;

    // Writes `frame` (width x height) into `rows` (allocated for that size):
    // bottom-up rows of blue, green, red, in bands when `parallel` (the
    // reader's memory plan turns them off for huge pictures). False when the
    // format cannot be converted. `told`, when given, hears of each band
    // converted in parallel (and of nothing when the picture is converted
    // whole).
    bool Convert(const AVFrame* frame, PictureBlock& rows, bool parallel,
                 ConvertedBands* told = nullptr);

    // Scales `frame` to `at` with `scaler` into `part` without making the
    // picture's whole rows: the picture rows under a run of client rows are
    // converted as one band into a lane's own scratch, small enough to stay
    // in its core's cache, and scaled from there on the thread that
    // converted them; rows under two runs are converted in both. Below 1x
    // only, for formats whose conversion in bands cut at any chroma row
    // gives the whole conversion's bytes (checked once, like the bands of
    // Convert), and when part of the picture shows: false otherwise, and
    // `part` is then to be made otherwise.
    bool ConvertScaled(const AVFrame* frame, PictureScaler& scaler, const PicturePlacement& at,
                       ScaledPart& part);
    // With `aside`, ConvertScaled does not wait for that check: it starts it
    // on a thread of its own and refuses the pictures (to be made otherwise)
    // until the answer is known. The check stops when the converter goes.
    void CheckScaledAside(bool aside) { m_checkAside = aside; }
    // Waits until a check started aside has given its answer.
    void WaitForScaledCheck();

private:
    struct Format {
        int width = 0;
        int height = 0;
        int pixelFormat = -1;
        friend bool operator==(const Format&, const Format&) = default;
    };
    bool ConvertWhole(const AVFrame* frame, std::uint8_t* bits, int stride);
    bool ConvertBands(const AVFrame* frame, std::uint8_t* bits, int stride, ConvertedBands* told);
    // Band `band` of `frame`, its top row written at `top` and the rows
    // below it `stride` bytes lower each.
    bool ConvertBand(const AVFrame* frame, int band, int lane, std::uint8_t* top, int stride);
    // Lane `lane`'s context for slices of `rows` rows: a lane converts one
    // slice at a time, and slices of one height share a context (making
    // one costs more than converting a band).
    SwsContext*& LaneContext(int lane, int rows);
    // Picture rows [first, first + rows) of `frame` the same way, with
    // `context` (made or remade for that many rows).
    static bool ConvertSlice(const AVFrame* frame, int first, int rows, SwsContext*& context,
                             std::uint8_t* top, int stride);
    // Converts a pseudo-random picture shaped like `like` whole and in bands
    // of irregular heights cut at chroma rows; true when they give the same
    // bytes.
    // False in `done` when `stop` was raised before the answer was known.
    static bool SlicesMatchWhole(int width, int height, int format, const std::atomic<bool>& stop,
                                 bool& done);
    void StopScaledCheck();
    // Converts a pseudo-random picture shaped like `like` both ways: whole
    // into `rows` (of its size), in bands into one band's rows of its own.
    bool BandsMatchWhole(const AVFrame* like, PictureBlock& rows);

    Format m_format;
    bool m_bandsVerified = false;  // the check has run for m_format
    bool m_bandsExact = false;
    SwsContext* m_whole = nullptr;
    struct SliceContext {
        int rows = 0;
        SwsContext* context = nullptr;
    };
    std::vector<std::vector<SliceContext>> m_laneContexts;
    std::vector<int> m_bandTop;  // first row of each band, plus the height

    // ConvertScaled's: the bands it cuts for a size and a placement (the
    // client rows [clientFirst, clientLast) over picture rows [top, end)),
    // a context for each, and each lane's scratch.
    struct ScaledBand {
        int clientFirst = 0;
        int clientLast = 0;
        int top = 0;
        int end = 0;
    };
    Format m_sliceFormat;
    bool m_slicesExact = false;  // for m_sliceFormat
    bool m_slicesKnown = false;  // m_slicesExact is the answer for m_sliceFormat
    bool m_checkAside = false;
    std::thread m_sliceCheck;  // SlicesMatchWhole for m_sliceFormat, aside
    std::atomic<bool> m_stopSliceCheck{false};
    PicturePlacement m_cutAt{0.0, 0.0, 0.0, Rect{}};
    std::vector<ScaledBand> m_cut;
    std::vector<PictureBlock> m_laneRows;

    // Helpers beside the calling thread, one band each at most.
    BandWorkers m_workers;
};
