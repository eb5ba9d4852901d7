// The BMP reader on files built byte by byte here: what it accepts, what it
// refuses and with which message, and the two output layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "image/bmp_reader.h"
#include "image/dib_image.h"
#include "support/message_recorder.h"
#include "support/temp_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Describes one BMP file for MakeBmp. The header fields are written as they stand and are not
// checked against the palette or the pixels, so a test can make the header promise more, or
// something else, than the file holds. The defaults describe a 1 x 1 picture of 24 bits; a test
// sets only what it is about.
struct BmpLayout {
    std::int32_t width = 1;
    std::int32_t height = 1;
    int bitsPerPixel = 24;
    std::uint32_t compression = 0;
    // Zero stands for the full table of the depth: the tests expect 16 entries at 4 bits and 256
    // at 8. The count is independent of the size of `palette`.
    std::uint32_t coloursUsed = 0;
    Bytes palette;                      // 4 bytes per entry: blue, green, red, reserved
    int gap = 0;                        // bytes between the palette and the pixels
    // Changes only the offset field and the file size derived from it; palette, gap and pixels
    // stay where they are. It is wider than 32 bits so that -1 can mean "not set" while 0xFFFFFFF0
    // remains a possible offset.
    long long offset = -1;              // pixel-data offset; -1: 14 + header + palette + gap
    Bytes pixels;                       // the pixel rows as stored, padding included
    std::uint32_t infoHeaderSize = 40;  // 108 and 124: version 4 and 5 headers
};

