#include "image/picture_scaler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <system_error>

#include "base/vector_loop.h"

// Where the scaling reads picture rows: the whole picture, or a band of it
// held apart (its rows bottom-up, `last` the picture row of its lowest one).
struct PictureRowSource {
    const std::uint8_t* bits = nullptr;
    std::ptrdiff_t stride = 0;
    int last = 0;
    static PictureRowSource Whole(const PictureRows& p) {
        return PictureRowSource{p.bits, p.stride, p.height - 1};
    }
};

namespace {

// Picture pixel spans [first, last) of each client pixel of one axis, from
// client pixel `from` on, for a picture of `n` pixels placed at `offset`.
struct Span {
    int first = 0;
    int last = 0;
};

std::vector<Span> Spans(int from, int count, double offset, double scale, int n, bool average) {
    std::vector<Span> spans(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double c = from + i;
        Span s;
        if (average) {
            s.first = static_cast<int>(std::floor((c - offset) / scale));
            s.last = static_cast<int>(std::ceil((c + 1.0 - offset) / scale));
            s.first = std::clamp(s.first, 0, n - 1);
            s.last = std::clamp(s.last, s.first + 1, n);
        } else {
            // The pixel under the client pixel's centre.
            s.first =
                std::clamp(static_cast<int>(std::floor((c + 0.5 - offset) / scale)), 0, n - 1);
            s.last = s.first + 1;
        }
        spans[static_cast<std::size_t>(i)] = s;
    }
    return spans;
}

const std::uint8_t* SourceRow(const PictureRowSource& p, int topDownRow) {
    return p.bits + static_cast<std::ptrdiff_t>(p.last - topDownRow) * p.stride;
}

// Means of at most this many pixels are taken in 16-bit sums: 257 x 255
// fits, so three channels' sums travel side by side in one 64-bit word.
constexpr int kSmallCount = 65535 / 255;
// Spans of up to this many columns take their sums from rows of running box
// sums (the sums of 1, 2, ... consecutive pixels from every pixel on).
constexpr int kMaxBox = 4;

// Up to kFloatCount pixels a mean is taken in floats: a = sum + n / 2 is
// below 2^24 and exact, and a reciprocal a little above 1 / n (by 2^-20)
// puts a x reciprocal in [a / n, a / n + 3e-4], so truncation gives
// floor(a / n) exactly while 3e-4 < 1 / n. More pixels take a 64-bit
// multiplication by ceil(2^40 / n).
constexpr std::uint32_t kFloatCount = 1024;
float Reciprocal(std::uint32_t n) {
    return static_cast<float>((1.0 + 0x1p-20) / n);
}

// (a x Inverse(n)) >> 40 is a / n rounded down for every a < 2^24 and
// n < 2^16, and near it beyond.
constexpr int kInverseShift = 40;
std::uint64_t Inverse(std::uint32_t n) {
    return ((std::uint64_t{1} << kInverseShift) + n - 1) / n;
}

// ---- the plain loops of the small means: restrict-qualified so that the
// compiler knows the rows apart and turns each into vector code.

KVX_VECTOR_LOOP void SumOf1(const std::uint8_t* __restrict a, std::uint16_t* __restrict out,
                            std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        out[i] = a[i];
}
KVX_VECTOR_LOOP void SumOf2(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b,
                            std::uint16_t* __restrict out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint16_t>(a[i] + b[i]);
}
KVX_VECTOR_LOOP void SumOf3(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b,
                            const std::uint8_t* __restrict c, std::uint16_t* __restrict out,
                            std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint16_t>(a[i] + b[i] + c[i]);
}
KVX_VECTOR_LOOP void AddOf1(const std::uint8_t* __restrict a, std::uint16_t* __restrict out,
                            std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint16_t>(out[i] + a[i]);
}
KVX_VECTOR_LOOP void AddOf2(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b,
                            std::uint16_t* __restrict out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint16_t>(out[i] + a[i] + b[i]);
}
KVX_VECTOR_LOOP void AddShifted(const std::uint16_t* __restrict a,
                                const std::uint16_t* __restrict b, std::uint16_t* __restrict out,
                                std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint16_t>(a[i] + b[i]);
}
// (sum + n / 2) / n for every byte of a client row, in floats.
// The same in 16 bits: (a x m) >> 16 with m = ceil(2^16 / n), where that is
// floor(a / n) for every a a mean of n pixels can give (MultiplierFor).
KVX_VECTOR_LOOP void Divide16(const std::uint16_t* __restrict sums,
                              const std::uint16_t* __restrict half,
                              const std::uint16_t* __restrict multiplier,
                              std::uint8_t* __restrict out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(
            (static_cast<std::uint32_t>(static_cast<std::uint16_t>(sums[i] + half[i])) *
             multiplier[i]) >>
            16);
}
// m for Divide16 when it gives (sum + n / 2) / n exactly for every sum of n
// bytes, checked for each of them; 0 when it does not. Checked once for
// every n a plan can ask for, not once a column.
std::uint16_t MultiplierFor(std::uint32_t n) {
    static const std::array<std::uint16_t, 257> table = [] {
        std::array<std::uint16_t, 257> t{};
        for (std::uint32_t k = 2; k < t.size(); ++k) {  // 1: 2^16 itself
            const std::uint32_t m = (65536 + k - 1) / k;
            bool exact = true;
            for (std::uint32_t a = k / 2; exact && a <= 255 * k + k / 2; ++a)
                exact = ((a * m) >> 16) == a / k;
            t[k] = exact ? static_cast<std::uint16_t>(m) : 0;
        }
        return t;
    }();
    return n < table.size() ? table[n] : 0;  // beyond: sums beyond 16 bits
}

KVX_VECTOR_LOOP void Divide(const std::uint16_t* __restrict sums,
                            const std::uint16_t* __restrict half,
                            const float* __restrict reciprocal, std::uint8_t* __restrict out,
                            std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(static_cast<std::int32_t>(
            static_cast<float>(static_cast<std::int32_t>(sums[i] + half[i])) * reciprocal[i]));
}

std::uint64_t Load64(const std::uint16_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
void Store64(std::uint16_t* p, std::uint64_t v) {
    std::memcpy(p, &v, sizeof v);
}

// Where one client column's span lies in a row of column sums or running
// sums (three counters a picture pixel), and how many picture pixels it holds.
struct ColumnCut {
    int from = 0;  // counter of the span's first pixel
    int to = 0;    // counter past the span's last pixel
    std::uint32_t count = 0;
};

// Means of many pixels, one client row at a time: the covered picture rows
// are summed column by column, then a running sum along that row gives each
// client pixel's span sum as one difference. `Sum` is wide enough for a
// column of `rows` bytes.
template <typename Sum>
class LargeMeanRows {
public:
    LargeMeanRows(const PictureRowSource& picture, const std::vector<Span>& cols)
        : m_picture(picture), m_first(cols.front().first) {
        const int last = cols.back().last;
        m_bytes = static_cast<std::size_t>(last - m_first) * 3;
        m_column.resize(m_bytes);
        m_running.resize(m_bytes + 3);
        m_cuts.reserve(cols.size());
        m_sums.resize(cols.size() * 3);
        for (const Span& s : cols)
            m_cuts.push_back(ColumnCut{(s.first - m_first) * 3, (s.last - m_first) * 3,
                                       static_cast<std::uint32_t>(s.last - s.first)});
    }

    void Row(Span sy, std::uint8_t* out) {
        Sum* column = m_column.data();
        const std::size_t bytes = m_bytes;
        {
            const std::uint8_t* src = SourceRow(m_picture, sy.first) + m_first * 3;
            for (std::size_t i = 0; i < bytes; ++i)
                column[i] = src[i];
        }
        for (int sr = sy.first + 1; sr < sy.last; ++sr) {
            const std::uint8_t* src = SourceRow(m_picture, sr) + m_first * 3;
            for (std::size_t i = 0; i < bytes; ++i)
                column[i] = static_cast<Sum>(column[i] + src[i]);
        }
        // Running sums wrap modulo 2^32; a difference is exact while the span
        // sum itself fits.
        std::uint32_t* running = m_running.data();
        std::uint32_t b = 0, g = 0, r = 0;
        running[0] = running[1] = running[2] = 0;
        for (std::size_t i = 0; i < bytes; i += 3) {
            b += column[i];
            g += column[i + 1];
            r += column[i + 2];
            running[i + 3] = b;
            running[i + 4] = g;
            running[i + 5] = r;
        }
        std::uint32_t* sums = m_sums.data();
        for (const ColumnCut& cut : m_cuts) {
            const std::uint32_t* from = running + cut.from;
            const std::uint32_t* to = running + cut.to;
            sums[0] = to[0] - from[0];
            sums[1] = to[1] - from[1];
            sums[2] = to[2] - from[2];
            sums += 3;
        }
        const std::uint32_t rows = static_cast<std::uint32_t>(sy.last - sy.first);
        sums = m_sums.data();
        std::size_t i = 0;
        for (const ColumnCut& cut : m_cuts) {
            const std::uint32_t n = rows * cut.count;
            const std::uint64_t half = n / 2;
            if (n <= kFloatCount) {
                const float reciprocal = Reciprocal(n);
                for (int c = 0; c < 3; ++c, ++i)
                    out[i] = static_cast<std::uint8_t>(static_cast<std::int32_t>(
                        static_cast<float>(static_cast<std::int32_t>(sums[i] + half)) *
                        reciprocal));
            } else {
                const std::uint64_t inverse = Inverse(n);
                for (int c = 0; c < 3; ++c, ++i)
                    out[i] =
                        static_cast<std::uint8_t>(((sums[i] + half) * inverse) >> kInverseShift);
            }
        }
    }

private:
    const PictureRowSource& m_picture;
    int m_first = 0;
    std::size_t m_bytes = 0;
    std::vector<Sum> m_column;
    std::vector<std::uint32_t> m_running;
    std::vector<ColumnCut> m_cuts;
    std::vector<std::uint32_t> m_sums;
};

}  // namespace

// What a placement of a picture of one size asks for, made once and kept
// while pictures of that size are scaled to the same placement.
struct PictureScaler::Plan {
    int width = 0;
    int height = 0;
    PicturePlacement at{};

