// The films the film tests are made of (make_test_films.sh) and their
// references: every picture of the ffmpeg tool's own decode, top-down BGR,
// in NAME.bgr beside NAME.avi / NAME.mp4 / ...
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/film_reader.h"
#include "support/canvases.h"

inline std::string FilmPath(const std::string& name) {
    return std::string(KVX_TEST_FILM_DIR) + "/" + name;
}

struct Reference {
    int width = 160;
    int height = 120;
    std::vector<std::uint8_t> bytes;  // every picture, top-down BGR rows
    std::size_t FrameBytes() const { return static_cast<std::size_t>(width) * height * 3; }
    int Frames() const { return static_cast<int>(bytes.size() / FrameBytes()); }
    const std::uint8_t* Row(int frame, int y) const {
        return bytes.data() + frame * FrameBytes() + static_cast<std::size_t>(y) * width * 3;
    }
};

// The reference of film `name` (with or without its extension).
inline Reference LoadReference(const std::string& name, int width = 160, int height = 120) {
    Reference ref;
    ref.width = width;
    ref.height = height;
    const std::size_t dot = name.rfind('.');
    const std::string bgr = (dot == std::string::npos ? name : name.substr(0, dot)) + ".bgr";
    std::ifstream in(FilmPath(bgr), std::ios::binary);
    ref.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return ref;
}

// True when bottom-up rows of `stride` bytes hold reference picture n.
inline bool IsReferenceRows(const std::uint8_t* bits, int width, int height, int stride,
                            const Reference& ref, int n) {
    if (bits == nullptr || width != ref.width || height != ref.height)
        return false;
    for (int y = 0; y < ref.height; ++y) {
        const std::uint8_t* drawn = bits + static_cast<std::size_t>(ref.height - 1 - y) * stride;
        if (std::memcmp(drawn, ref.Row(n, y), static_cast<std::size_t>(ref.width) * 3) != 0)
            return false;
    }
    return true;
}

inline bool IsReferenceFrame(const DrawnPicture& p, const Reference& ref, int n) {
    return IsReferenceRows(p.bits.data(), p.width, p.height, p.stride, ref, n);
}

inline bool IsReferencePicture(const FilmPicture& p, const Reference& ref, int n) {
    return IsReferenceRows(p.bits, p.width, p.height, p.stride, ref, n);
}
