// The JPEG reader on pictures compressed here with libjpeg: colour, grey,
// progressive, CMYK, truncated and false JPEG files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "image/dib_image.h"
#include "image/jpeg_reader.h"
#include "image/jpeg_work.h"
#include "support/jpeg_writer.h"
#include "support/message_recorder.h"
#include "support/temp_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string TempPath(const std::string& name) {
    return ProcessTempPath("jpeg_" + name);
}

// A w x h picture: left half red, right half blue, with a vertical ramp so
// rows differ; for grey the ramp only.
Bytes TestSamples(int w, int h, int components) {
    // Widening w first makes the whole product std::size_t, so it is not computed in int.
    Bytes s(static_cast<std::size_t>(w) * h * components);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &s[(static_cast<std::size_t>(y) * w + x) * components];
            // Runs from 0 in the top row to 255 in the bottom one, so h must be at least 2 or this
            // divides by zero. With h = 21, row 10 gets 10 * 255 / 20 = 127.
            const std::uint8_t ramp = static_cast<std::uint8_t>(y * 255 / (h - 1));
            if (components == 1) {
                p[0] = ramp;
            } else if (components == 3) {
                // The halves meet at column w / 2, rounded down: for w = 37, columns 0 to 17 are
                // red and 18 to 36 blue. Green stays at 63 or below (255 / 4), so the ramp does
                // not hide which half a pixel is in.
                p[0] = x < w / 2 ? 230 : 20;
                p[1] = ramp / 4;
                p[2] = x < w / 2 ? 20 : 230;
            } else {
                p[0] = 10;
                p[1] = 200;
                p[2] = ramp;
                p[3] = 30;
            }
        }
    }
    return s;
}

// Returns void because ASSERT_TRUE needs that. A failed write ends this helper but not the test
// that called it, which goes on to read the path.
void WriteTestJpeg(const std::string& path, int w, int h, int components,
                   bool progressive = false) {
    ASSERT_TRUE(
        WriteJpeg(path, w, h, TestSamples(w, h, components), {components, 90, progressive}));
}

// The library's own decode with default parameters: top-down, the output
// colour space's samples.
Bytes BareDecode(const std::string& path, int& components) {
    // The standard error manager ends the process on a fatal error, so this is for whole,
    // well-formed files; damaged ones go through Read().
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    // The error manager has to be in place before the decompressor is created, since creating it
    // can already report an error.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // The output size and component count are settled by jpeg_start_decompress, so they are read
    // after it and before the buffer is sized.
    components = cinfo.output_components;
    const std::size_t rowBytes = static_cast<std::size_t>(cinfo.output_width) * components;
    Bytes out(rowBytes * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        // The library advances output_scanline as it delivers rows, so it serves both as loop
        // counter and as row index. Rows are packed with no padding between them.
        JSAMPROW row = &out[cinfo.output_scanline * rowBytes];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return out;
}

// Width and height start at -1, a value no reader should report, so a test that finds 0 knows the
// reader wrote it.
struct Decoded {
    bool null = true;
    int width = -1;
    int height = -1;
    Bytes block;
};

// Runs one of the two readers and copies its result into a plain vector, so that tests can compare
// whole pictures with ==. The copy takes width * 3 bytes a row, with no padding, for the DIB form
// too.
Decoded Read(const std::string& path, MessageSink& sink, bool dib) {
    Decoded d;
    PixelBlock b = dib ? ReadJpegAsDib(path, d.width, d.height, sink)
                       : ReadJpeg(path, d.width, d.height, sink);
    d.null = !b;
    if (b)
        d.block.assign(b.get(), b.get() + static_cast<std::size_t>(d.width) * d.height * 3);
    return d;
}

// ReadJpegAsDib must be ReadJpeg followed by SwapRedBlue and FlipRows.
void ExpectDibIsSwappedAndFlipped(const std::string& path) {
    // One sink for each reader, so that their message counts can be compared at the end.
    RecordingSink a, b;
    Decoded rgb = Read(path, a, false);
    Decoded dib = Read(path, b, true);
    ASSERT_FALSE(rgb.null);
    ASSERT_FALSE(dib.null);
    // Both steps work in place on the RGB copy, which then has to match the DIB block byte for
    // byte.
    ASSERT_TRUE(SwapRedBlue(rgb.block.data(), rgb.width, rgb.height));
    ASSERT_TRUE(FlipRows(rgb.block.data(), rgb.width * 3, rgb.height));
    EXPECT_EQ(rgb.block, dib.block);
    EXPECT_EQ(a.shown.size(), b.shown.size());
}

TEST(JpegReaderTest, ColourPictureIsTheLibrarysRgbDecode) {
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const std::string path = TempPath(progressive ? "colour_p.jpg" : "colour.jpg");
        // A width of 37 gives rows of 111 bytes, not a multiple of four, so a reader that padded
        // its rows would fail the comparison with BareDecode().
        WriteTestJpeg(path, 37, 21, 3, progressive);
        RecordingSink sink;
        Decoded d = Read(path, sink, false);
        ASSERT_FALSE(d.null);
        EXPECT_TRUE(sink.shown.empty());
        EXPECT_EQ(d.width, 37);
        EXPECT_EQ(d.height, 21);
        int components = 0;
        EXPECT_EQ(d.block, BareDecode(path, components));
        EXPECT_EQ(components, 3);
        // Red on the left, blue on the right, in red-green-blue order.
        const std::uint8_t* left = &d.block[(10 * 37 + 3) * 3];
        // Both samples are in row 10, at columns 3 and 33, well away from the colour edge at
        // column 18 where compression and chroma subsampling blend the halves.
        const std::uint8_t* right = &d.block[(10 * 37 + 33) * 3];
        // The source values are 230 and 20; the limits of 180 and 70 leave room for compression
        // loss but still catch swapped channels.
        EXPECT_GT(left[0], 180);
        EXPECT_LT(left[2], 70);
        EXPECT_GT(right[2], 180);
        EXPECT_LT(right[0], 70);
        ExpectDibIsSwappedAndFlipped(path);
        std::remove(path.c_str());
    }
}

