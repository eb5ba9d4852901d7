/*
 * Turns the stream's display matrix into one of eight right-angle orientations and rearranges BGR
 * pixels to match. StreamDisplayTurn fetches the matrix and TurnFromDisplayMatrix classifies it.
 * ConvertUpright then takes that turn for a frame, converting straight into the target when
 * nothing is to be turned, and otherwise into a scratch picture that TurnBgrPicture copies across.
 * No state is kept here between calls; the scratch buffer belongs to the caller.
 */
#include "image/display_rotation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <system_error>
#include <thread>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/frame.h>
}

// ConvertUpright's size check and TurnBgrPicture's output size both rest on this, so a new turn
// that exchanges the axes must be added here too.
bool TurnSwapsSides(DisplayTurn turn) {
    return turn == DisplayTurn::Clockwise || turn == DisplayTurn::CounterClockwise ||
           turn == DisplayTurn::Transpose || turn == DisplayTurn::AntiTranspose;
}

DisplayTurn TurnFromDisplayMatrix(const std::int32_t matrix[9]) {
    const double counterClockwise = av_display_rotation_get(matrix);
    // FFmpeg answers NaN for a matrix whose scale is zero, which has no angle to read.
    if (std::isnan(counterClockwise))
        return DisplayTurn::None;
    // The clockwise turn, in 0..360.
    double theta = -std::round(counterClockwise);
    // Wraps the whole-degree angle into 0..359: 90 counter-clockwise gives -90, whose floor term
    // is -1, so theta becomes 270.
    theta -= 360.0 * std::floor(theta / 360.0 + 0.9 / 360.0);
    // The angle comes from matrix[0] and matrix[1] alone, so it cannot show a mirror; the sign of
    // matrix[3] tells a plain quarter turn from a mirrored one.
    if (std::fabs(theta - 90.0) < 1.0)
        return matrix[3] > 0 ? DisplayTurn::Transpose : DisplayTurn::Clockwise;
    if (std::fabs(theta - 270.0) < 1.0)
        return matrix[3] < 0 ? DisplayTurn::AntiTranspose : DisplayTurn::CounterClockwise;
    if (std::fabs(theta - 180.0) < 1.0) {
        // A horizontal flip also reads as 180 degrees, since matrix[0] is negative in both; only a
        // half turn has matrix[4] negative as well.
        const bool mirrorX = matrix[0] < 0;
        const bool mirrorY = matrix[4] < 0;
        if (mirrorX && mirrorY)
            return DisplayTurn::HalfTurn;
        if (mirrorX)
            return DisplayTurn::FlipHorizontal;
        if (mirrorY)
            return DisplayTurn::FlipVertical;
        return DisplayTurn::None;
    }
    // A vertical flip leaves matrix[0] positive and so reads as no rotation; matrix[4] gives it
    // away.
    if (std::fabs(theta) < 1.0 || std::fabs(theta - 360.0) < 1.0)
        return matrix[4] < 0 ? DisplayTurn::FlipVertical : DisplayTurn::None;
    return DisplayTurn::None;  // not a quarter turn: shown as stored
}

DisplayTurn StreamDisplayTurn(const AVStream* stream) {
    if (stream == nullptr)
        return DisplayTurn::None;
    std::size_t size = 0;
    const std::uint8_t* data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    // The copy below takes 36 bytes, so shorter side data counts as no matrix.
    if (data == nullptr || size < 9 * sizeof(std::int32_t))
        return DisplayTurn::None;
    std::int32_t matrix[9];
    std::memcpy(matrix, data, sizeof matrix);
    return TurnFromDisplayMatrix(matrix);
}

