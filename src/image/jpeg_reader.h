// The JPEG reader on libjpeg(-turbo)'s classic API. Fatal library errors come
// back to ReadJpeg by longjmp (JpegErrorExit) and show nothing; warnings are
// shown once per decode in a "JPEG Error" box. Only regular files are opened;
// a file longer than kJpegFileBudgetBytes, a picture over the picture budget
// and a decode past the work bound of jpeg_work.h (scans x picture area) are
// stopped with a message (stop icon).
#pragma once

#include <cstdint>
#include <string>

#include "base/message_sink.h"
#include "base/picture_budget.h"
#include "image/dib_image.h"
#include "image/picture_scaler.h"

struct jpeg_common_struct;

// Top-down rows of red, green, blue (the reader layout); null on failure.
// width and height are 0 until the output block has been allocated. A file
// whose output has neither 1 nor 3 components (CMYK) gives a cleared block.
PixelBlock ReadJpeg(std::string path, int& width, int& height, MessageSink& messages);
// The same decode, same messages and outcomes, giving the picture directly in
// the view's layout (bottom-up blue, green, red): what ReadJpeg followed by
// SwapRedBlue and FlipRows gives, decoded straight into place. A `recycled`
// block of the picture's size is decoded into instead of a new one. When a
// fatal library error stopped the decode (not a JPEG file, a corrupt one),
// `libraryError` (when given) receives the library's text, for the caller to
// say why; it is left empty on every other outcome. `arriving` (when given)
// is told the rows as they are decoded.
PixelBlock ReadJpegAsDib(std::string path, int& width, int& height, MessageSink& messages,
                         RecycledPixels* recycled = nullptr, std::string* libraryError = nullptr,
                         RowsArriving* arriving = nullptr);

// The error manager's fatal-error routine: never returns to the library.
[[noreturn]] void JpegErrorExit(jpeg_common_struct* cinfo);
// Row r of an unpadded 3-byte block from a decoded scanline.
void CopyRgbRow(const std::uint8_t* row, int width, std::uint8_t* block, int r);
void CopyGrayRowAsRgb(const std::uint8_t* row, int width, std::uint8_t* block, int r);

inline constexpr const char* kJpegCantOpenFormat = "JPEG :\nCan't open %s\n";
inline constexpr const char* kJpegOutOfMemory = "JpegFile :\nOut of memory";
inline constexpr const char* kJpegWarningCaption = "JPEG Error";
// The reader's prefix of its own messages, and the two limits it enforces
// (the picture budget's message is "JpegFile :\n" + PictureTooLargeMessage).
inline constexpr const char* kJpegFilePrefix = "JpegFile :\n";
inline constexpr const char* kJpegTooManyScans =
    "JpegFile :\nDemasiados barridos para el tama\xC3\xB1o de la imagen: no se decodifica";
// A file longer than this is refused before it is read: the library and the
// work count both read a file to its end of image, and a file of a picture
// and a run of zeros (one that takes no room on disk) would be read for
// minutes. Twice the picture budget: a picture of the budget's size in noise
// at quality 100 without chroma subsampling takes about 4.1 bytes a pixel
// (some 370 MB), within it. A baseline file can in theory take up to about
// 9.75 bytes a pixel: one of a budget-size picture above about 5.7 bytes a
// pixel, far beyond what encoders make of real pictures, is refused although
// its picture would fit the budget.
inline constexpr std::int64_t kJpegFileBudgetBytes = 2 * kPictureBudgetBytes;
inline constexpr const char* kJpegFileTooLong =
    "JpegFile :\nFichero demasiado largo para una imagen: no se decodifica";
