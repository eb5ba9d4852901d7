#include "view/scaled_picture.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <system_error>
#include <thread>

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

const std::uint8_t* SourceRow(const PictureRows& p, int topDownRow) {
    return p.bits + static_cast<std::ptrdiff_t>(p.height - 1 - topDownRow) * p.stride;
}

constexpr int kMaxBands = 4;

// ceil(2^40 / n): (a x Inverse(n)) >> 40 is a / n rounded down for every
// a < 2^24 and n < 2^16 (a mean of up to 65535 pixels), and near it beyond.
constexpr int kInverseShift = 40;
std::uint64_t Inverse(std::uint32_t n) {
    static const std::vector<std::uint64_t> small = [] {
        std::vector<std::uint64_t> t(256, 0);
        for (std::uint64_t k = 1; k < t.size(); ++k)
            t[k] = ((std::uint64_t{1} << kInverseShift) + k - 1) / k;
        return t;
    }();
    if (n < small.size())
        return small[n];
    return ((std::uint64_t{1} << kInverseShift) + n - 1) / n;
}

// Where one client column's span lies in a row of running sums (three
// counters a picture pixel), and how many picture pixels it holds.
struct ColumnCut {
    int from = 0;   // counter of the span's first pixel
    int to = 0;     // counter past the span's last pixel
    std::uint32_t count = 0;
};

// Means below 1x, one client row at a time: the covered picture rows are
// summed column by column (a plain loop over bytes the compiler vectorizes),
// then a running sum along that row gives each client pixel's span sum as
// one difference. `Sum` is wide enough for a column of `rows` bytes.
template <typename Sum>
class MeanRows {
public:
    MeanRows(const PictureRows& picture, const std::vector<Span>& cols)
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
        // Each span's sum, then (sum + n / 2) / n by a multiplication: a
        // division per byte would cost more than all the sums.
        std::uint32_t* sums = m_sums.data();
        for (const ColumnCut& cut : m_cuts) {
            const std::uint32_t* from = running + cut.from;
            const std::uint32_t* to = running + cut.to;
            sums[0] = to[0] - from[0];
            sums[1] = to[1] - from[1];
            sums[2] = to[2] - from[2];
            sums += 3;
        }
        const Divisors& d = DivisorsFor(static_cast<std::uint32_t>(sy.last - sy.first));
        sums = m_sums.data();
        const std::uint32_t* half = d.half.data();
        const std::uint64_t* inverse = d.inverse.data();
        const std::size_t outBytes = m_sums.size();
        if (d.inverse.empty()) {
            const float* reciprocal = d.reciprocal.data();
            for (std::size_t i = 0; i < outBytes; ++i)
                out[i] = static_cast<std::uint8_t>(static_cast<std::int32_t>(
                    static_cast<float>(static_cast<std::int32_t>(sums[i] + half[i])) *
                    reciprocal[i]));
            return;
        }
        for (std::size_t i = 0; i < outBytes; ++i)
            out[i] = static_cast<std::uint8_t>(
                ((static_cast<std::uint64_t>(sums[i]) + half[i]) * inverse[i]) >> kInverseShift);
    }

private:
    // The divisor of every client byte of a row for one count of picture
    // rows (a scale gives a few such counts only). Up to kFloatCount pixels a
    // mean is taken in floats, four at a time: a = sum + n / 2 is below 2^24
    // and exact, and a reciprocal a little above 1 / n (by 2^-20) puts
    // a x reciprocal in [a / n, a / n + 3e-4], so truncation gives
    // floor(a / n) exactly while 3e-4 < 1 / n. More pixels take the 64-bit
    // multiplication.
    static constexpr std::uint32_t kFloatCount = 1024;
    struct Divisors {
        std::uint32_t rows = 0;
        std::vector<std::uint32_t> half;
        std::vector<float> reciprocal;    // all means of kFloatCount pixels or fewer
        std::vector<std::uint64_t> inverse;  // otherwise
    };
    const Divisors& DivisorsFor(std::uint32_t rows) {
        for (const Divisors& d : m_divisors)
            if (d.rows == rows)
                return d;
        Divisors d;
        d.rows = rows;
        std::uint32_t most = 0;
        for (const ColumnCut& cut : m_cuts)
            most = std::max(most, rows * cut.count);
        const bool floats = most <= kFloatCount;
        for (const ColumnCut& cut : m_cuts) {
            const std::uint32_t n = rows * cut.count;
            for (int c = 0; c < 3; ++c) {
                d.half.push_back(n / 2);
                if (floats)
                    d.reciprocal.push_back(static_cast<float>((1.0 + 0x1p-20) / n));
                else
                    d.inverse.push_back(Inverse(n));
            }
        }
        m_divisors.push_back(std::move(d));
        return m_divisors.back();
    }

private:
    const PictureRows& m_picture;
    int m_first = 0;
    std::size_t m_bytes = 0;
    std::vector<Sum> m_column;
    std::vector<std::uint32_t> m_running;
    std::vector<ColumnCut> m_cuts;
    std::vector<std::uint32_t> m_sums;
    std::deque<Divisors> m_divisors;
};