    Rect part{};  // empty: nothing shows
    int w = 0;
    int h = 0;
    int stride = 0;
    bool average = false;
    bool small = false;  // every mean of kSmallCount pixels or fewer
    int bands = 1;
    std::vector<Span> cols;
    std::vector<Span> rows;

    // Nearest neighbour: the byte of each client column in a picture row.
    std::vector<std::int32_t> columnBytes;

    // Small means: the column sums from the first covered column on (plus one
    // counter that stays 0, read by the last column's 64-bit load), each
    // client column's first counter in them and its count of pixels.
    int firstColumn = 0;
    std::size_t columnCounters = 0;
    std::vector<std::int32_t> cutFrom;
    std::vector<std::int32_t> cutCount;
    // With spans of kMaxBox columns or fewer: `boxes` rows of box sums, each
    // of `boxStride` counters, and where each client column's sum lies in them.
    int boxes = 0;
    std::size_t boxStride = 0;
    std::vector<std::int32_t> boxAt;
    // Per count of covered rows (a scale gives a few): n / 2 and 1 / n for
    // every byte of a client row.
    struct Divisors {
        int rows = 0;
        std::vector<std::uint16_t> half;
        std::vector<float> reciprocal;
        std::vector<std::uint16_t> multiplier;  // empty: some n needs the floats
    };
    std::deque<Divisors> divisors;