// Appends the low `bytes` bytes of `v`, lowest first, as BMP stores its numbers: Put(b, 54, 4)
// gives 54 0 0 0. Negative sizes come in cast to unsigned and keep their bit pattern, so a height
// of -2 is stored as FE FF FF FF.
void Put(Bytes& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Lays out the file in order: 14 bytes of file header, the info header, palette, gap, pixels. At
// least 40 bytes of info header are written even if infoHeaderSize says less, hence the 54 as the
// lower bound for the offset. With a 124-byte header and a 16-byte palette the pixels start at 138
// + 16 = 154.
Bytes MakeBmp(const BmpLayout& s) {
    Bytes b = {'B', 'M'};
    const long long headerEnd = 14 + static_cast<long long>(s.infoHeaderSize);
    const long long offset = s.offset >= 0 ? s.offset
                                           : std::max(headerEnd, 54LL) +
                                                 static_cast<long long>(s.palette.size()) + s.gap;
    Put(b, static_cast<std::uint32_t>(offset + s.pixels.size()), 4);
    Put(b, 0, 2);
    Put(b, 0, 2);
    Put(b, static_cast<std::uint32_t>(offset), 4);
    Put(b, s.infoHeaderSize, 4);
    Put(b, static_cast<std::uint32_t>(s.width), 4);
    Put(b, static_cast<std::uint32_t>(s.height), 4);
    Put(b, 1, 2);
    Put(b, static_cast<std::uint32_t>(s.bitsPerPixel), 2);
    Put(b, s.compression, 4);
    Put(b, static_cast<std::uint32_t>(s.pixels.size()), 4);
    Put(b, 2835, 4);
    Put(b, 2835, 4);
    Put(b, s.coloursUsed, 4);
    Put(b, 0, 4);
    // Version 4 and 5 fields after the first 40 bytes: colour masks, the
    // colour space 'sRGB', end points, gammas, intent and profile words; none
    // of them is a colour of the palette.
    for (std::uint32_t i = 40; i < s.infoHeaderSize; i += 4) {
        // `i` counts from the start of the info header: the four masks fill bytes 40 to 55, so the
        // colour space falls on 56. The other words are filler that is not zero, so a reader
        // taking the palette from byte 54 would produce wrong colours instead of passing by luck.
        if (i == 56)
            Put(b, 0x73524742, 4);
        else
            Put(b, 0xA5A5A500u + i, 4);
    }
    b.insert(b.end(), s.palette.begin(), s.palette.end());
    for (int i = 0; i < s.gap; ++i)
        b.push_back(0xEE);
    b.insert(b.end(), s.pixels.begin(), s.pixels.end());
    return b;
}

// The stream is closed, and so flushed, when it goes out of scope on return; the caller can read
// the file at once. The caller also removes it.
std::string WriteFile(const std::string& name, const Bytes& bytes) {
    const std::string path = ProcessTempPath("bmp_" + name);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
}

// What one read left behind, copied out so that it outlives the reader. Width and height start at
// -1, a value no test expects, so a 0 found there was put there by the reader.
struct ReadResult {
    Bytes block;  // empty for null
    bool null = true;
    int width = -1;
    int height = -1;
    std::string error;
    int bytesRead = 0;
};

// Reads with a new reader each time, so nothing carries over from an earlier file;
// EveryReadStartsFromOk covers the reuse of one reader.
ReadResult Read(const std::string& path, bool dib = false) {
    BmpReader reader;
    ReadResult r;
    PixelBlock block = dib ? reader.ReadBmpAsDib(path, r.width, r.height)
                           : reader.ReadBmp(path, r.width, r.height);
    r.null = !block;
    // The block holds width x height x 3 bytes without row padding. The size is used only when
    // there is a block, because a refused file can leave any width and height behind, 0 or the
    // header's own.
    if (block)
        r.block.assign(block.get(), block.get() + r.width * r.height * 3);
    r.error = reader.m_errorText;
    r.bytesRead = reader.m_bytesRead;
    return r;
}

// ReadBmp must give `expectedRgbTopDown`; ReadBmpAsDib must give what
// SwapRedBlue and FlipRows make of it.
void ExpectLoads(const Bytes& file, int w, int h, const Bytes& expectedRgbTopDown,
                 const std::string& name) {
    // The ASSERTs below leave only this helper, not the calling test; the trace name tells which
    // of several files in a test went wrong.
    SCOPED_TRACE(name);
    const std::string path = WriteFile(name, file);
    ReadResult r = Read(path);
    ASSERT_FALSE(r.null) << r.error;
    EXPECT_EQ(r.error, "OK");
    EXPECT_EQ(r.width, w);
    EXPECT_EQ(r.height, h);
    EXPECT_EQ(r.block, expectedRgbTopDown);
    // The view's layout is derived from the same expected bytes, so a test states its pixels once:
    // blue first within a pixel, bottom row first, still without padding.
    Bytes dib = expectedRgbTopDown;
    ASSERT_TRUE(SwapRedBlue(dib.data(), w, h));
    ASSERT_TRUE(FlipRows(dib.data(), w * 3, h));
    ReadResult d = Read(path, true);
    ASSERT_FALSE(d.null) << d.error;
    EXPECT_EQ(d.block, dib);
    std::remove(path.c_str());
}

// Each stored row is 6 bytes of pixels and 2 of padding. The second stored row, 7 to 12, is the
// top one and so comes first in the result, with each pixel turned from blue-green-red to
// red-green-blue: 7 8 9 becomes 9 8 7.
TEST(BmpReaderTest, TwentyFourBitTwoByTwo) {
    BmpLayout s;
    s.width = 2;
    s.height = 2;
    s.pixels = {1, 2, 3, 4,  5,  6,  0, 0,   // bottom row, 2 padding bytes
                7, 8, 9, 10, 11, 12, 0, 0};  // top row
    ExpectLoads(MakeBmp(s), 2, 2, {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}, "24.bmp");

    // In the view's layout the first 6 bytes are the file's first row.
    const std::string path = WriteFile("24b.bmp", MakeBmp(s));
    ReadResult r = Read(path, true);
    ASSERT_FALSE(r.null);
    EXPECT_EQ(Bytes(r.block.begin(), r.block.begin() + 6), (Bytes{1, 2, 3, 4, 5, 6}));
    // The padding counts as read, after the last row too: two rows of 8 bytes after the 54 header
    // bytes make 70.
    EXPECT_EQ(r.bytesRead, 54 + 16);
    std::remove(path.c_str());
}

// The pixels have to be found by the offset in the header, here 54 + 5 = 59, and not by reading on
// after the header. The gap bytes are 0xEE, which no expected pixel holds, so reading them as
// pixels would show.
TEST(BmpReaderTest, GapBeforeThePixelsIsSkipped) {
    BmpLayout s;
    s.width = 2;
    s.height = 2;
    s.gap = 5;
    s.pixels = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    ExpectLoads(MakeBmp(s), 2, 2, {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}, "24gap.bmp");

    BmpLayout p;  // 8 bits with a gap too
    p.width = 1;
    p.height = 1;
    p.bitsPerPixel = 8;
    // The palette ends at 54 + 8 = 62 and the pixels start at 65. Index 1 picks the entry 4 5 6,
    // given back as 6 5 4.
    p.coloursUsed = 2;
    p.palette = {1, 2, 3, 0, 4, 5, 6, 0};
    p.gap = 3;
    p.pixels = {1, 0, 0, 0};
    ExpectLoads(MakeBmp(p), 1, 1, {6, 5, 4}, "8gap.bmp");
}

// One index byte per pixel, three to a row and one of padding. The top row 3 0 1 starts with entry
// 3, stored as 100 110 120 and returned as 120 110 100.
TEST(BmpReaderTest, EightBitPalette) {
    BmpLayout s;
    s.width = 3;
    s.height = 2;
    s.bitsPerPixel = 8;
    s.coloursUsed = 4;
    s.palette = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0, 100, 110, 120, 0};
    s.pixels = {0, 1, 2, 0,   // bottom row
                3, 0, 1, 0};  // top row
    ExpectLoads(MakeBmp(s), 3, 2,
                {120, 110, 100, 30, 20, 10, 60, 50, 40,  //
                 30, 20, 10, 60, 50, 40, 90, 80, 70},
                "8.bmp");
}