TEST(JpegReaderTest, GreyPictureHasThreeEqualBytesPerPixel) {
    const std::string path = TempPath("grey.jpg");
    WriteTestJpeg(path, 19, 40, 1);
    RecordingSink sink;
    Decoded d = Read(path, sink, false);
    ASSERT_FALSE(d.null);
    int components = 0;
    const Bytes grey = BareDecode(path, components);
    // The bare decode must give one sample per pixel, or the index i below would not stand for a
    // pixel.
    ASSERT_EQ(components, 1);
    ASSERT_EQ(d.block.size(), grey.size() * 3);
    for (std::size_t i = 0; i < grey.size(); ++i) {
        ASSERT_EQ(d.block[i * 3], grey[i]) << i;
        ASSERT_EQ(d.block[i * 3 + 1], grey[i]) << i;
        ASSERT_EQ(d.block[i * 3 + 2], grey[i]) << i;
    }
    // The ramp is 0 in row 0 and 39 * 255 / 39 = 255 in row 39, so this also shows that ReadJpeg
    // gives its rows top-down.
    EXPECT_LT(d.block[0], 20);                    // top row dark
    EXPECT_GT(d.block[d.block.size() - 1], 235);  // bottom row light
    ExpectDibIsSwappedAndFlipped(path);
    std::remove(path.c_str());
}

TEST(JpegReaderTest, TruncatedFileWarnsOnceAndStillGivesAPicture) {
    const std::string whole = TempPath("whole.jpg");
    WriteTestJpeg(whole, 64, 64, 3);
    Bytes bytes = ReadBytes(whole);
    // Cut half-way through the scan data.
    std::size_t sos = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA)
            sos = i;
    }
    ASSERT_GT(sos, 0u);
    const std::string cut = TempPath("cut.jpg");
    bytes.resize(sos + (bytes.size() - sos) / 2);
    WriteBytes(cut, bytes);
    for (bool dib : {false, true}) {
        RecordingSink sink;
        Decoded d = Read(cut, sink, dib);
        ASSERT_FALSE(d.null);
        EXPECT_EQ(d.width, 64);
        EXPECT_EQ(d.height, 64);
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].caption, "JPEG Error");
        EXPECT_NE(sink.shown[0].text.find("Premature end of JPEG file"), std::string::npos)
            << sink.shown[0].text;
    }
    std::remove(whole.c_str());
    std::remove(cut.c_str());
}

