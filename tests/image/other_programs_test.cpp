// Pictures made by other programs read as those programs read them: JPEG
// files of every kind cjpeg and jpegtran make decode to djpeg's samples
// exactly, and BMP files of ImageMagick and FFmpeg to ImageMagick's; the
// kinds the reader has no path for are refused with their messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/bmp_reader.h"
#include "image/jpeg_reader.h"
#include "support/message_recorder.h"
#include "support/other_programs.h"
#include "support/temp_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The picture a command decodes `path` to, as the PNM file it writes.
RgbPicture DecodedBy(const std::string& command, const std::string& path,
                     const std::string& pnmPath) {
    RgbPicture picture;
    std::string errors;
    // The command's result is not asserted here. What counts is whether a PNM file exists
    // afterwards, and the program's error text is shown when it does not.
    RunCommand(FilledCommand(command, path, pnmPath), &errors);
    EXPECT_TRUE(FileExists(pnmPath)) << errors;
    if (FileExists(pnmPath)) {
        // EXPECT and not ASSERT: gtest's fatal assertions need a function returning void. After a
        // failure the picture goes back as it stands, and the caller checks its width before using
        // its samples.
        EXPECT_TRUE(ParsePnm(ReadBytes(pnmPath), picture));
    }
    return picture;
}

// The lines a program wrote to its standard error.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        // Splits at newlines, drops empty lines and keeps a last line that has no newline. For
        // "a\n\nb", start goes 0, 2, 3, 5 and the result is "a", "b".
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        // When no newline was left, end is the text's size, so start lands one past it and the
        // loop ends.
        start = end + 1;
    }
    return lines;
}

// The name labels the failures and is the stem of the file made. In the JPEG test a name beginning
// with "cut_short" also turns on a check, so rename those cases with care.
struct MadeCase {
    const char* name;
    int width;  // of the picture the file is made from
    int height;
    const char* make;  // {in}: a PPM of width x height, {out}: the file made
};

// The sizes leave blocks partly filled: 67x45 is 8 blocks and 3 pixels by 5 blocks and 5 pixels,
// and 17x9 is one pixel over 16x8. The EXIF case keeps its stored orientation, since djpeg does
// not turn pictures by that tag.
std::vector<MadeCase> JpegCases() {
    return {
        {"baseline", 67, 45, "cjpeg -baseline {in} > {out}"},
        {"progressive", 67, 45, "cjpeg -progressive {in} > {out}"},
        {"optimized_huffman", 67, 45, "cjpeg -optimize {in} > {out}"},
        {"restart_every_row", 67, 45, "cjpeg -restart 1 {in} > {out}"},
        {"restart_every_5_blocks", 67, 45, "cjpeg -restart 5B {in} > {out}"},
        {"arithmetic", 67, 45, "cjpeg -arithmetic {in} > {out}"},
        {"arithmetic_progressive", 67, 45, "cjpeg -arithmetic -progressive {in} > {out}"},
        {"sampled_444", 67, 45, "cjpeg -sample 1x1 {in} > {out}"},
        {"sampled_422", 67, 45, "cjpeg -sample 2x1 {in} > {out}"},
        {"sampled_420", 67, 45, "cjpeg -sample 2x2 {in} > {out}"},
        {"sampled_440", 67, 45, "cjpeg -sample 1x2 {in} > {out}"},
        {"sampled_411", 67, 45, "cjpeg -sample 4x1 {in} > {out}"},
        {"grey", 67, 45, "cjpeg -grayscale {in} > {out}"},
        {"rgb_components", 67, 45, "cjpeg -rgb {in} > {out}"},
        {"quality_100", 67, 45, "cjpeg -quality 100 {in} > {out}"},
        {"one_pixel", 1, 1, "cjpeg {in} > {out}"},
        {"odd_17x9", 17, 9, "cjpeg {in} > {out}"},
        {"odd_17x9_progressive", 17, 9, "cjpeg -progressive -sample 2x2 {in} > {out}"},
        {"turned_by_jpegtran", 67, 45, "cjpeg {in} | jpegtran -rotate 90 > {out}"},
        {"imagemagick", 67, 45, "convert {in} -quality 85 jpg:{out}"},
        {"imagemagick_exif_orientation", 67, 45, "convert {in} -orient right-top jpg:{out}"},
        {"ffmpeg_mjpeg_422", 67, 45,
         "ffmpeg -loglevel error -y -i {in} -c:v mjpeg -pix_fmt yuvj422p -f image2 {out}"},
        // Cut short: the library's warning, and what it fills in for the rest.
        {"cut_short", 67, 45, "cjpeg {in} | head -c 900 > {out}"},
        {"cut_short_progressive", 67, 45, "cjpeg -progressive {in} | head -c 1500 > {out}"},
    };
}