// The picture pixel under each client pixel of one row (nearest neighbour).
void NearestRow(const PictureRows& picture, const std::vector<Span>& cols, Span sy, int w,
                std::uint8_t* out) {
    const std::uint8_t* src = SourceRow(picture, sy.first);
    for (int x = 0; x < w; ++x) {
        const std::uint8_t* p = src + cols[static_cast<std::size_t>(x)].first * 3;
        out[x * 3] = p[0];
        out[x * 3 + 1] = p[1];
        out[x * 3 + 2] = p[2];
    }
}

}  // namespace

void ScaledPicture::Build(const PictureRows& picture, const ViewTransform& t, const Rect& client,
                          Part& part) {
    part.at = Rect{};
    if (picture.bits == nullptr || picture.width <= 0 || picture.height <= 0 || !(t.scale > 0))
        return;
    const double right = t.x + picture.width * t.scale;
    const double bottom = t.y + picture.height * t.scale;
    const int left = std::max(client.left, TruncateToInt32(std::floor(t.x)));
    const int top = std::max(client.top, TruncateToInt32(std::floor(t.y)));
    const int r = std::min(client.right, TruncateToInt32(std::ceil(right)));
    const int b = std::min(client.bottom, TruncateToInt32(std::ceil(bottom)));
    if (r <= left || b <= top)
        return;
    const int w = r - left;
    const int h = b - top;
    const bool average = t.scale < 1.0;
    const std::vector<Span> cols = Spans(left, w, t.x, t.scale, picture.width, average);
    const std::vector<Span> rows = Spans(top, h, t.y, t.scale, picture.height, average);
    part.at = Rect{left, top, r, b};
    part.stride = (w * 3 + 3) & ~3;
    part.rows.resize(static_cast<std::size_t>(part.stride) * static_cast<std::size_t>(h));

    // Rows in bands on a few threads: each band writes its own rows only.
    // The most picture rows one client row covers: a column of their bytes
    // fits 16 bits up to 257 rows (scales down to about 1/256).
    int tallest = 1;
    for (const Span& s : rows)
        tallest = std::max(tallest, s.last - s.first);
    auto outRow = [&](int y) {
        return part.rows.data() + static_cast<std::ptrdiff_t>(h - 1 - y) * part.stride;
    };
    auto rowsOf = [&](int first, int last) {
        if (!average) {
            for (int y = first; y < last; ++y)
                NearestRow(picture, cols, rows[static_cast<std::size_t>(y)], w, outRow(y));
        } else if (tallest <= 65535 / 255) {
            MeanRows<std::uint16_t> mean(picture, cols);
            for (int y = first; y < last; ++y)
                mean.Row(rows[static_cast<std::size_t>(y)], outRow(y));
        } else {
            MeanRows<std::uint32_t> mean(picture, cols);
            for (int y = first; y < last; ++y)
                mean.Row(rows[static_cast<std::size_t>(y)], outRow(y));
        }
    };
    // Only the mean of many picture pixels is worth helpers (a plain copy of
    // the view's pixels is done before a helper would start): about a band
    // per 512 K picture pixels read, at most kMaxBands.
    const double covered = average ? std::min(1.0 / (t.scale * t.scale), 1e6) : 0.0;
    const std::int64_t work = static_cast<std::int64_t>(static_cast<double>(w) * h * covered);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int bands = static_cast<int>(std::clamp<std::int64_t>(
        std::min<std::int64_t>(work / (512 * 1024), static_cast<std::int64_t>(cores)), 1,
        std::min(kMaxBands, h)));
    if (bands == 1) {
        rowsOf(0, h);
        return;
    }
    std::vector<std::thread> helpers;
    const int per = (h + bands - 1) / bands;
    for (int b = 1; b < bands; ++b) {
        const int first = b * per;
        const int last = std::min(h, first + per);
        if (first >= last)
            continue;
        try {
            helpers.emplace_back(rowsOf, first, last);
        } catch (const std::system_error&) {
            rowsOf(first, last);  // no thread to be had: this one does it
        }
    }
    rowsOf(0, std::min(h, per));
    for (std::thread& helper : helpers)
        helper.join();
}

void ScaledPicture::Draw(Canvas& canvas, const PictureRows& picture, const ViewTransform& t,
                         const Rect& client) {
    if (picture.bits == nullptr || picture.width <= 0 || picture.height <= 0)
        return;
    if (t.scale == 1.0 && t.x == std::floor(t.x) && t.y == std::floor(t.y)) {
        // 1:1 on whole pixels: the picture's own rows.
        canvas.DrawPicture(TruncateToInt32(t.x), TruncateToInt32(t.y), picture.width,
                           picture.height, picture.bits, picture.stride);
        return;
    }
    const Key key{picture.bits, picture.width, picture.height, picture.stride, picture.version, t,
                  client};
    if (!m_valid || !(key == m_key)) {
        Build(picture, t, client, m_part);
        m_key = key;
        m_valid = true;
        ++m_builds;
    }
    if (m_part.at.Width() <= 0 || m_part.at.Height() <= 0)
        return;
    canvas.DrawPicture(m_part.at.left, m_part.at.top, m_part.at.Width(), m_part.at.Height(),
                       m_part.rows.data(), m_part.stride);
}

void ScaledPicture::Release() {
    m_valid = false;
    m_part = Part{};
}