// A file longer than the file budget is refused before it is read, whatever
// it holds: here a picture without its end followed by a run of zeros that
// takes no room on disk (read to its end, it took seconds a gigabyte). The
// same picture followed by a shorter run is read.
TEST(JpegReaderTest, AFileLongerThanTheBudgetIsRefusedUnread) {
    const std::string path = TempPath("long.jpg");
    WriteTestJpeg(path, 64, 64, 3);
    Bytes bytes = ReadBytes(path);
    ASSERT_EQ(bytes[bytes.size() - 1], 0xD9);
    bytes.resize(bytes.size() - 2);
    for (const std::int64_t length : {kJpegFileBudgetBytes + 1, std::int64_t{1} << 20}) {
        SCOPED_TRACE(length);
        WriteBytes(path, bytes);
        ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(length)), 0);
        RecordingSink sink;
        Decoded d = Read(path, sink, true);
        if (length > kJpegFileBudgetBytes) {
            EXPECT_TRUE(d.null);
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, kJpegFileTooLong);
        } else {
            EXPECT_FALSE(d.null);
            EXPECT_EQ(d.width, 64);
        }
    }
    std::remove(path.c_str());
}

TEST(JpegReaderTest, FileThatIsNoJpegGivesNothingAndSaysNothing) {
    const std::string path = TempPath("false.jpg");
    WriteRawFile(path, "BM this is not a JPEG picture at all");
    for (bool dib : {false, true}) {
        RecordingSink sink;
        Decoded d = Read(path, sink, dib);
        EXPECT_TRUE(d.null);
        EXPECT_TRUE(sink.shown.empty());
        EXPECT_EQ(d.width, 0);
        EXPECT_EQ(d.height, 0);
    }
    std::remove(path.c_str());
}

TEST(JpegReaderTest, FatalErrorAfterTheHeaderGivesNothing) {
    // A good header and a later scan the library refuses: null, no message
    // of the program's own.
    const std::string path = TempPath("corrupt.jpg");
    WriteTestJpeg(path, 32, 32, 3, true);
    Bytes bytes = ReadBytes(path);
    // Damage a later SOS marker's component count (progressive scans).
    std::size_t sos = 0;
    int found = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA && ++found == 3) {
            sos = i;
            break;
        }
    }
    ASSERT_GT(sos, 0u);
    bytes[sos + 4] = 9;  // Ns: more components than the frame has
    WriteBytes(path, bytes);
    RecordingSink sink;
    Decoded d = Read(path, sink, false);
    EXPECT_TRUE(d.null);
    for (const ShownMessage& m : sink.shown)
        EXPECT_EQ(m.caption, "JPEG Error");
    std::remove(path.c_str());
}

TEST(JpegReaderTest, MissingFileShowsItsPath) {
    // The folder is not created here, so opening fails because of the path and not because of the
    // file's content.
    const std::string path = TempPath("missing_dir") + "/nothing.jpg";
    for (bool dib : {false, true}) {
        RecordingSink sink;
        Decoded d = Read(path, sink, dib);
        EXPECT_TRUE(d.null);
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, "JPEG :\nCan't open " + path + "\n");
        EXPECT_EQ(sink.shown[0].icon, MessageIcon::None);
        EXPECT_EQ(sink.shown[0].caption, "");
        EXPECT_EQ(d.width, 0);
    }
}

TEST(JpegReaderTest, CmykPictureIsClearedNotLeftUndefined) {
    const std::string path = TempPath("cmyk.jpg");
    WriteTestJpeg(path, 16, 8, 4);
    for (bool dib : {false, true}) {
        RecordingSink sink;
        Decoded d = Read(path, sink, dib);
        ASSERT_FALSE(d.null);
        EXPECT_EQ(d.width, 16);
        EXPECT_EQ(d.height, 8);
        // The size is reported as usual and all 16 * 8 * 3 = 384 bytes are zero. Swapping or
        // flipping zeros changes nothing, so both readers give the same block.
        EXPECT_EQ(d.block, Bytes(16 * 8 * 3, 0));
        EXPECT_TRUE(sink.shown.empty());
    }
    std::remove(path.c_str());
}

TEST(JpegReaderTest, RowCopies) {
    // The 0xAA filler shows which bytes a row copy leaves alone. Rows are 2 * 3 = 6 bytes, so row
    // 1 starts at byte 6.
    Bytes block(2 * 2 * 3, 0xAA);
    const std::uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
    CopyRgbRow(rgb, 2, block.data(), 1);
    EXPECT_EQ(block, (Bytes{0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 1, 2, 3, 4, 5, 6}));
    const std::uint8_t grey[] = {7, 9};
    CopyGrayRowAsRgb(grey, 2, block.data(), 0);
    EXPECT_EQ(block, (Bytes{7, 7, 7, 9, 9, 9, 1, 2, 3, 4, 5, 6}));
    // A width of zero or less writes nothing, so the block must stay as it was.
    CopyRgbRow(rgb, 0, block.data(), 0);
    CopyGrayRowAsRgb(grey, -1, block.data(), 0);
    EXPECT_EQ(block, (Bytes{7, 7, 7, 9, 9, 9, 1, 2, 3, 4, 5, 6}));
}

