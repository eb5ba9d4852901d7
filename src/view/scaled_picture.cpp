#include "view/scaled_picture.h"

#include <algorithm>
#include <cmath>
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

// One row of client pixels: the picture pixel under each (nearest), or the
// mean of those each covers (average, `sums` holding w x 3 counters).
void BuildRow(const PictureRows& picture, const std::vector<Span>& cols, Span sy, bool average,
              int w, std::uint8_t* out, std::vector<std::uint32_t>& sums) {
    if (!average) {
        const std::uint8_t* src = SourceRow(picture, sy.first);
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = src + cols[static_cast<std::size_t>(x)].first * 3;
            out[x * 3] = p[0];
            out[x * 3 + 1] = p[1];
            out[x * 3 + 2] = p[2];
        }
        return;
    }
    std::fill(sums.begin(), sums.end(), 0u);
    const Span* spans = cols.data();
    for (int sr = sy.first; sr < sy.last; ++sr) {
        const std::uint8_t* src = SourceRow(picture, sr);
        std::uint32_t* sum = sums.data();
        for (int x = 0; x < w; ++x, sum += 3) {
            const std::uint8_t* p = src + spans[x].first * 3;
            const std::uint8_t* end = src + spans[x].last * 3;
            // Spans of one or two pixels (scales of a half and more) first.
            std::uint32_t b0 = p[0], g0 = p[1], r0 = p[2];
            for (p += 3; p < end; p += 3) {
                b0 += p[0];
                g0 += p[1];
                r0 += p[2];
            }
            sum[0] += b0;
            sum[1] += g0;
            sum[2] += r0;
        }
    }
    // (sum + n / 2) / n by a multiplication: a division per byte would
    // cost more than all the sums.
    const std::uint32_t rowCount = static_cast<std::uint32_t>(sy.last - sy.first);
    const std::uint32_t* sum = sums.data();
    for (int x = 0; x < w; ++x, sum += 3) {
        const std::uint32_t n = rowCount * static_cast<std::uint32_t>(spans[x].last - spans[x].first);
        const std::uint64_t inverse = Inverse(n);
        for (int c = 0; c < 3; ++c) {
            out[x * 3 + c] = static_cast<std::uint8_t>(
                ((static_cast<std::uint64_t>(sum[c]) + n / 2) * inverse) >> kInverseShift);
        }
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
    auto rowsOf = [&](int first, int last) {
        std::vector<std::uint32_t> sums;
        if (average)
            sums.resize(static_cast<std::size_t>(w) * 3);
        for (int y = first; y < last; ++y)
            BuildRow(picture, cols, rows[static_cast<std::size_t>(y)], average, w,
                     part.rows.data() + static_cast<std::ptrdiff_t>(h - 1 - y) * part.stride, sums);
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