    // Each band's own sums.
    struct Scratch {
        std::vector<std::uint16_t> column;  // the box sums of one pixel first
        std::vector<std::uint16_t> sums;
    };
    std::vector<Scratch> scratch;

    const Divisors& DivisorsFor(int count) const {
        for (const Divisors& d : divisors)
            if (d.rows == count)
                return d;
        return divisors.front();  // made for every count the rows have
    }
};

PictureScaler::PictureScaler(int bands) : m_workers(std::clamp(bands, 1, kMostBands) - 1) {}
PictureScaler::~PictureScaler() = default;

namespace {

void MakePlan(int width, int height, const PicturePlacement& at, int mostBands, auto& plan) {
    plan = {};
    plan.width = width;
    plan.height = height;
    plan.at = at;
    const double right = at.x + width * at.scale;
    const double bottom = at.y + height * at.scale;
    const int left = std::max(at.client.left, TruncateToInt32(std::floor(at.x)));
    const int top = std::max(at.client.top, TruncateToInt32(std::floor(at.y)));
    const int r = std::min(at.client.right, TruncateToInt32(std::ceil(right)));
    const int b = std::min(at.client.bottom, TruncateToInt32(std::ceil(bottom)));
    if (r <= left || b <= top)
        return;
    plan.part = Rect{left, top, r, b};
    plan.w = r - left;
    plan.h = b - top;
    plan.stride = (plan.w * 3 + 3) & ~3;
    plan.average = at.scale < 1.0;
    plan.cols = Spans(left, plan.w, at.x, at.scale, width, plan.average);
    plan.rows = Spans(top, plan.h, at.y, at.scale, height, plan.average);

    int tallest = 1;
    for (const Span& s : plan.rows)
        tallest = std::max(tallest, s.last - s.first);
    int widest = 1;
    for (const Span& s : plan.cols)
        widest = std::max(widest, s.last - s.first);

    if (!plan.average) {
        plan.columnBytes.reserve(plan.cols.size());
        for (const Span& s : plan.cols)
            plan.columnBytes.push_back(s.first * 3);
    } else if (static_cast<std::int64_t>(tallest) * widest <= kSmallCount) {
        plan.small = true;
        plan.firstColumn = plan.cols.front().first;
        plan.columnCounters =
            static_cast<std::size_t>(plan.cols.back().last - plan.firstColumn) * 3;
        if (widest <= kMaxBox) {
            plan.boxes = widest;
            plan.boxStride = plan.columnCounters + 3 * kMaxBox + 4;
        }
        for (const Span& s : plan.cols) {
            plan.cutFrom.push_back((s.first - plan.firstColumn) * 3);
            plan.cutCount.push_back(s.last - s.first);
            if (plan.boxes > 0)
                plan.boxAt.push_back(static_cast<std::int32_t>(
                    static_cast<std::size_t>(s.last - s.first - 1) * plan.boxStride +
                    static_cast<std::size_t>(s.first - plan.firstColumn) * 3));
        }
        for (const Span& s : plan.rows) {
            const int count = s.last - s.first;
            bool known = false;
            for (const auto& d : plan.divisors)
                known = known || d.rows == count;
            if (known)
                continue;
            auto& d = plan.divisors.emplace_back();
            d.rows = count;
            d.half.reserve(plan.cols.size() * 3);
            d.reciprocal.reserve(plan.cols.size() * 3);
            bool exact16 = true;
            std::uint32_t lastN = 0;
            std::uint16_t lastM = 0;
            for (const Span& c : plan.cols) {
                const auto n = static_cast<std::uint32_t>(count * (c.last - c.first));
                if (n != lastN) {
                    lastN = n;
                    lastM = MultiplierFor(n);
                }
                exact16 = exact16 && lastM != 0;
                for (int k = 0; k < 3; ++k) {
                    d.half.push_back(static_cast<std::uint16_t>(n / 2));
                    d.reciprocal.push_back(Reciprocal(n));
                    d.multiplier.push_back(lastM);
                }
            }
            if (!exact16)
                d.multiplier.clear();
        }
    }

    // Only the mean of many picture pixels, or a large client area, is
    // worth helpers: about a band per 512 K picture pixels read or client
    // pixels written, at most `mostBands`.
    const double covered = plan.average ? std::min(1.0 / (at.scale * at.scale), 1e6) : 1.0;
    const auto work = static_cast<std::int64_t>(static_cast<double>(plan.w) * plan.h * covered);
    plan.bands = static_cast<int>(
        std::clamp<std::int64_t>(work / (512 * 1024), 1, std::min(mostBands, plan.h)));
    plan.scratch.resize(static_cast<std::size_t>(plan.bands));
    if (plan.small) {
        for (auto& s : plan.scratch) {
            s.column.assign(plan.boxes > 0 ? plan.boxStride * plan.boxes : plan.columnCounters + 4,
                            0);
            s.sums.assign(static_cast<std::size_t>(plan.w) * 3 + 4, 0);
        }
    }
}

}  // namespace

bool PictureScaler::Prepare(const PictureRows& picture, const PicturePlacement& at,
                            ScaledPart& part, int lanes) {
    part.at = Rect{};
    return picture.bits != nullptr && Prepare(picture.width, picture.height, at, part, lanes);
}

bool PictureScaler::Prepare(int width, int height, const PicturePlacement& at, ScaledPart& part,
                            int lanes) {
    part.at = Rect{};
    if (width <= 0 || height <= 0 || !(at.scale > 0))
        return false;
    if (!m_plan)
        m_plan = std::make_unique<Plan>();
    Plan& plan = *m_plan;
    if (plan.width != width || plan.height != height || !(plan.at == at))
        MakePlan(width, height, at, m_workers.Helpers() + 1, plan);
    if (plan.w <= 0 || plan.h <= 0)
        return false;
    if (plan.small && static_cast<int>(plan.scratch.size()) < lanes) {
        const std::size_t column =
            plan.boxes > 0 ? plan.boxStride * plan.boxes : plan.columnCounters + 4;
        plan.scratch.resize(static_cast<std::size_t>(lanes));
        for (auto& s : plan.scratch) {
            s.column.resize(column, 0);
            s.sums.resize(static_cast<std::size_t>(plan.w) * 3 + 4, 0);
        }
    }
    part.at = plan.part;
    part.stride = plan.stride;
    part.rows.resize(static_cast<std::size_t>(part.stride) * static_cast<std::size_t>(plan.h));
    return true;
}

void PictureScaler::ScaleRows(const PictureRows& picture, ScaledPart& part, int index, int first,
                              int last) {
    ScaleRowsFrom(PictureRowSource::Whole(picture), part, index, first, last);
}

void PictureScaler::ScaleRowsFrom(const PictureRowSource& picture, ScaledPart& part, int index,
                                  int first, int last) {
    Plan& plan = *m_plan;
    const int w = plan.w;
    const int h = plan.h;
    std::uint8_t* const outBits = part.rows.data();
    const int outStride = part.stride;
    auto outRow = [&](int y) {
        return outBits + static_cast<std::ptrdiff_t>(h - 1 - y) * outStride;
    };
    if (first >= last)
        return;
    if (!plan.average) {
        const std::int32_t* columnBytes = plan.columnBytes.data();
        for (int y = first; y < last; ++y) {
            const int sy = plan.rows[static_cast<std::size_t>(y)].first;
            std::uint8_t* out = outRow(y);
            if (y > first && plan.rows[static_cast<std::size_t>(y - 1)].first == sy) {
                std::memcpy(out, outRow(y - 1), static_cast<std::size_t>(w) * 3);
                continue;
            }
            const std::uint8_t* src = SourceRow(picture, sy);
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = src + columnBytes[x];
                out[x * 3] = p[0];
                out[x * 3 + 1] = p[1];
                out[x * 3 + 2] = p[2];
            }
        }
        return;
    }
    if (!plan.small) {
        int tallest = 1;
        for (int y = first; y < last; ++y)
            tallest = std::max(tallest, plan.rows[static_cast<std::size_t>(y)].last -
                                            plan.rows[static_cast<std::size_t>(y)].first);
        if (tallest <= kSmallCount) {
            LargeMeanRows<std::uint16_t> mean(picture, plan.cols);
            for (int y = first; y < last; ++y)
                mean.Row(plan.rows[static_cast<std::size_t>(y)], outRow(y));
        } else {
            LargeMeanRows<std::uint32_t> mean(picture, plan.cols);
            for (int y = first; y < last; ++y)
                mean.Row(plan.rows[static_cast<std::size_t>(y)], outRow(y));
        }
        return;
    }
    // Small means: the covered rows summed by columns, then each client
    // pixel's three sums at once in one 64-bit word (no 16-bit lane can
    // carry into the next), then the divisions. A client row is made a run
    // of client columns at a time, so that its sums stay in the first-level
    // cache from one pass to the next.
    Plan::Scratch& scratch = plan.scratch[static_cast<std::size_t>(index)];
    std::uint16_t* column = scratch.column.data();
    std::uint16_t* sums = scratch.sums.data();
    const std::size_t counters = plan.columnCounters;
    const std::int32_t* cutFrom = plan.cutFrom.data();
    const std::int32_t* cutCount = plan.cutCount.data();
    const std::int32_t* boxAt = plan.boxAt.data();
    const std::ptrdiff_t skip = static_cast<std::ptrdiff_t>(plan.firstColumn) * 3;
    constexpr int kRun = 512;
    for (int y = first; y < last; ++y) {
        const Span sy = plan.rows[static_cast<std::size_t>(y)];
        const int count = sy.last - sy.first;
        const Plan::Divisors& d = plan.DivisorsFor(count);
        std::uint8_t* const out = outRow(y);
        for (int x0 = 0; x0 < w; x0 += kRun) {
            const int x1 = std::min(w, x0 + kRun);
            // The counters the run's spans read: [from, to) of the sums of
            // one pixel, [from, boxTo) of the box sums.
            const std::size_t from = static_cast<std::size_t>(cutFrom[x0]);
            const std::size_t boxTo = static_cast<std::size_t>(cutFrom[x1 - 1]) + 3;
            const std::size_t to = std::min(
                counters, plan.boxes > 0 ? boxTo + 3 * static_cast<std::size_t>(plan.boxes - 1)
                                         : static_cast<std::size_t>(cutFrom[x1 - 1]) +
                                               3 * static_cast<std::size_t>(cutCount[x1 - 1]));
            const std::size_t n = to - from;
            auto src = [&](int row) { return SourceRow(picture, row) + skip + from; };
            std::uint16_t* const sum1 = column + from;
            int row = sy.first;
            switch (count) {
                case 1:
                    SumOf1(src(row), sum1, n);
                    row += 1;
                    break;
                case 2:
                    SumOf2(src(row), src(row + 1), sum1, n);
                    row += 2;
                    break;
                default:
                    SumOf3(src(row), src(row + 1), src(row + 2), sum1, n);
                    row += 3;
                    break;
            }
            for (; row + 1 < sy.last; row += 2)
                AddOf2(src(row), src(row + 1), sum1, n);
            if (row < sy.last)
                AddOf1(src(row), sum1, n);
            if (plan.boxes > 0) {
                // Box k + 1 from pixel i: box k from i plus pixel i + k.
                const std::size_t boxes = std::min(boxTo, counters) - from;
                for (int k = 1; k < plan.boxes; ++k)
                    AddShifted(column + (k - 1) * plan.boxStride + from, column + from + 3 * k,
                               column + k * plan.boxStride + from, boxes);
                for (int x = x0; x < x1; ++x)
                    Store64(sums + 3 * x, Load64(column + boxAt[x]));
            } else {
                for (int x = x0; x < x1; ++x) {
                    const std::uint16_t* p = column + cutFrom[x];
                    std::uint64_t sum = Load64(p);
                    for (int k = 1; k < cutCount[x]; ++k)
                        sum += Load64(p + 3 * k);
                    Store64(sums + 3 * x, sum);
                }
            }
            const std::size_t at = static_cast<std::size_t>(x0) * 3;
            const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * 3;
            if (!d.multiplier.empty())
                Divide16(sums + at, d.half.data() + at, d.multiplier.data() + at, out + at, bytes);
            else
                Divide(sums + at, d.half.data() + at, d.reciprocal.data() + at, out + at, bytes);
        }
    }
}

