// Films from phones are stored sideways and carry a display matrix that says
// how to turn them upright. The film module turns each picture once, right
// after its conversion to the drawing layout, so that everything downstream
// (painting, clicks, landmarks) works in the upright picture's pixels.
//
// The one thing to know: the orientation is read the way the ffmpeg tool
// reads it when it turns pictures itself, so a film shows what that tool's
// own decode shows (a matrix that rotates by 90 degrees counter-clockwise
// turns the picture counter-clockwise; mirrored matrices flip it as well).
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
// (left alone when `turn` is None). False when the conversion fails.
bool ConvertUpright(BandConverter& converter, const AVFrame* frame, DisplayTurn turn,
                    PictureBlock& rows, PictureBlock& scratch, bool parallel);