// The work of a file as its markers tell it: every scan counts the blocks
// of the components it holds (at least kJpegMinScanWork), the same whether
// the file comes whole or byte by byte, up to its end of image.
TEST(JpegWorkTest, ScansTimesBlocksOfTheirComponents) {
    const std::string path = TempPath("work.jpg");
    // 640 x 480 at 4:2:0: 4800 luma blocks, 1200 of each chroma component.
    WriteTestJpeg(path, 640, 480, 3, false);
    // Each file is read into memory before the next one overwrites the same path.
    const Bytes baseline = ReadBytes(path);
    WriteTestJpeg(path, 640, 480, 3, true);
    const Bytes progressive = ReadBytes(path);
    WriteTestJpeg(path, 640, 480, 1, false);
    const Bytes grey = ReadBytes(path);
    // 16 x 16 holds at most 4 + 1 + 1 = 6 blocks a scan, few enough that the minimum is counted
    // for each of its ten scans.
    WriteTestJpeg(path, 16, 16, 3, true);
    const Bytes tiny = ReadBytes(path);
    std::remove(path.c_str());

    // Takes `a` by value, so the caller's baseline bytes are not changed by the append.
    auto join = [](Bytes a, const Bytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Bytes between segments (which decoders step over), and fill bytes.
    Bytes junk = baseline;
    // Goes in right after the two SOI bytes. The closing 0xFF pair runs into the next marker's own
    // 0xFF and has to be read as fill, not as a marker.
    junk.insert(junk.begin() + 2, {'x', 'y', 0xFF, 0xFF});
    // Holds SOI and SOS bytes further in, which must not count because the file does not begin
    // with SOI.
    const Bytes notJpeg = {'B', 'M', 0xFF, 0xD8, 0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0};
    // A third of the bytes, wherever that falls, so the checks at the end ask for at least one
    // scan and not for an exact count.
    const Bytes cutAfterFirstScan(progressive.begin(),
                                  progressive.begin() + static_cast<long>(progressive.size() / 3));

    struct Case {
        const char* name;
        Bytes bytes;
        std::int64_t work;
        int scans;
        bool done;
    };
    // The progressive work is 14400 + 19200 + 4800 = 38400 blocks, over 2 + 4 + 4 = 10 scans. Keep
    // that entry second: the cut file is compared with cases[1] below.
    const Case cases[] = {
        {"baseline", baseline, 7200, 1, true},
        // DC of all three twice, four luma AC scans, two of each chroma.
        {"progressive", progressive, 2 * 7200 + 4 * 4800 + 4 * 1200, 10, true},
        {"grey", grey, 4800, 1, true},
        {"tiny_progressive", tiny, 10 * kJpegMinScanWork, 10, true},
        {"junk_and_fill", junk, 7200, 1, true},
        // A second picture after the end of the first is not the file's.
        {"two_pictures", join(baseline, progressive), 7200, 1, true},
        {"not_jpeg", notJpeg, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JpegWork(c.bytes.data(), c.bytes.size()), c.work);
        // Fed one byte at a time, the counter has to carry its place across calls, even between
        // the two bytes of a marker or of a segment length.
        JpegWorkCounter bytewise;
        for (std::uint8_t b : c.bytes)
            bytewise.Feed(&b, 1);
        EXPECT_EQ(bytewise.Work(), c.work);
        EXPECT_EQ(bytewise.Scans(), c.scans);
        EXPECT_EQ(bytewise.Done(), c.done);
        EXPECT_FALSE(bytewise.OverLimit());
    }
    // A cut file counts the scans it has and is not done.
    JpegWorkCounter cut;
    cut.Feed(cutAfterFirstScan.data(), cutAfterFirstScan.size());
    // The cut removes the end of image, and reaching that is what makes the counter done for a
    // real JPEG.
    EXPECT_FALSE(cut.Done());
    EXPECT_GE(cut.Scans(), 1);
    EXPECT_LT(cut.Work(), cases[1].work);
}

}  // namespace