// Entry k reads back as red 32 + k, green 16 + k, blue k. The three ranges do not overlap, so a
// wrong entry and a wrong channel order both show in the bytes.
Bytes SixteenEntryPalette() {
    Bytes palette;
    for (int k = 0; k < 16; ++k) {
        palette.insert(palette.end(),
                       {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(16 + k),
                        static_cast<std::uint8_t>(32 + k), 0});
    }
    return palette;
}

TEST(BmpReaderTest, FourBitWithColoursUsedZeroReadsSixteenEntries) {
    BmpLayout s;
    s.width = 3;
    s.height = 1;
    s.bitsPerPixel = 4;
    s.coloursUsed = 0;
    s.palette = SixteenEntryPalette();
    // The high half of a byte is the left pixel. The low half of 0x20 lies beyond the width of 3
    // and must not become a fourth pixel.
    s.pixels = {0x1F, 0x20, 0, 0};  // indices 1, 15, 2
    ExpectLoads(MakeBmp(s), 3, 1, {33, 17, 1, 47, 31, 15, 34, 18, 2}, "4.bmp");

    // Had it read fewer entries, this offset would not be too small.
    s.offset = 54 + 60;
    // Room for 15 entries only: sixteen end at 54 + 64 = 118, past the stated offset of 114. The
    // message therefore proves that all sixteen were counted.
    const std::string path = WriteFile("4short.bmp", MakeBmp(s));
    EXPECT_EQ(Read(path).error, "Corrupt palette");
    std::remove(path.c_str());
}

TEST(BmpReaderTest, OneBitRowsMostSignificantBitFirst) {
    // Ten pixels take two bytes, and the row is padded to four. The last six bits of the second
    // byte are outside the picture.
    BmpLayout s;
    s.width = 10;
    s.height = 2;
    s.bitsPerPixel = 1;
    s.coloursUsed = 2;
    s.palette = {0, 0, 0, 0, 255, 255, 255, 0};
    s.pixels = {0xB0, 0x40, 0, 0,   // 1 0 1 1 0 0 0 0 | 0 1
                0xFF, 0xC0, 0, 0};  // all ten set
    // The row stored last, all ones, is the top row and so is expected first.
    Bytes expected;
    for (int i = 0; i < 10; ++i)
        expected.insert(expected.end(), {255, 255, 255});
    for (int bit : {1, 0, 1, 1, 0, 0, 0, 0, 0, 1}) {
        const std::uint8_t v = bit ? 255 : 0;
        expected.insert(expected.end(), {v, v, v});
    }
    ExpectLoads(MakeBmp(s), 10, 2, expected, "1.bmp");
}

