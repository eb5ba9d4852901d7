// libjpeg-turbo's bare decode of a JPEG file into blue-green-red rows, bottom
// row first as the view holds them: the baseline the still-picture steps are
// measured against (bare_still_read and bench_sequence_step).
#pragma once

#include <cstdint>
#include <vector>

// `picture` is sized to the file's picture (reused from one file to the next
// when the size stays). False when the file cannot be opened.
bool BareDecodeJpeg(const char* path, std::vector<std::uint8_t>& picture);
