// The upright turn of films stored sideways, read from the stream's display
// matrix as the ffmpeg tool reads it, and applied once per picture right
// after its conversion, so that painting, clicks and landmarks all work in
// the upright picture's pixels.
#pragma once

#include <cstdint>

#include "image/band_converter.h"

struct AVFrame;
struct AVStream;

// How a stored picture becomes upright: a turn, possibly with a mirror.
enum class DisplayTurn {
    None,
    Clockwise,         // a quarter turn clockwise (width and height swap)
    CounterClockwise,  // a quarter turn counter-clockwise (swap)
    HalfTurn,
    FlipHorizontal,
    FlipVertical,
    Transpose,      // across the main diagonal (swap)
    AntiTranspose,  // across the other diagonal (swap)
};

// True when the upright picture has width and height swapped.
bool TurnSwapsSides(DisplayTurn turn);

// The turn a display matrix (nine 16.16 / 2.30 fixed-point values, as FFmpeg
// stores it) asks for. Matrices that are not a multiple of a quarter turn
// are shown unturned.
DisplayTurn TurnFromDisplayMatrix(const std::int32_t matrix[9]);

// The turn the display matrix of `stream` asks for (None without one).
DisplayTurn StreamDisplayTurn(const AVStream* stream);

// Writes the picture `src` (bottom-up BGR rows of `srcStride` bytes, width x
// height) turned by `turn` into `dst` (bottom-up, `dstStride` bytes a row,
// room for the upright size). `turn` None copies.
void TurnBgrPicture(const std::uint8_t* src, int srcStride, int width, int height, DisplayTurn turn,
                    std::uint8_t* dst, int dstStride);

// Converts `frame` into `rows` upright. `rows` must already be allocated for
// the upright size; `scratch` is a reused buffer for the picture as stored
// (left alone when `turn` is None). False when the conversion fails. `told`
// hears of the bands converted straight into `rows` (none when turned).
bool ConvertUpright(BandConverter& converter, const AVFrame* frame, DisplayTurn turn,
                    PictureBlock& rows, PictureBlock& scratch, bool parallel,
                    ConvertedBands* told = nullptr);
