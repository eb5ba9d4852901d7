// Pictures compressed by libjpeg itself, for the tests and benchmarks of the
// readers and of what opens pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct JpegSettings {
    int components = 3;  // 1 grey, 3 RGB, 4 CMYK
    int quality = 75;    // the library's default
    bool progressive = false;
    bool fullChroma = false;  // every component sampled 1x1 (else the default 2x2 luma)
};

// `samples`: `height` rows, top row first, of width x components bytes.
// Empty when the library refuses.
std::vector<std::uint8_t> EncodeJpeg(int width, int height,
                                     const std::vector<std::uint8_t>& samples,
                                     const JpegSettings& settings = {});
// EncodeJpeg written to `path`; false when it cannot be written.
bool WriteJpeg(const std::string& path, int width, int height,
               const std::vector<std::uint8_t>& samples, const JpegSettings& settings = {});
