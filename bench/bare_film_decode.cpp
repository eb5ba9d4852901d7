// The bare FFmpeg decode the whole-process benchmarks compare the film
// module with (bare_decoder.h: FFmpeg's own threading, each picture
// converted to bottom-up BGR into one reused buffer).
//
//   bare_film_decode forward FILM COUNT   decodes and converts COUNT + 1 pictures
//   bare_film_decode back FILM FROM COUNT decodes up to picture FROM, then COUNT
//                                         uncached steps back: each a seek to the
//                                         key frame at or before the target and a
//                                         decode forward to it, converted
//   bare_film_decode last FILM            the first picture, then a seek to the
//                                         last key frame and a decode to the end
// Exit status 0 when every picture was had.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/log.h>
}

#include "bare_decoder.h"

namespace {

// Seeks to the key frame at or before picture `n` (counted from the first
// picture's timestamp `first`, one tick a picture) and decodes forward to it.
bool DecodeAt(BareDecoder& bare, std::int64_t first, std::int64_t n) {
    bare.Seek(first + n);
    while (bare.Next()) {
        if (bare.Timestamp() - first >= n) {
            bare.Convert();
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s forward FILM COUNT | back FILM FROM COUNT | last FILM\n",
                     argv[0]);
        return 2;
    }
    // The baseline's own process: no messages to print or keep.
    av_log_set_level(AV_LOG_QUIET);
    BareDecoder bare;
    if (!bare.Open(argv[2]) || !bare.Next())
        return 1;
    const std::int64_t first = bare.Timestamp();
    bare.Convert();
    if (std::strcmp(argv[1], "last") == 0) {
        // The last key frame, decoded on to the film's end.
        bare.Seek(INT64_MAX / 2);
        bool any = false;
        while (bare.Next())
            any = true;
        return any ? 0 : 1;
    }
    if (argc < 4)
        return 2;
    if (std::strcmp(argv[1], "forward") == 0) {
        const long count = std::atol(argv[3]);
        for (long i = 0; i < count; ++i) {
            if (!bare.Next())
                return 1;
            bare.Convert();
        }
        return 0;
    }
    if (argc < 5)
        return 2;
    const long from = std::atol(argv[3]);
    const long count = std::atol(argv[4]);
    for (long i = 1; i <= from; ++i) {
        if (!bare.Next())
            return 1;
        bare.Convert();
    }
    for (long k = 1; k <= count; ++k) {
        if (!DecodeAt(bare, first, from - k))
            return 1;
    }
    return 0;
}