TEST(OtherProgramsTest, JpegFilesDecodeToDjpegsSamplesWithItsWarnings) {
    TempFolder folder;
    for (const MadeCase& c : JpegCases()) {
        SCOPED_TRACE(c.name);
        const std::string source = folder / "source.ppm";
        const std::string path = folder / (std::string(c.name) + ".jpg");
        WriteTestPpm(source, c.width, c.height);
        std::string errors;
        // A failed ASSERT leaves the whole test, so the cases after a command that fails are not
        // run.
        ASSERT_TRUE(RunCommand(FilledCommand(c.make, source, path), &errors)) << errors;
        const std::string pnm = folder / "djpeg.pnm";
        std::string warnings;
        // The result is left unasserted because djpeg exits with a nonzero status after mere
        // warnings, as the cut files bring about. DecodedBy does not serve here: it keeps the
        // error text to itself, and the text is compared below.
        RunCommand(FilledCommand("djpeg -pnm {in} > {out}", path, pnm), &warnings);
        RgbPicture want;
        ASSERT_TRUE(ParsePnm(ReadBytes(pnm), want));
        // rfind from position 0 is a prefix test, matching both cut cases. Were the whole file to
        // fit in the 900 or 1500 bytes kept, djpeg would give no warning and the case would prove
        // nothing.
        if (std::string(c.name).rfind("cut_short", 0) == 0) {
            EXPECT_FALSE(warnings.empty()) << "the file was not cut short";
        }

        // The reader's layout, then the view's.
        RecordingSink messages;
        // Starting from -1 makes the size checks fail if the reader leaves the values unset.
        int w = -1;
        int h = -1;
        PixelBlock block = ReadJpeg(path, w, h, messages);
        ASSERT_TRUE(block);
        // The size wanted is djpeg's, not the case's: the file turned by jpegtran comes out 45x67.
        // Both checks must precede the comparison of samples, which takes its byte count from want
        // and not from the block.
        ASSERT_EQ(w, want.width);
        ASSERT_EQ(h, want.height);
        EXPECT_EQ(Bytes(block.get(), block.get() + want.rgb.size()), want.rgb);
        std::vector<std::string> shown;
        for (const ShownMessage& m : messages.shown) {
            EXPECT_EQ(m.caption, kJpegWarningCaption);
            shown.push_back(m.text);
        }
        // Texts, order and count must all agree. For a file djpeg reads without complaint both
        // lists are empty, so an extra message from the reader fails too.
        EXPECT_EQ(shown, Lines(warnings));

        // A second sink keeps this read's messages apart from the first one's, so that the two
        // counts can be compared.
        RecordingSink viewMessages;
        PixelBlock dib = ReadJpegAsDib(path, w, h, viewMessages);
        ASSERT_TRUE(dib);
        ASSERT_EQ(w, want.width);
        // The vectors are equal only if ViewLayout gives as many bytes as want.rgb, so a view
        // layout with added row padding would fail here.
        EXPECT_EQ(Bytes(dib.get(), dib.get() + want.rgb.size()), ViewLayout(want));
        EXPECT_EQ(viewMessages.shown.size(), messages.shown.size());
    }
}

// BMP rows are padded to 4 bytes, and these widths leave padding at the depths used: at 24 bits,
// 67 pixels take 201 bytes stored as 204, and 17 take 51 stored as 52. The 8-bit convert commands
// ask for no compression because run-length coded files are among the refused ones.
std::vector<MadeCase> BmpCases() {
    return {
        {"im_24_v3", 67, 45, "convert {in} BMP3:{out}"},
        {"im_24_v5", 67, 45, "convert {in} BMP:{out}"},
        {"im_24_odd_17x9", 17, 9, "convert {in} BMP3:{out}"},
        {"im_24_one_pixel", 1, 1, "convert {in} BMP3:{out}"},
        {"im_8_v3", 67, 45, "convert {in} -colors 200 -type palette -compress none BMP3:{out}"},
        {"im_8_v5", 67, 45, "convert {in} -colors 200 -type palette -compress none BMP:{out}"},
        // Fewer colours than the depth holds: a short palette.
        {"im_4_v3_12_colours", 67, 45, "convert {in} -colors 12 -type palette BMP3:{out}"},
        {"im_4_v5", 17, 9, "convert {in} -colors 16 -type palette BMP:{out}"},
        {"im_8_odd_17x9", 17, 9, "convert {in} -colors 40 -type palette -compress none BMP3:{out}"},
        {"im_1_v3", 67, 45, "convert {in} -colors 2 -type bilevel BMP3:{out}"},
        {"im_1_v4", 17, 9, "convert {in} -monochrome BMP:{out}"},
        {"ffmpeg_24", 67, 45, "ffmpeg -loglevel error -y -i {in} -c:v bmp -pix_fmt bgr24 {out}"},
        {"ffmpeg_8", 67, 45, "ffmpeg -loglevel error -y -i {in} -c:v bmp -pix_fmt pal8 {out}"},
        {"ffmpeg_grey", 17, 9, "ffmpeg -loglevel error -y -i {in} -c:v bmp -pix_fmt gray {out}"},
        {"ffmpeg_1", 17, 9, "ffmpeg -loglevel error -y -i {in} -c:v bmp -pix_fmt monob {out}"},
    };
}

