// The JPEG reader on any file, in either output layout: a block comes with a
// size within the picture budget and every byte it claims.
#include <cstdlib>

#include "base/picture_budget.h"
#include "fuzz_support.h"
#include "image/dib_image.h"
#include "image/jpeg_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TemporaryInput input(data, size, ".jpg");
    if (!input.ok())
        return 0;
    // One layout per input (by its length), so a huge picture costs one decode.
    {
        const bool dib = size % 2 == 1;
        NullMessageSink messages;
        int width = -1;
        int height = -1;
        PixelBlock block = dib ? ReadJpegAsDib(input.path(), width, height, messages)
                               : ReadJpeg(input.path(), width, height, messages);
        if (!block)
            return 0;
        if (!FitsPictureBudget(width, height, 3, 4))
            std::abort();
        int stride = 0;
        PixelBlock copy = MakeAlignedCopy(block.get(), width, height, stride);
        TouchingCanvas canvas;
        canvas.DrawPicture(0, 0, width, height, copy.get(), stride);
    }
    return 0;
}