void PictureScaler::Scale(const PictureRows& picture, const PicturePlacement& at, ScaledPart& part,
                          const std::function<bool(int)>& rowsFinal) {
    if (!Prepare(picture, at, part, 1))
        return;
    const Plan& plan = *m_plan;
    const int h = plan.h;
    if (rowsFinal) {
        // As the picture's rows arrive: a few client rows at a time, each
        // batch once the picture rows under it are final.
        constexpr int kBatch = 16;
        for (int first = 0; first < h; first += kBatch) {
            const int last = std::min(h, first + kBatch);
            int needed = 0;
            for (int y = first; y < last; ++y)
                needed = std::max(needed, plan.rows[static_cast<std::size_t>(y)].last);
            if (!rowsFinal(needed)) {
                part.at = Rect{};
                return;
            }
            ScaleRows(picture, part, 0, first, last);
        }
        return;
    }
    // Each band writes its own client rows only.
    const int per = (h + plan.bands - 1) / plan.bands;
    const std::function<void(int)> band = [&](int index) {
        ScaleRows(picture, part, index, index * per, std::min(h, index * per + per));
    };
    if (plan.bands == 1)
        band(0);
    else
        m_workers.Run(plan.bands, band);
}

// ---- scaling band by band ----

bool PictureScaler::BeginBands(const PictureRows& picture, const PicturePlacement& at,
                               ScaledPart& part, const std::vector<int>& tops, int lanes) {
    if (tops.size() < 2 || tops.front() != 0 || tops.back() != picture.height ||
        !Prepare(picture, at, part, std::max(lanes, 1)))
        return false;
    const Plan& plan = *m_plan;
    const int h = plan.h;
    const int bands = static_cast<int>(tops.size()) - 1;
    if (!(tops == m_tops) || !(m_bandsAt == at) || static_cast<int>(m_rowFirstBand.size()) != h) {
        // Where the rows fall is kept while the cut and the placement hold.
        m_tops = tops;
        m_bandsAt = at;
        auto bandOf = [&](int row) {
            return static_cast<int>(std::upper_bound(tops.begin(), tops.end(), row) -
                                    tops.begin()) -
                   1;
        };
        m_rowFirstBand.resize(static_cast<std::size_t>(h));
        m_rowLastBand.resize(static_cast<std::size_t>(h));
        m_bands.assign(static_cast<std::size_t>(bands), Band{h, 0, h, 0});
        // Spans only move down the picture as client rows do: the rows over
        // a band, and over it alone, are runs.
        for (int y = 0; y < h; ++y) {
            const Span sy = plan.rows[static_cast<std::size_t>(y)];
            const int first = bandOf(sy.first);
            const int last = bandOf(sy.last - 1);
            m_rowFirstBand[static_cast<std::size_t>(y)] = first;
            m_rowLastBand[static_cast<std::size_t>(y)] = last;
            for (int b = first; b <= last; ++b) {
                Band& band = m_bands[static_cast<std::size_t>(b)];
                band.over = std::min(band.over, y);
                band.overEnd = std::max(band.overEnd, y + 1);
                if (first == last) {
                    band.alone = std::min(band.alone, y);
                    band.aloneEnd = std::max(band.aloneEnd, y + 1);
                }
            }
        }
        m_made = std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(bands));
        m_taken = std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(h));
    }
    for (int b = 0; b < bands; ++b)
        m_made[static_cast<std::size_t>(b)].store(false, std::memory_order_relaxed);
    for (int y = 0; y < h; ++y)
        m_taken[static_cast<std::size_t>(y)].store(false, std::memory_order_relaxed);
    return true;
}