TEST(OtherProgramsTest, BmpFilesReadAsImageMagickReadsThem) {
    TempFolder folder;
    for (const MadeCase& c : BmpCases()) {
        SCOPED_TRACE(c.name);
        const std::string source = folder / "source.ppm";
        const std::string path = folder / (std::string(c.name) + ".bmp");
        WriteTestPpm(source, c.width, c.height);
        std::string errors;
        ASSERT_TRUE(RunCommand(FilledCommand(c.make, source, path), &errors)) << errors;
        // The depth of 8 keeps the PPM at one byte per sample, whatever depth the BMP has.
        const RgbPicture want =
            DecodedBy("convert {in} -depth 8 ppm:{out}", path, folder / "convert.ppm");
        // None of these commands turns or resizes the picture, so ImageMagick must read back the
        // width of the source.
        ASSERT_EQ(want.width, c.width);

        // A new reader for each case, so an error text left by one file cannot be taken for the
        // next one's.
        BmpReader reader;
        int w = -1;
        int h = -1;
        PixelBlock block = reader.ReadBmp(path, w, h);
        ASSERT_TRUE(block) << reader.m_errorText;
        EXPECT_EQ(reader.m_errorText, "OK");
        ASSERT_EQ(w, want.width);
        ASSERT_EQ(h, want.height);
        EXPECT_EQ(Bytes(block.get(), block.get() + want.rgb.size()), want.rgb);
        // The same reader reads the file a second time, so the result must not depend on what the
        // first read left in it.
        PixelBlock dib = reader.ReadBmpAsDib(path, w, h);
        ASSERT_TRUE(dib) << reader.m_errorText;
        EXPECT_EQ(Bytes(dib.get(), dib.get() + want.rgb.size()), ViewLayout(want));
    }
}

// No size here: these files are made from a 67x45 picture. The message is compared whole, so a
// refusal for another reason fails the case.
struct RefusedCase {
    const char* name;
    const char* make;
    const char* message;
};

TEST(OtherProgramsTest, BmpFilesOfNoReadPathAreRefusedWithTheirMessages) {
    // Run-length coding and bit fields are both values of the header's compression field, hence
    // the shared message. The 565 and 555 files are both 16 bits deep but get different messages:
    // the compression is reported ahead of the depth.
    const std::vector<RefusedCase> cases = {
        {"im_rle8", "convert {in} -colors 200 -type palette -compress rle BMP3:{out}",
         kBmpCompressed},
        {"im_rle4", "convert {in} -colors 16 -type palette -compress rle BMP3:{out}",
         kBmpCompressed},
        {"im_32_bitfields", "convert {in} -alpha set -channel A -evaluate set 50% BMP:{out}",
         kBmpCompressed},
        {"ffmpeg_565_bitfields",
         "ffmpeg -loglevel error -y -i {in} -c:v bmp -pix_fmt rgb565le {out}", kBmpCompressed},
        {"ffmpeg_555", "ffmpeg -loglevel error -y -i {in} -c:v bmp -pix_fmt rgb555le {out}",
         kBmpUnsupportedDepth},
        {"ffmpeg_32", "ffmpeg -loglevel error -y -i {in} -c:v bmp -pix_fmt bgra {out}",
         kBmpUnsupportedDepth},
    };
    TempFolder folder;
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = folder / "source.ppm";
        const std::string path = folder / (std::string(c.name) + ".bmp");
        WriteTestPpm(source, 67, 45);
        std::string errors;
        // Makes sure the program did write its file, so that a missing tool is not mistaken for a
        // refusal.
        ASSERT_TRUE(RunCommand(FilledCommand(c.make, source, path), &errors)) << errors;
        BmpReader reader;
        int w = -1;
        int h = -1;
        EXPECT_FALSE(reader.ReadBmp(path, w, h));
        EXPECT_EQ(reader.m_errorText, c.message);
        // A refused file must set both sizes to 0. They start at -1, so leaving them untouched
        // would fail.
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
    }
}

}  // namespace
