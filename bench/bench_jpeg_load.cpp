// A 1920 x 1080 JPEG into the view's picture layout, against libjpeg-turbo's
// bare decode of the same file into a buffer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "bench_files.h"
#include "image/dib_image.h"
#include "image/jpeg_reader.h"
#include "image/picture_scaler.h"
#include "support/jpeg_writer.h"
#include "support/message_recorder.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The static is filled on the first call, by whichever benchmark runs first, so a filtered run
// still gets its picture. Each benchmark asks for the path before its loop, which keeps the making
// of the file out of the measured time.
const std::string& JpegFile() {
    static const std::string path = [] {
        const std::string p = BenchFolder() + "/picture.jpg";
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
        for (int y = 0; y < kHeight; ++y) {
            std::uint8_t* row = rgb.data() + static_cast<std::size_t>(y) * kWidth * 3;
            for (int x = 0; x < kWidth; ++x) {  // smooth shapes with some texture
                // The cast keeps the low 8 bits: at x = 1919, y = 1079 the sum is 374 + 9 = 383,
                // stored as 127.
                row[x * 3] = static_cast<std::uint8_t>((x + y) / 8 + ((x * y) & 15));
                row[x * 3 + 1] = static_cast<std::uint8_t>(x / 8);
                row[x * 3 + 2] = static_cast<std::uint8_t>(y / 5 + ((x ^ y) & 7));
            }
        }
        if (!WriteJpeg(p, kWidth, kHeight, rgb, {3, 90}))
            std::abort();
        return p;
    }();
    return path;
}

// The decoder's setup, the opening of the file and a new output buffer are all inside the loop, so
// each iteration pays for a whole load. Rows stay top-down and in libjpeg's default colour order.
void BM_BareLibjpegDecode(benchmark::State& state) {
    const std::string& path = JpegFile();
    for (auto _ : state) {
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        std::FILE* f = std::fopen(path.c_str(), "rb");
        jpeg_stdio_src(&cinfo, f);
        jpeg_read_header(&cinfo, TRUE);
        jpeg_start_decompress(&cinfo);
        const std::size_t rowBytes = static_cast<std::size_t>(cinfo.output_width) * 3;
        // A plain new[] leaves the bytes uninitialised; a vector would add the clearing of about 6
        // MB to the baseline.
        std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[rowBytes * cinfo.output_height]);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW rows[16];
            JDIMENSION n = std::min<JDIMENSION>(16, cinfo.output_height - cinfo.output_scanline);
            for (JDIMENSION i = 0; i < n; ++i)
                rows[i] = out.get() + (cinfo.output_scanline + i) * rowBytes;
            // The call may deliver fewer rows than asked for. The library advances output_scanline
            // by what it delivered, and the row pointers are rebuilt from it on the next turn.
            jpeg_read_scanlines(&cinfo, rows, n);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        std::fclose(f);
        benchmark::DoNotOptimize(out.get());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BareLibjpegDecode)->Unit(benchmark::kMillisecond);

// What LoadJpegPicture does.
void BM_LoadJpegPicture(benchmark::State& state) {
    const std::string& path = JpegFile();
    RecordingSink sink;
    for (auto _ : state) {
        int w = 0, h = 0;
        // Declared inside the loop, so no block is carried from one iteration to the next.
        PixelBlock block = ReadJpegAsDib(path, w, h, sink);
        if (!block)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(block.get());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LoadJpegPicture)->Unit(benchmark::kMillisecond);

// What a step through a sequence of same-sized pictures does: the block of
// the picture before is decoded into (CVorView::ReadJpegPicture).
void BM_LoadJpegPictureReusingItsBlock(benchmark::State& state) {
    const std::string& path = JpegFile();
    RecordingSink sink;
    RecycledPixels recycled;
    PixelBlock block;
    int w = 0, h = 0;
    for (auto _ : state) {
        // Must come before the read, which sets w and h anew: the size given here is that of the
        // previous picture. The first pass hands over an empty block with size 0, later ones 1920
        // * 1080 * 3 = 6220800 bytes.
        recycled.Keep(std::move(block), static_cast<std::size_t>(w) * h * 3);
        block = ReadJpegAsDib(path, w, h, sink, &recycled);
        recycled.Release();
        if (!block)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(block.get());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LoadJpegPictureReusingItsBlock)->Unit(benchmark::kMillisecond);

// A step of a sequence shown fitted into the replay runner's 1024 x 768
// view: the picture decoded, then scaled (0: after the decode, as the view
// does for a picture it was not given scaled; 1: while it is decoded).
void BM_LoadJpegPictureFitted(benchmark::State& state) {
    const std::string& path = JpegFile();
    RecordingSink sink;
    RecycledPixels recycled;
    PixelBlock block;
    int w = 0, h = 0;
    // The width decides the fit: 1024 / 1920 = 0.533 makes the picture 576 rows high, and (768 -
    // 576) / 2 = 96 centres it vertically.
    const PicturePlacement at{1024.0 / kWidth, 0, 96, Rect{0, 0, 1024, 768}};
    PictureScaler after;
    ScalingWhileMade during;
    ScaledPart part;
    const bool whileDecoded = state.range(0) != 0;
    for (auto _ : state) {
        recycled.Keep(std::move(block), static_cast<std::size_t>(w) * h * 3);
        // The placement has to be known before the read starts, since the scaling happens during
        // it.
        if (whileDecoded)
            during.ScaleTo(at);
        block =
            ReadJpegAsDib(path, w, h, sink, &recycled, nullptr, whileDecoded ? &during : nullptr);
        recycled.Release();
        if (!block)
            state.SkipWithError("decode failed");
        if (whileDecoded) {
            // Without this check a run whose scaling did not take place would pass for a fast one.
            if (during.Scaled(at) == nullptr)
                state.SkipWithError("not scaled");
        } else {
            // Rows are packed without padding, so the stride is w * 3, here 5760 bytes.
            after.Scale(PictureRows{block.get(), w, h, w * 3, 0}, at, part);
        }
        benchmark::DoNotOptimize(block.get());
        benchmark::ClobberMemory();
    }
}
// Measured by wall clock, because the default CPU time covers the main thread alone and would miss
// work done on other threads.
BENCHMARK(BM_LoadJpegPictureFitted)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reader layout followed by the two buffer passes.
void BM_ReadJpegSwapFlip(benchmark::State& state) {
    const std::string& path = JpegFile();
    RecordingSink sink;
    for (auto _ : state) {
        int w = 0, h = 0;
        PixelBlock block = ReadJpeg(path, w, h, sink);
        // Both passes work on the block itself. The swap takes the width in pixels, the flip takes
        // the row length in bytes.
        SwapRedBlue(block.get(), w, h);
        FlipRows(block.get(), w * 3, h);
        benchmark::DoNotOptimize(block.get());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReadJpegSwapFlip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