// Version 4 and 5 info headers (108 and 124 bytes, as ImageMagick writes
// them): the palette follows the whole header.
TEST(BmpReaderTest, PaletteAfterVersionFourAndFiveHeaders) {
    for (std::uint32_t header : {108u, 124u}) {
        const std::string tag = std::to_string(header);
        BmpLayout one;  // 1 bit, two colours, 3 x 2
        one.infoHeaderSize = header;
        one.width = 3;
        one.height = 2;
        one.bitsPerPixel = 1;
        one.coloursUsed = 2;
        // The palette starts at 14 + 108 = 122 or 14 + 124 = 138, not at 54. Index 0 reads back as
        // 30 20 10 and index 1 as 100 150 200.
        one.palette = {10, 20, 30, 0, 200, 150, 100, 0};
        one.pixels = {0xA0, 0, 0, 0,   // bottom row: 1 0 1
                      0x40, 0, 0, 0};  // top row: 0 1 0
        ExpectLoads(MakeBmp(one), 3, 2,
                    {30, 20, 10, 100, 150, 200, 30, 20, 10,  //
                     100, 150, 200, 30, 20, 10, 100, 150, 200},
                    "v1_" + tag + ".bmp");

        BmpLayout four;  // 4 bits, nine colours, 3 x 1
        four.infoHeaderSize = header;
        four.width = 3;
        four.height = 1;
        four.bitsPerPixel = 4;
        four.coloursUsed = 9;
        four.palette = SixteenEntryPalette();
        // Only nine entries are in the file, as coloursUsed says. A reader taking all sixteen that
        // 4 bits allow would run 28 bytes past the pixel offset. Index 8 below uses the last entry
        // there is.
        four.palette.resize(36);
        four.pixels = {0x80, 0x30, 0, 0};  // indices 8, 0, 3
        ExpectLoads(MakeBmp(four), 3, 1, {40, 24, 8, 32, 16, 0, 35, 19, 3}, "v4_" + tag + ".bmp");

        BmpLayout eight;  // 8 bits, colours used 0: 256 entries, 2 x 1
        eight.infoHeaderSize = header;
        eight.width = 2;
        eight.height = 1;
        eight.bitsPerPixel = 8;
        // Entry k is stored as k, 255 - k, k / 2, so index 200 reads back as 100 55 200 and index
        // 7 as 3 248 7.
        for (int k = 0; k < 256; ++k) {
            eight.palette.insert(eight.palette.end(),
                                 {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(255 - k),
                                  static_cast<std::uint8_t>(k / 2), 0});
        }
        eight.pixels = {200, 7, 0, 0};
        ExpectLoads(MakeBmp(eight), 2, 1, {100, 55, 200, 3, 248, 7}, "v8_" + tag + ".bmp");

        // Every byte up to the pixels and the padding of each row is counted.
        const Bytes file = MakeBmp(one);
        const std::string path = WriteFile("v1count_" + tag + ".bmp", file);
        // For the 108-byte header that is 14 + 108 + 8 of palette + 8 of pixels = 138; the header
        // bytes beyond the first 40 are included.
        EXPECT_EQ(Read(path).bytesRead, static_cast<int>(file.size()));
        std::remove(path.c_str());
    }
}

