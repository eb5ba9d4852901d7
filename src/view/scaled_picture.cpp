#include "view/scaled_picture.h"

#include <algorithm>
#include <cmath>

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
            s.first = std::clamp(static_cast<int>(std::floor((c + 0.5 - offset) / scale)), 0, n - 1);
            s.last = s.first + 1;
        }
        spans[static_cast<std::size_t>(i)] = s;
    }
    return spans;
}

const std::uint8_t* SourceRow(const PictureRows& p, int topDownRow) {
    return p.bits + static_cast<std::ptrdiff_t>(p.height - 1 - topDownRow) * p.stride;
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

    std::vector<std::uint32_t> sums;
    if (average)
        sums.resize(static_cast<std::size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* out = part.rows.data() + static_cast<std::ptrdiff_t>(h - 1 - y) * part.stride;
        const Span sy = rows[static_cast<std::size_t>(y)];
        if (!average) {
            const std::uint8_t* src = SourceRow(picture, sy.first);
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = src + cols[static_cast<std::size_t>(x)].first * 3;
                out[x * 3] = p[0];
                out[x * 3 + 1] = p[1];
                out[x * 3 + 2] = p[2];
            }
            continue;
        }
        // The mean of the picture pixels each client pixel covers.
        std::fill(sums.begin(), sums.end(), 0u);
        for (int sr = sy.first; sr < sy.last; ++sr) {
            const std::uint8_t* src = SourceRow(picture, sr);
            for (int x = 0; x < w; ++x) {
                const Span sx = cols[static_cast<std::size_t>(x)];
                std::uint32_t b0 = 0, g0 = 0, r0 = 0;
                for (const std::uint8_t* p = src + sx.first * 3; p < src + sx.last * 3; p += 3) {
                    b0 += p[0];
                    g0 += p[1];
                    r0 += p[2];
                }
                sums[static_cast<std::size_t>(x) * 3] += b0;
                sums[static_cast<std::size_t>(x) * 3 + 1] += g0;
                sums[static_cast<std::size_t>(x) * 3 + 2] += r0;
            }
        }
        const std::uint32_t rowCount = static_cast<std::uint32_t>(sy.last - sy.first);
        for (int x = 0; x < w; ++x) {
            const Span sx = cols[static_cast<std::size_t>(x)];
            const std::uint32_t n = rowCount * static_cast<std::uint32_t>(sx.last - sx.first);
            for (int c = 0; c < 3; ++c) {
                out[x * 3 + c] =
                    static_cast<std::uint8_t>((sums[static_cast<std::size_t>(x) * 3 + c] + n / 2) / n);
            }
        }
    }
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
    const Key key{picture.bits, picture.width, picture.height, picture.stride,
                  picture.version, t, client};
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
