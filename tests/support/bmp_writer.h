// 24-bit BMP files for the tests and benchmarks of what reads, steps through
// and follows pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// `bgr`: the rows as the file stores them, bottom row first, of width x 3
// bytes (blue, green, red), written as an uncompressed 24-bit file with its
// rows padded to 4 bytes; false when it cannot be written.
bool WriteBmp(const std::string& path, int width, int height, const std::vector<std::uint8_t>& bgr);