TEST(BmpReaderTest, InfoHeaderSizeBelowFortyIsIgnored) {
    // The 40 bytes are read whatever the size says: the palette follows them.
    for (std::uint32_t header : {0u, 12u, 39u}) {
        const std::string tag = std::to_string(header);
        BmpLayout one;  // 1 bit, two colours, 3 x 2
        one.infoHeaderSize = header;
        one.width = 3;
        one.height = 2;
        one.bitsPerPixel = 1;
        one.coloursUsed = 2;
        // MakeBmp still writes 40 bytes of info header here, so this palette starts at 54
        // whichever size is stated.
        one.palette = {10, 20, 30, 0, 200, 150, 100, 0};
        one.pixels = {0xA0, 0, 0, 0,   // bottom row: 1 0 1
                      0x40, 0, 0, 0};  // top row: 0 1 0
        ExpectLoads(MakeBmp(one), 3, 2,
                    {30, 20, 10, 100, 150, 200, 30, 20, 10,  //
                     100, 150, 200, 30, 20, 10, 100, 150, 200},
                    "h1_" + tag + ".bmp");

        BmpLayout eight;  // 8 bits, three colours, 2 x 1
        eight.infoHeaderSize = header;
        eight.width = 2;
        eight.height = 1;
        eight.bitsPerPixel = 8;
        eight.coloursUsed = 3;
        eight.palette = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};
        eight.pixels = {2, 0, 0, 0};
        ExpectLoads(MakeBmp(eight), 2, 1, {9, 8, 7, 3, 2, 1}, "h8_" + tag + ".bmp");

        BmpLayout twentyFour;  // as for 24 bits, which has no palette
        twentyFour.infoHeaderSize = header;
        twentyFour.width = 1;
        twentyFour.height = 1;
        twentyFour.pixels = {1, 2, 3, 0};
        ExpectLoads(MakeBmp(twentyFour), 1, 1, {3, 2, 1}, "h24_" + tag + ".bmp");
    }
}

