// The BMP reader: uncompressed 1-, 4-, 8- and 24-bit bottom-up files. Accepts
// and refuses files byte-exactly as the program always has, with the same
// messages in m_errorText, but reads the file through a large buffer. The one
// addition: a palette follows a longer info header (version 4 and 5, 108 and
// 124 bytes) after the whole header, not after its first 40 bytes; a header
// size below 40 is ignored, the 40-byte header read as always. Before the
// pixel block is allocated the file must supply its rows ("Read Error") and
// the picture must fit the picture budget (PictureTooLargeMessage); only
// regular files are opened.
#pragma once

#include <string>

#include "base/message_sink.h"
#include "image/dib_image.h"

class BmpReader {
public:
    BmpReader() = default;

    // Top-down rows of red, green, blue (the reader layout); null on failure,
    // with the reason in m_errorText. width and height are 0 until the
    // header and palette have been read.
    PixelBlock ReadBmp(std::string path, int& width, int& height);
    // The same read, same checks and messages, giving the picture directly in
    // the view's layout (bottom-up blue, green, red): what ReadBmp followed by
    // SwapRedBlue and FlipRows gives, without the two extra passes. A
    // `recycled` block of the picture's size is read into instead of a new one.
    PixelBlock ReadBmpAsDib(std::string path, int& width, int& height,
                            RecycledPixels* recycled = nullptr);
    // ReadBmpAsDib, with a failure shown to the user through `messages`
    // (m_errorText holds the same text).
    PixelBlock ReadBmpAsDib(std::string path, int& width, int& height, MessageSink& messages,
                            RecycledPixels* recycled = nullptr);

    std::string m_errorText = "OK";
    int m_bytesRead = 0;

private:
    PixelBlock Read(const std::string& path, int& width, int& height, bool dibLayout,
                    RecycledPixels* recycled);
};

// Messages of the reader, as the user reads them.
inline constexpr const char* kBmpCantOpen = "Can't open file for reading :\n";
inline constexpr const char* kBmpHeaderReadError = "Read Error!";
inline constexpr const char* kBmpNotBmp = "Not a valid BMP File";
inline constexpr const char* kBmpCompressed = "This is a compressed file.";
inline constexpr const char* kBmpPaletteMemory = "Out of memory";
inline constexpr const char* kBmpCorruptPalette = "Corrupt palette";
inline constexpr const char* kBmpPixelMemory = "Memory alloc Failed";
inline constexpr const char* kBmpPixelReadError = "Read Error";
// Files the reader has no path for.
inline constexpr const char* kBmpUnsupportedDepth =
    "Unsupported BMP File: only 1, 4, 8 and 24 bits per pixel";
inline constexpr const char* kBmpTopDown = "Unsupported BMP File: top-down rows";
inline constexpr const char* kBmpBadSize = "Not a valid BMP File: bad picture size";
inline constexpr const char* kBmpBadHeaderSize = "Not a valid BMP File: bad info header size";
inline constexpr const char* kBmpBadIndex = "Corrupt palette: colour index out of range";
