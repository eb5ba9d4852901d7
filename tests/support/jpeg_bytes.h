// JPEG files made in memory by libjpeg (jpeg_writer.h) for the tests of
// hostile pictures and films, and the byte edits made to them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/jpeg_writer.h"

namespace jpeg_bytes {

using Bytes = std::vector<std::uint8_t>;

// A JPEG of w x h made by libjpeg: 3 components, sampled 1x1 (4:4:4) or with
// the library's default 2x2 luma, baseline or progressive; a pattern, or one
// flat grey (whose scans hold almost no data).
inline Bytes MakeJpeg(int w, int h, bool progressive, bool fullChroma, bool flat = false) {
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(w) * h * 3);
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::size_t x = i % rowBytes, y = i / rowBytes;
        samples[i] = flat ? 128 : static_cast<std::uint8_t>((x * 7 + y * 13) & 0xFF);
    }
    return EncodeJpeg(w, h, samples, {3, 75, progressive, fullChroma});
}

// The offset of the next marker `marker` (its 0xFF) from `from`, up to the
// end; the entropy-coded data after an SOS is stepped over.
inline std::size_t FindMarker(const Bytes& j, std::uint8_t marker, std::size_t from = 2) {
    std::size_t i = from;
    while (i + 3 < j.size()) {
        if (j[i] != 0xFF) {
            ++i;
            continue;
        }
        const std::uint8_t m = j[i + 1];
        if (m == marker)
            return i;
        if (m == 0x00 || (m >= 0xD0 && m <= 0xD7) || m == 0xFF) {
            ++i;  // stuffed byte, restart marker or fill
            continue;
        }
        i += 2 + (static_cast<std::size_t>(j[i + 2]) << 8 | j[i + 3]);
    }
    return std::string::npos;
}

// A progressive JPEG whose scan `which` (-1: the last) is repeated until the
// file holds `scans` scans or more: every repetition is one more pass over
// the picture.
inline Bytes WithRepeatedScan(const Bytes& jpeg, int scans, int which = -1) {
    std::vector<std::size_t> sos;
    for (std::size_t at = FindMarker(jpeg, 0xDA); at != std::string::npos;
         at = FindMarker(jpeg, 0xDA, at + 2)) {
        sos.push_back(at);
    }
    EXPECT_GE(sos.size(), 2u);
    const std::size_t eoi = jpeg.size() - 2;
    const std::size_t index = which < 0 ? sos.size() - 1 : static_cast<std::size_t>(which);
    const std::size_t begin = sos[index];
    const std::size_t end = index + 1 < sos.size() ? sos[index + 1] : eoi;
    Bytes out(jpeg.begin(), jpeg.begin() + static_cast<long>(end));
    for (int n = static_cast<int>(sos.size()); n < scans; ++n)
        out.insert(out.end(), jpeg.begin() + static_cast<long>(begin),
                   jpeg.begin() + static_cast<long>(end));
    out.insert(out.end(), jpeg.begin() + static_cast<long>(end), jpeg.end());
    return out;
}

}  // namespace jpeg_bytes