void PictureScaler::BandMade(const PictureRows& picture, ScaledPart& part, int band, int lane) {
    const Band& b = m_bands[static_cast<std::size_t>(band)];
    // Made before looking at the neighbours (both sequentially consistent):
    // of two bands under one row made at once, at least the second sees both.
    m_made[static_cast<std::size_t>(band)].store(true);
    if (b.alone < b.aloneEnd)
        ScaleRows(picture, part, lane, b.alone, b.aloneEnd);
    for (int y = b.over; y < b.overEnd; ++y) {
        if (y >= b.alone && y < b.aloneEnd)
            continue;
        const int first = m_rowFirstBand[static_cast<std::size_t>(y)];
        const int last = m_rowLastBand[static_cast<std::size_t>(y)];
        bool ready = true;
        for (int k = first; ready && k <= last; ++k)
            ready = m_made[static_cast<std::size_t>(k)].load();
        if (ready && !m_taken[static_cast<std::size_t>(y)].exchange(true))
            ScaleRows(picture, part, lane, y, y + 1);
    }
}

// ---- scaling from bands held apart ----

bool PictureScaler::BeginRows(int width, int height, const PicturePlacement& at, ScaledPart& part,
                              int lanes) {
    return Prepare(width, height, at, part, std::max(lanes, 1));
}