// The top row holds 5 of its 12 bytes. One whole pixel, 13 14 15, is kept; 16 and 17 are not
// enough for a second one and leave no trace in the result. This tolerance is narrow: see the
// truncated files in FailureCases.
TEST(BmpReaderTest, TwentyFourBitFileEndingInsideItsLastUnpaddedRowLoads) {
    BmpLayout s;
    s.width = 4;  // 12 bytes a row: no padding
    s.height = 2;
    s.pixels = {1,  2,  3,  4,  5, 6, 7, 8, 9, 10, 11, 12,  // bottom row, whole
                13, 14, 15, 16, 17};                        // top row: 1 pixel and 2 bytes
    const std::string path = WriteFile("24trunc.bmp", MakeBmp(s));
    ReadResult r = Read(path);
    ASSERT_FALSE(r.null) << r.error;
    EXPECT_EQ(r.error, "OK");
    // Top row first: the one pixel supplied, then pixels left unwritten (zero).
    EXPECT_EQ(Bytes(r.block.begin(), r.block.begin() + 3), (Bytes{15, 14, 13}));
    EXPECT_EQ(Bytes(r.block.begin() + 3, r.block.begin() + 12), Bytes(9, 0));
    EXPECT_EQ(Bytes(r.block.begin() + 12, r.block.end()),
              (Bytes{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));
    std::remove(path.c_str());
}

// A file to be refused and the exact text expected for it. The name serves both as trace and as
// part of the file name; the three depth cases can share one because each file is removed before
// the next is written.
struct FailureCase {
    const char* name;
    Bytes file;
    std::string message;
};

// The refused files, used both for the plain reads and for the one that reports to a sink. The two
// read messages differ by one character: "Read Error!" is for a file ending within its headers or
// palette, "Read Error" for one ending before or within its pixels.
std::vector<FailureCase> FailureCases() {
    std::vector<FailureCase> cases;
    BmpLayout good;
    good.width = 2;
    good.height = 2;
    good.pixels = Bytes(16, 0);
    const Bytes goodFile = MakeBmp(good);

    cases.push_back({"empty", {}, "Read Error!"});
    cases.push_back({"one_byte", {'B'}, "Read Error!"});
    cases.push_back(
        {"short_header", Bytes(goodFile.begin(), goodFile.begin() + 30), "Read Error!"});
    cases.push_back(
        {"header_only_53", Bytes(goodFile.begin(), goodFile.begin() + 53), "Read Error!"});
    Bytes notBmp = goodFile;
    notBmp[1] = 'X';
    cases.push_back({"signature", notBmp, "Not a valid BMP File"});
    // Five bytes are too few for a header, yet the signature message is expected: the first two
    // bytes are judged before the rest is read.
    cases.push_back({"text", Bytes{'h', 'e', 'l', 'l', 'o'}, "Not a valid BMP File"});

    BmpLayout rle;
    rle.bitsPerPixel = 8;
    rle.compression = 1;  // nothing follows the header: no palette is read
    // With coloursUsed 0 a palette of 256 entries would be due at 8 bits. Compression has to be
    // refused before that, or this 54-byte file would give "Read Error!" instead.
    const Bytes rleFile = MakeBmp(rle);
    cases.push_back(
        {"compressed", Bytes(rleFile.begin(), rleFile.begin() + 54), "This is a compressed file."});

    BmpLayout pal;
    pal.width = 3;
    pal.height = 2;
    pal.bitsPerPixel = 8;
    pal.coloursUsed = 4;
    pal.palette = Bytes(16, 9);
    pal.pixels = {0, 1, 2, 0, 3, 0, 1, 0};
    const Bytes palFile = MakeBmp(pal);
    // Two entries of the four and one byte of the third.
    cases.push_back(
        {"short_palette", Bytes(palFile.begin(), palFile.begin() + 54 + 9), "Read Error!"});
    BmpLayout overlap = pal;
    // The palette ends at 54 + 16 = 70, while the pixels are said to start at 62.
    overlap.offset = 54 + 8;
    cases.push_back({"corrupt_palette", MakeBmp(overlap), "Corrupt palette"});
    // The last row loses its third index and its padding byte.
    cases.push_back(
        {"short_palette_pixels", Bytes(palFile.begin(), palFile.end() - 2), "Read Error"});
    BmpLayout index = pal;
    index.coloursUsed = 2;
    index.palette = Bytes(8, 9);
    // Index 5 with only two colours: the indices are checked against the entries read, not against
    // the 256 that 8 bits allow.
    index.pixels = {0, 1, 5, 0, 0, 0, 0, 0};
    cases.push_back({"index_beyond_palette", MakeBmp(index), kBmpBadIndex});

    BmpLayout padded;  // rows need padding: the missing padding byte fails
    padded.width = 2;
    padded.height = 2;
    // The second row has 3 of its 8 bytes. Unlike the file four pixels wide that loads above, rows
    // with padding get no tolerance.
    padded.pixels = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9};
    cases.push_back({"truncated_padded_24", MakeBmp(padded), "Read Error"});

    for (int bits : {16, 32, 2}) {
        BmpLayout deep = good;
        deep.bitsPerPixel = bits;
        cases.push_back({"depth", MakeBmp(deep), kBmpUnsupportedDepth});
    }
    // A negative height has a message of its own, whereas a negative width shares the one for zero
    // sizes.
    BmpLayout topDown = good;
    topDown.height = -2;
    cases.push_back({"top_down", MakeBmp(topDown), kBmpTopDown});
    BmpLayout zeroWidth = good;
    zeroWidth.width = 0;
    cases.push_back({"zero_width", MakeBmp(zeroWidth), kBmpBadSize});
    BmpLayout negativeWidth = good;
    negativeWidth.width = -5;
    cases.push_back({"negative_width", MakeBmp(negativeWidth), kBmpBadSize});
    BmpLayout zeroHeight = good;
    zeroHeight.height = 0;
    cases.push_back({"zero_height", MakeBmp(zeroHeight), kBmpBadSize});
    // The refusal has to come as a message: an exception from a failed allocation would fail the
    // test.
    BmpLayout huge = good;  // 30 GB of pixels promised by a 70-byte file
    huge.width = 100000;
    huge.height = 100000;
    cases.push_back({"huge", MakeBmp(huge), "Read Error"});
    // 3,000,000 is a multiple of 4, so this row has no padding; that alone does not make a short
    // last row acceptable.
    BmpLayout wideRow = good;  // one row of 3 MB promised by a 62-byte file
    wideRow.width = 1000000;
    wideRow.height = 1;
    wideRow.pixels = Bytes(8, 0);
    cases.push_back({"one_row_without_its_pixels", MakeBmp(wideRow), "Read Error"});
    BmpLayout halfRow = good;  // a one-row file holding less than half its row
    halfRow.width = 4;
    halfRow.height = 1;
    // 5 of 12 bytes, refused here, although the same 5 bytes after a complete first row load in
    // the test above.
    halfRow.pixels = Bytes(5, 0);
    cases.push_back({"one_row_under_half", MakeBmp(halfRow), "Read Error"});
    // Width x height x 3 is about 1.4e19, more than a signed 64-bit number holds, so the size
    // cannot simply be multiplied out.
    BmpLayout overflow = good;
    overflow.width = 0x7fffffff;
    overflow.height = 0x7fffffff;
    cases.push_back({"overflow", MakeBmp(overflow), "Read Error"});
    BmpLayout hugePalette = pal;
    // At 4 bytes an entry this is 2^32 bytes, which becomes 0 in 32-bit arithmetic; an empty
    // palette must not be the outcome.
    hugePalette.coloursUsed = 0x40000000;
    cases.push_back({"huge_palette", MakeBmp(hugePalette), "Read Error!"});
    BmpLayout v5 = pal;
    v5.infoHeaderSize = 124;
    BmpLayout headerPastPixels = v5;
    // The stated header ends at 14 + 124 = 138, after the pixel offset of 114. This is reported as
    // a bad header size, not as a corrupt palette.
    headerPastPixels.offset = 14 + 100;
    cases.push_back({"header_past_pixels", MakeBmp(headerPastPixels), kBmpBadHeaderSize});
    // Cut at 100, the file has the first 40 bytes of the info header but not the rest up to 138.
    // The next case has the whole header and only 9 bytes of palette.
    const Bytes v5File = MakeBmp(v5);
    cases.push_back(
        {"short_v5_header", Bytes(v5File.begin(), v5File.begin() + 100), "Read Error!"});
    cases.push_back(
        {"short_v5_palette", Bytes(v5File.begin(), v5File.begin() + 138 + 9), "Read Error!"});
    BmpLayout farOffset = good;
    // Would be -16 if taken as a signed 32-bit number; the file has 70 bytes.
    farOffset.offset = 0xFFFFFFF0;
    cases.push_back({"offset_past_end", MakeBmp(farOffset), "Read Error"});
    return cases;
}