void TurnBgrPicture(const std::uint8_t* src, int srcStride, int width, int height, DisplayTurn turn,
                    std::uint8_t* dst, int dstStride) {
    if (width <= 0 || height <= 0)
        return;
    // Output pixel (X, Y), counted from the top-left, comes from source pixel
    // x = ax X + bx Y + cx, y = ay X + by Y + cy (also from the top-left).
    int ax = 1, bx = 0, cx = 0, ay = 0, by = 1, cy = 0;
    switch (turn) {
        case DisplayTurn::None:
            break;
        case DisplayTurn::Clockwise:  // S(Y, h-1-X)
            // For a 3 x 2 source, output (0, 0) takes source (0, 1): the bottom-left pixel moves
            // to the top-left.
            ax = 0, bx = 1, cx = 0, ay = -1, by = 0, cy = height - 1;
            break;
        case DisplayTurn::CounterClockwise:  // S(w-1-Y, X)
            ax = 0, bx = -1, cx = width - 1, ay = 1, by = 0, cy = 0;
            break;
        case DisplayTurn::HalfTurn:  // S(w-1-X, h-1-Y)
            ax = -1, bx = 0, cx = width - 1, ay = 0, by = -1, cy = height - 1;
            break;
        case DisplayTurn::FlipHorizontal:  // S(w-1-X, Y)
            ax = -1, cx = width - 1;
            break;
        case DisplayTurn::FlipVertical:  // S(X, h-1-Y)
            by = -1, cy = height - 1;
            break;
        case DisplayTurn::Transpose:  // S(Y, X)
            ax = 0, bx = 1, ay = 1, by = 0;
            break;
        case DisplayTurn::AntiTranspose:  // S(w-1-Y, h-1-X)
            ax = 0, bx = -1, cx = width - 1, ay = -1, by = 0, cy = height - 1;
            break;
    }
    const bool swap = TurnSwapsSides(turn);
    const int outWidth = swap ? height : width;
    const int outHeight = swap ? width : height;
    // Rows are stored bottom-up: top-down row y is buffer row height-1-y.
    const std::ptrdiff_t s = srcStride;
    // Byte steps in the source for one output pixel right and one output row down. A source row
    // further down lies one stride earlier, hence the minus. Clockwise gives stepX = s and stepY =
    // 3, with origin at src itself.
    const std::ptrdiff_t stepX = 3 * ax - ay * s;
    const std::ptrdiff_t stepY = 3 * bx - by * s;
    const std::uint8_t* origin = src + 3 * static_cast<std::ptrdiff_t>(cx) +
                                 (static_cast<std::ptrdiff_t>(height) - 1 - cy) * s;
    // In tiles, so that a quarter turn reads and writes within the caches;
    // large pictures in bands of rows on a few threads.
    constexpr int kTile = 64;
    // Bands cover separate output rows and only read the source, so they need no lock. The
    // captures are references to this call's locals, so every helper must be joined before
    // returning.
    auto band = [&](int firstRow, int endRow) {
        for (int tileY = firstRow; tileY < endRow; tileY += kTile) {
            const int endY = std::min(endRow, tileY + kTile);
            for (int tileX = 0; tileX < outWidth; tileX += kTile) {
                const int endX = std::min(outWidth, tileX + kTile);
                for (int y = tileY; y < endY; ++y) {
                    std::uint8_t* out =
                        dst + (static_cast<std::ptrdiff_t>(outHeight) - 1 - y) * dstStride +
                        3 * static_cast<std::ptrdiff_t>(tileX);
                    const std::uint8_t* in = origin + y * stepY + tileX * stepX;
                    for (int x = tileX; x < endX; ++x) {
                        out[0] = in[0];
                        out[1] = in[1];
                        out[2] = in[2];
                        out += 3;
                        in += stepX;
                    }
                }
            }
        }
    };
    constexpr int kBands = 4;
    constexpr std::int64_t kPixelsForBands = 512 * 512;
    if (static_cast<std::int64_t>(outWidth) * outHeight < kPixelsForBands) {
        band(0, outHeight);
        return;
    }
    // Rounded up so that no row is left over: 10 rows give bands of 3, 3, 3 and 1.
    const int rowsPerBand = (outHeight + kBands - 1) / kBands;
    std::thread helpers[kBands - 1];
    for (int i = 1; i < kBands; ++i) {
        const int first = i * rowsPerBand;
        const int end = std::min(outHeight, first + rowsPerBand);
        // Rounding up can use up the rows early: 5 rows make bands of 2, 2 and 1, and the fourth
        // would start at 6.
        if (first >= end)
            break;
        try {
            helpers[i - 1] = std::thread(band, first, end);
        } catch (const std::system_error&) {
            band(first, end);  // no thread to be had: this one does it
        }
    }
    band(0, std::min(outHeight, rowsPerBand));
    for (int i = 0; i < kBands - 1; ++i) {
        // Slots whose thread never started are not joinable; destroying a joinable one would end
        // the program.
        if (helpers[i].joinable())
            helpers[i].join();
    }
}

bool ConvertUpright(BandConverter& converter, const AVFrame* frame, DisplayTurn turn,
                    PictureBlock& rows, PictureBlock& scratch, bool parallel,
                    ConvertedBands* told) {
    if (turn == DisplayTurn::None)
        return converter.Convert(frame, rows, parallel, told);
    const int w = frame->width;
    const int h = frame->height;
    const bool swap = TurnSwapsSides(turn);
    // A 1920 x 1080 frame turned clockwise needs rows of 1080 x 1920; checking first keeps the
    // turn from writing outside them.
    if (rows.Bits() == nullptr || rows.Width() != (swap ? h : w) || rows.Height() != (swap ? w : h))
        return false;
    if (scratch.Bits() == nullptr || scratch.Width() != w || scratch.Height() != h) {
        if (!scratch.Allocate(w, h))
            return false;
    }
    // `told` is not passed on, because these bands land in scratch and rows holds nothing upright
    // until the turn below.
    if (!converter.Convert(frame, scratch, parallel))
        return false;
    TurnBgrPicture(scratch.Bits(), scratch.Stride(), w, h, turn, rows.Bits(), rows.Stride());
    return true;
}
