// A 1920 x 1080 24-bit BMP into the view's picture layout, against reading the
// file with one fread and copying its pixels with one memcpy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_files.h"
#include "image/bmp_reader.h"
#include "image/dib_image.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

const std::string& BmpFile() {
    // Written once, on the first call. Each benchmark calls BmpFile before its loop, so making the
    // file is not timed.
    static const std::string path = [] {
        const std::string p = BenchFolder() + "/picture.bmp";
        // BMP rows are padded to a multiple of 4 bytes. Here 1920 * 3 = 5760 is one already, so
        // there is no padding and the copy in BM_FreadAndMemcpy can take width * height * 3 bytes.
        const int stride = (kWidth * 3 + 3) / 4 * 4;
        std::vector<std::uint8_t> file(54 + static_cast<std::size_t>(stride) * kHeight);
        // Stores the low byte first, as BMP headers need: 54 in 4 bytes becomes 54, 0, 0, 0.
        auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        };
        file[0] = 'B';
        file[1] = 'M';
        put(2, static_cast<std::uint32_t>(file.size()), 4);
        // The pixels start after the 14-byte file header and the 40-byte info header. Fields not
        // put here stay zero, which for the compression field means plain uncompressed rows.
        put(10, 54, 4);
        put(14, 40, 4);
        put(18, kWidth, 4);
        put(22, kHeight, 4);
        put(26, 1, 2);
        put(28, 24, 2);
        // The product alone repeats every 256 bytes; the shifted term changes the pattern every
        // 512. Byte 54 gets 54 * 31 = 1674, cut to 138.
        for (std::size_t i = 54; i < file.size(); ++i)
            file[i] = static_cast<std::uint8_t>(i * 31 + (i >> 9));
        std::FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
        return p;
    }();
    return path;
}

void BM_FreadAndMemcpy(benchmark::State& state) {
    const std::string& path = BmpFile();
    // The buffers exist before the clock starts: only the fread and the
    // memcpy are timed.
    const std::size_t pixelBytes = static_cast<std::size_t>(kWidth) * kHeight * 3;
    // Larger than the file by 4096 bytes, so one fread can take it whole: got is 6220854, and
    // 6220800 pixel bytes are copied. Filling with 1 touches the memory before timing.
    std::vector<std::uint8_t> file(54 + pixelBytes + 4096, 1);
    std::vector<std::uint8_t> pixels(pixelBytes, 1);
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        const std::size_t got = std::fread(file.data(), 1, file.size(), f);
        std::fclose(f);
        std::memcpy(pixels.data(), file.data() + 54, std::min(got - 54, pixelBytes));
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FreadAndMemcpy)->Unit(benchmark::kMillisecond);

// What LoadBmpPicture does.
void BM_LoadBmpPicture(benchmark::State& state) {
    const std::string& path = BmpFile();
    for (auto _ : state) {
        BmpReader reader;
        int w = 0, h = 0;
        // The block lives for one pass only, so getting and freeing its memory counts in the time.
        PixelBlock block = reader.ReadBmpAsDib(path, w, h);
        if (!block)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(block.get());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LoadBmpPicture)->Unit(benchmark::kMillisecond);

// What a step through a sequence of same-sized pictures does: the block of
// the picture before is read into (CVorView::LoadBmpPicture).
void BM_LoadBmpPictureReusingItsBlock(benchmark::State& state) {
    const std::string& path = BmpFile();
    RecycledPixels recycled;
    PixelBlock block;
    int w = 0, h = 0;
    for (auto _ : state) {
        // Must come before the read, which can then take the old block. w and h live outside the
        // loop because they still describe that block here: 0 bytes on the first pass, 1920 * 1080
        // * 3 = 6220800 later.
        recycled.Keep(std::move(block), static_cast<std::size_t>(w) * h * 3);
        BmpReader reader;
        block = reader.ReadBmpAsDib(path, w, h, &recycled);
        recycled.Release();
        if (!block)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(block.get());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LoadBmpPictureReusingItsBlock)->Unit(benchmark::kMillisecond);

// The reader layout followed by the two buffer passes.
void BM_ReadBmpSwapFlip(benchmark::State& state) {
    const std::string& path = BmpFile();
    for (auto _ : state) {
        BmpReader reader;
        int w = 0, h = 0;
        PixelBlock block = reader.ReadBmp(path, w, h);
        // Both passes run over the whole block after the read, so this time includes walking the
        // picture's memory again.
        SwapRedBlue(block.get(), w, h);
        FlipRows(block.get(), w * 3, h);
        benchmark::DoNotOptimize(block.get());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReadBmpSwapFlip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