TEST(BmpReaderTest, RefusedFilesGiveTheirMessageAndNoBlock) {
    for (const FailureCase& c : FailureCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteFile(c.name, c.file);
        // Both layouts must refuse alike.
        for (bool dib : {false, true}) {
            ReadResult r = Read(path, dib);
            EXPECT_TRUE(r.null);
            EXPECT_EQ(r.error, c.message);
        }
        std::remove(path.c_str());
    }
}

TEST(BmpReaderTest, MissingFileNamesThePath) {
    const std::string path = ProcessTempPath("no_such_picture.bmp");
    ReadResult r = Read(path);
    EXPECT_TRUE(r.null);
    EXPECT_EQ(r.error, "Can't open file for reading :\n" + path);
    // Read starts both at -1, so the zeros show that the reader clears them even when the file
    // cannot be opened.
    EXPECT_EQ(r.width, 0);
    EXPECT_EQ(r.height, 0);
}

TEST(BmpReaderTest, SizeIsKnownOnceHeaderAndPaletteAreRead) {
    BmpLayout pal;
    pal.width = 3;
    pal.height = 2;
    pal.bitsPerPixel = 8;
    pal.coloursUsed = 4;
    pal.palette = Bytes(16, 9);
    pal.pixels = {0, 1, 2, 0, 3, 0, 1, 0};
    Bytes file = MakeBmp(pal);
    // Cuts into the last pixel row, leaving header and palette whole. The read fails, but the size
    // from the header stays with the caller.
    file.resize(file.size() - 3);
    const std::string path = WriteFile("size_known.bmp", file);
    ReadResult r = Read(path);
    EXPECT_TRUE(r.null);
    EXPECT_EQ(r.error, "Read Error");
    EXPECT_EQ(r.width, 3);
    EXPECT_EQ(r.height, 2);

    Bytes notBmp = MakeBmp(pal);
    notBmp[0] = 'X';
    const std::string bad = WriteFile("size_unknown.bmp", notBmp);
    r = Read(bad);
    EXPECT_EQ(r.width, 0);
    EXPECT_EQ(r.height, 0);
    std::remove(path.c_str());
    std::remove(bad.c_str());
}

