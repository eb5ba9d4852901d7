// The BMP reader on any file: both output layouts; a block comes only with
// "OK", a size within the picture budget, and every byte it claims.
#include <cstdlib>

#include "base/picture_budget.h"
#include "fuzz_support.h"
#include "image/bmp_reader.h"
#include "image/dib_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TemporaryInput input(data, size, ".bmp");
    if (!input.ok())
        return 0;
    for (const bool dib : {false, true}) {
        BmpReader reader;
        int width = -1;
        int height = -1;
        PixelBlock block = dib ? reader.ReadBmpAsDib(input.path(), width, height)
                               : reader.ReadBmp(input.path(), width, height);
        if (!block) {
            if (reader.m_errorText == "OK")
                std::abort();
            continue;
        }
        if (reader.m_errorText != "OK" || !FitsPictureBudget(width, height, 3, 4))
            std::abort();
        if (!dib) {
            SwapRedBlue(block.get(), width, height);
            FlipRows(block.get(), width * 3, height);
        }
        int stride = 0;
        PixelBlock copy = MakeAlignedCopy(block.get(), width, height, stride);
        TouchingCanvas canvas;
        canvas.DrawPicture(0, 0, width, height, copy.get(), stride);
    }
    return 0;
}
