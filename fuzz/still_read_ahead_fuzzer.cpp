// A sequence member read ahead, on any file (a BMP when it begins "BM", a
// JPEG otherwise): the size its header names is counted before it is read,
// and what the helper then holds stays within the read-ahead's budget. A
// member handed out is the picture its reader gives.
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "image/bmp_reader.h"
#include "image/jpeg_reader.h"
#include "image/still_read_ahead.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bool bmp = size >= 2 && data[0] == 'B' && data[1] == 'M';
    TemporaryInput input(data, size, bmp ? ".bmp" : ".jpg");
    if (!input.ok())
        return 0;
    const StillKind kind = bmp ? StillKind::Bmp : StillKind::Jpeg;
    // Room for a picture of some 20 000 pixels and the scaled rows, not for
    // one of a file much longer than the input can be.
    constexpr std::int64_t kBudget = std::int64_t{64} << 10;
    StillReadAhead ahead(kBudget);
    const PicturePlacement at{size % 2 == 0 ? 0.0 : 0.75, -3.0, 2.0, Rect{0, 0, 40, 30}};
    if (!ahead.Want({{input.path(), kind}}, at))
        return 0;
    ahead.WaitUntilIdle();
    if (ahead.HeldBytes() > kBudget)
        std::abort();
    StillPicture picture;
    if (!ahead.Take(input.path(), kind, picture))
        return 0;
    NullMessageSink sink;
    int width = 0;
    int height = 0;
    BmpReader reader;
    PixelBlock own = bmp ? reader.ReadBmpAsDib(input.path(), width, height, sink)
                         : ReadJpegAsDib(input.path(), width, height, sink);
    if (!own || width != picture.width || height != picture.height)
        std::abort();
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    if (bytes != 0 && (std::memcmp(own.get(), picture.pixels.get(), bytes) != 0))
        std::abort();
    return 0;
}