TEST(BmpReaderTest, EveryReadStartsFromOk) {
    BmpLayout good;
    good.pixels = {1, 2, 3, 0};
    const std::string goodPath = WriteFile("again_good.bmp", MakeBmp(good));
    const std::string badPath = WriteFile("again_bad.bmp", {'B', 'X'});
    // One reader for both files: the error text and the byte count of the refused file must not
    // leak into the next read.
    BmpReader reader;
    EXPECT_EQ(reader.m_errorText, "OK");
    int w = 0, h = 0;
    EXPECT_FALSE(reader.ReadBmp(badPath, w, h));
    EXPECT_EQ(reader.m_errorText, "Not a valid BMP File");
    // Reading stopped at the signature.
    EXPECT_EQ(reader.m_bytesRead, 2);
    PixelBlock block = reader.ReadBmp(goodPath, w, h);
    ASSERT_TRUE(block);
    EXPECT_EQ(reader.m_errorText, "OK");
    // 54 + 3 bytes of pixel + 1 of padding. Had the count gone on from the first file it would be
    // 60.
    EXPECT_EQ(reader.m_bytesRead, 58);
    std::remove(goodPath.c_str());
    std::remove(badPath.c_str());
}

TEST(BmpReaderTest, LargePictureReadsThroughTheBuffer) {
    // Rows longer than the reader's buffer and a size not a multiple of it.
    BmpLayout s;
    s.width = 30001;
    s.height = 3;
    // A row's bytes rounded up to a multiple of 4: 90003 becomes 90004, one byte of padding.
    const int stride = (s.width * 3 + 3) / 4 * 4;
    s.pixels.resize(static_cast<std::size_t>(stride) * 3);
    // The values repeat only every 256 bytes, and the stride is not a multiple of 256, so swapped
    // rows or bytes lost at a buffer's end change the result.
    for (std::size_t i = 0; i < s.pixels.size(); ++i)
        s.pixels[i] = static_cast<std::uint8_t>(i * 7);
    Bytes expected(static_cast<std::size_t>(s.width) * 3 * 3);
    // Builds the result independently of the reader: stored row 0 goes to output row 2, and the
    // first and third byte of each pixel change places.
    for (int fileRow = 0; fileRow < 3; ++fileRow) {
        for (int x = 0; x < s.width; ++x) {
            const std::uint8_t* in = &s.pixels[static_cast<std::size_t>(fileRow) * stride + x * 3];
            std::uint8_t* out =
                &expected[(static_cast<std::size_t>(2 - fileRow) * s.width + x) * 3];
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    ExpectLoads(MakeBmp(s), s.width, 3, expected, "wide.bmp");
}

// The view's read reports a failure to the user once, with the reader's text
// and the default box (no icon, no caption), and a good file shows nothing.
TEST(BmpReaderTest, FailuresAreShownThroughTheSink) {
    for (const FailureCase& c : FailureCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteFile(c.name, c.file);
        RecordingSink sink;
        BmpReader reader;
        int w = 0, h = 0;
        // The overload with a sink still returns null on failure; the message comes in addition to
        // that, so a caller has to check the block.
        EXPECT_FALSE(reader.ReadBmpAsDib(path, w, h, sink));
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, c.message);
        EXPECT_EQ(sink.shown[0].icon, MessageIcon::None);
        EXPECT_EQ(sink.shown[0].caption, "");
        std::remove(path.c_str());
    }
    BmpLayout good;
    good.pixels = {1, 2, 3, 0};
    const std::string path = WriteFile("shown_good.bmp", MakeBmp(good));
    RecordingSink sink;
    BmpReader reader;
    int w = 0, h = 0;
    EXPECT_TRUE(reader.ReadBmpAsDib(path, w, h, sink));
    EXPECT_TRUE(sink.shown.empty());
    std::remove(path.c_str());
}

}  // namespace
