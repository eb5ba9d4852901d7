/*
 * Builds the whole BMP image in memory, headers first and then the padded rows, and writes it to
 * disk in one call.
 */
#include "support/bmp_writer.h"

#include <algorithm>
#include <cstdio>

bool WriteBmp(const std::string& path, int width, int height,
              const std::vector<std::uint8_t>& bgr) {
    // Rounds up to a multiple of 4: a width of 5 gives 15 bytes, stored as 16.
    const int stride = (width * 3 + 3) / 4 * 4;
    const std::uint32_t imageSize = static_cast<std::uint32_t>(stride) * height;
    std::vector<std::uint8_t> file(54 + imageSize, 0);
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    auto put16 = [&](int at, std::uint16_t v) {
        file[at] = static_cast<std::uint8_t>(v);
        file[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, 54 + imageSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    // A positive height marks the rows as bottom-up, matching the order of `bgr`.
    put32(22, static_cast<std::uint32_t>(height));
    put16(26, 1);
    put16(28, 24);
    put32(34, imageSize);
    put32(38, 2835);
    put32(42, 2835);
    // `bgr` is packed without padding, so it must hold width * height * 3 bytes; the padding keeps
    // its initial zeros.
    for (int y = 0; y < height; ++y) {
        std::copy_n(bgr.data() + static_cast<std::size_t>(y) * width * 3, width * 3,
                    file.data() + 54 + static_cast<std::size_t>(y) * stride);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // fclose comes first so the file is closed even after a short write, and a failed final flush
    // also gives false.
    return std::fclose(f) == 0 && ok;
}