int PictureScaler::ClientRows() const {
    return m_plan ? m_plan->h : 0;
}

bool PictureScaler::Averages() const {
    return m_plan && m_plan->average;
}

void PictureScaler::RowsUnder(int clientRow, int& first, int& last) const {
    const Span s = m_plan->rows[static_cast<std::size_t>(clientRow)];
    first = s.first;
    last = s.last;
}

void PictureScaler::ScaleFromBand(const PictureRows& band, int top, ScaledPart& part, int lane,
                                  int first, int last) {
    ScaleRowsFrom(PictureRowSource{band.bits, band.stride, top + band.height - 1}, part, lane,
                  first, last);
}

// ---- scaling while the picture is made ----

ScalingWhileMade::ScalingWhileMade() = default;

ScalingWhileMade::~ScalingWhileMade() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ScalingWhileMade::ScaleTo(const PicturePlacement& at) {
    End(false);
    m_next = at;
    m_valid = false;
}

const ScaledPart* ScalingWhileMade::Scaled(const PicturePlacement& at) const {
    return m_valid && m_at == at ? &m_part : nullptr;
}

void ScalingWhileMade::Begin(const PictureRows& picture) {
    End(false);  // a picture before it never ended
    m_valid = false;
    if (!(m_next.scale > 0))
        return;
    if (!m_thread.joinable()) {
        try {
            m_scaler = std::make_unique<PictureScaler>(1);
            m_thread = std::thread([this] { Loop(); });
        } catch (const std::system_error&) {
            return;  // no helper: the view scales the picture itself
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_picture = picture;
        m_at = m_next;
        m_arrived = 0;
        m_wanted = 0;
        m_dropped = false;
        m_job = true;
        m_scaling = true;
        m_begun = true;
    }
    m_wake.notify_all();
}

void ScalingWhileMade::Arrived(int rows) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_arrived = rows;
        // The helper is woken only when what it waits for is there.
        if (!m_scaling || m_wanted == 0 || rows < m_wanted)
            return;
        m_wanted = 0;
    }
    m_wake.notify_all();
}

void ScalingWhileMade::End(bool whole) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_begun)
        return;
    m_begun = false;
    if (whole)
        m_arrived = m_picture.height;
    else
        m_dropped = true;
    m_wake.notify_all();
    // The helper may have finished with the last row already.
    m_wake.wait(lock, [this] { return !m_scaling; });
    m_valid = whole && m_part.at.Width() > 0;
    if (m_valid)
        ++m_count;
}

void ScalingWhileMade::Loop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || m_job; });
        if (m_quit)
            return;
        m_job = false;
        const PictureRows picture = m_picture;
        const PicturePlacement at = m_at;
        lock.unlock();
        m_scaler->Scale(picture, at, m_part, [&](int rows) {
            std::unique_lock<std::mutex> wait(m_mutex);
            if (m_arrived < rows)
                m_wanted = rows;
            m_wake.wait(wait, [&] { return m_quit || m_dropped || m_arrived >= rows; });
            m_wanted = 0;
            return !m_quit && !m_dropped;
        });
        lock.lock();
        m_scaling = false;
        m_wake.notify_all();
    }
}
