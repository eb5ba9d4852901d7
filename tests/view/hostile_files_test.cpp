// Damaged and hostile files opened through the view, as a user would: each
// gives its reader's clear message (or loads what it can), is refused before
// its buffers are allocated, leaves no size behind, and a good picture opens
// right after. Fixtures are made here: BMP headers byte by byte, JPEG files
// with libjpeg and then patched, named pipes with mkfifo.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "files/coordinates_file.h"
#include "files/results_export.h"
#include "image/dib_image.h"
#include "image/jpeg_reader.h"
#include "support/jpeg_bytes.h"
#include "support/temp_folder.h"
#include "support/view_fixture.h"
#include "view/commands.h"

namespace {

using jpeg_bytes::Bytes;
using jpeg_bytes::FindMarker;
using jpeg_bytes::MakeJpeg;
using jpeg_bytes::WithRepeatedScan;

// Per process: the tests of this file run in parallel.
std::string TempPath(const std::string& name) {
    return ProcessTempPath("hostile_" + name);
}

void Put(Bytes& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The 54 bytes of a 24-bit BMP header for a picture of w x h.
Bytes BmpHeader(std::uint32_t w, std::uint32_t h) {
    Bytes b = {'B', 'M'};
    Put(b, 0, 4);
    Put(b, 0, 4);
    Put(b, 54, 4);
    Put(b, 40, 4);
    Put(b, w, 4);
    Put(b, h, 4);
    Put(b, 1, 2);
    Put(b, 24, 2);
    for (int i = 0; i < 6; ++i)
        Put(b, 0, 4);
    return b;
}

// A whole BMP of w x h whose pixel rows are a hole in a sparse file: the
// size is right, the disk holds almost nothing.
void WriteSparseBmp(const std::string& path, std::uint32_t w, std::uint32_t h) {
    WriteBytes(path, BmpHeader(w, h));
    const long long row = (static_cast<long long>(w) * 3 + 3) / 4 * 4;
    ASSERT_EQ(truncate(path.c_str(), 54 + row * h), 0);
}

// The frame header of `jpeg` made to claim w x h.
Bytes WithFrameSize(Bytes jpeg, int w, int h) {
    std::size_t sof = FindMarker(jpeg, 0xC0);
    if (sof == std::string::npos)
        sof = FindMarker(jpeg, 0xC2);
    EXPECT_NE(sof, std::string::npos);
    jpeg[sof + 5] = static_cast<std::uint8_t>(h >> 8);
    jpeg[sof + 6] = static_cast<std::uint8_t>(h);
    jpeg[sof + 7] = static_cast<std::uint8_t>(w >> 8);
    jpeg[sof + 8] = static_cast<std::uint8_t>(w);
    return jpeg;
}

class HostileFilesTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        goodBmp = TempPath("good.bmp");
        Bytes bmp = BmpHeader(4, 2);
        bmp.resize(54 + 24, 0x40);
        WriteBytes(goodBmp, bmp);
        goodJpeg = TempPath("good.jpg");
        WriteBytes(goodJpeg, MakeJpeg(16, 8, false, false));
    }
    void TearDown() override {
        std::remove(goodBmp.c_str());
        std::remove(goodJpeg.c_str());
        ViewTest::TearDown();
    }
    void Open(const std::string& path) {
        platform.QueuePath("OpenGraphic", true, path);
        view->OnCommand(cmd::kOpenGraphic);
        Paint();
    }
    // A good picture of each kind opens right after.
    void ExpectGoodPicturesOpen() {
        Open(goodBmp);
        ASSERT_TRUE(view->m_pixels);
        EXPECT_EQ(view->m_imageWidth, 4);
        EXPECT_EQ(view->m_imageHeight, 2);
        Open(goodJpeg);
        ASSERT_TRUE(view->m_pixels);
        EXPECT_EQ(view->m_imageWidth, 16);
        EXPECT_EQ(view->m_imageHeight, 8);
    }
    std::string goodBmp;
    std::string goodJpeg;
};

struct HostileCase {
    const char* name;
    const char* file;
    std::function<void(const std::string& path)> make;
    std::function<std::string(const std::string& path)> message;
};

std::string JpegTooLarge(long long w, long long h) {
    return std::string(kJpegFilePrefix) + PictureTooLargeMessage(w, h);
}

std::vector<HostileCase> HostileCases() {
    auto fixed = [](std::string text) { return [text](const std::string&) { return text; }; };
    auto bytes = [](Bytes b) { return [b](const std::string& path) { WriteBytes(path, b); }; };
    auto fifo = [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); };
    return {
        // One row claims 900 MB, 2.1 GB and 3 MB: the file supplies none of it.
        {"bmp_300000000x1", "wide1.bmp", bytes(BmpHeader(300000000, 1)), fixed("Read Error")},
        {"bmp_715827882x1", "wide2.bmp", bytes(BmpHeader(715827882, 1)), fixed("Read Error")},
        {"bmp_one_row_no_pixels", "wide3.bmp", bytes(BmpHeader(1000000, 1)), fixed("Read Error")},
        // Whole (sparse) files over the budget: 300 MB and 2.1 GB of pixels.
        {"bmp_10000x10000", "big.bmp",
         [](const std::string& p) { WriteSparseBmp(p, 10000, 10000); },
         fixed(PictureTooLargeMessage(10000, 10000))},
        {"bmp_715827882x1_whole", "wide4.bmp",
         [](const std::string& p) { WriteSparseBmp(p, 715827882, 1); },
         fixed(PictureTooLargeMessage(715827882, 1))},
        // JPEG frame headers claiming 2.7 GB and 12.9 GB.
        {"jpeg_30000x30000", "big1.jpg",
         bytes(WithFrameSize(MakeJpeg(16, 16, false, false), 30000, 30000)),
         fixed(JpegTooLarge(30000, 30000))},
        {"jpeg_65500x65500", "big2.jpg",
         bytes(WithFrameSize(MakeJpeg(16, 16, false, false), 65500, 65500)),
         fixed(JpegTooLarge(65500, 65500))},
        // Progressive 4:4:4 at 7000 x 7000: the picture (147 MB) fits, the
        // library's coefficient buffer (294 MB) does not.
        {"jpeg_progressive_coefficients", "big3.jpg",
         bytes(WithFrameSize(MakeJpeg(16, 16, true, true), 7000, 7000)),
         fixed(JpegTooLarge(7000, 7000))},
        // Named pipes nobody writes to: refused at once, not waited on.
        {"pipe_jpg", "pipe.jpg", fifo,
         [](const std::string& p) { return "JPEG :\nCan't open " + p + "\n"; }},
        {"pipe_bmp", "pipe.bmp", fifo,
         [](const std::string& p) { return "Can't open file for reading :\n" + p; }},
        {"pipe_avi", "pipe.avi", fifo, [](const std::string& p) { return "Unable to open " + p; }},
        {"folder_bmp", "folder.bmp",
         [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); },
         [](const std::string& p) { return "Can't open file for reading :\n" + p; }},
    };
}

TEST_F(HostileFilesTest, EachIsRefusedWithItsMessageBeforeAllocationAndAGoodPictureOpensAfter) {
    for (const HostileCase& c : HostileCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = TempPath(c.file);
        std::remove(path.c_str());
        rmdir(path.c_str());
        c.make(path);
        ExpectGoodPicturesOpen();  // a picture and its size are held before
        platform.ExpectMessage(c.message(path));
        Open(path);
        EXPECT_EQ(platform.PendingExpectedMessages(), 0u);
        EXPECT_FALSE(view->m_pixels);
        if (std::string(c.file).find(".avi") == std::string::npos) {
            // (Opening a film drops the picture but not its size.)
            EXPECT_EQ(view->m_imageWidth, 0);
            EXPECT_EQ(view->m_imageHeight, 0);
        }
        ExpectGoodPicturesOpen();
        std::remove(path.c_str());
        rmdir(path.c_str());
    }
}

// Progressive files of many scans, each one more pass over the blocks of
// its picture: the work (scans x picture area) is bounded, not the count of
// scans. A large picture of a thousand (nearly empty) scans is refused with
// its message before it is decoded; a small picture of thousands of scans,
// or a large one of a few dozen, decodes.
TEST_F(HostileFilesTest, ProgressiveFilesAreBoundedByScansTimesPictureArea) {
    struct Case {
        const char* name;
        int size;
        int scans;
        bool refused;
    };
    const Case cases[] = {
        {"2000x2000_1000_scans", 2000, 1000, true},
        {"2000x2000_40_scans", 2000, 40, false},
        {"64x64_5000_scans", 64, 5000, false},
    };
    const std::string path = TempPath("scans.jpg");
    // A repeated scan is one the library warns about, before it decodes.
    platform.AllowMessage("Inconsistent progression sequence for component 0 coefficient 1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform.messages.clear();
        const Bytes jpeg = WithRepeatedScan(MakeJpeg(c.size, c.size, true, false, true), c.scans);
        WriteBytes(path, jpeg);
        if (c.refused)
            platform.ExpectMessage(kJpegTooManyScans);
        Open(path);
        if (c.refused) {
            ASSERT_EQ(platform.messages.size(), 1u);
            EXPECT_EQ(platform.messages.back(), kJpegTooManyScans);
            EXPECT_FALSE(view->m_pixels);
            EXPECT_EQ(view->m_imageWidth, 0);
            platform.messages.clear();
            ExpectGoodPicturesOpen();
            EXPECT_TRUE(platform.messages.empty());
        } else {
            EXPECT_TRUE(view->m_pixels);
            EXPECT_EQ(view->m_imageWidth, c.size);
            for (const std::string& m : platform.messages)
                EXPECT_NE(m, kJpegTooManyScans);
        }
    }
    std::remove(path.c_str());
}

// Coordinates at the ends of the int range load as they are, and the paint,
// the pointer readout, the printed page, the fit and the exports take them
// without overflow (the sanitizer build checks every step); what is drawn is
// held at the ends of the int range.
TEST_F(HostileFilesTest, CoordinatesAtTheIntLimitsLoadAndEverythingDownstreamCopes) {
    const std::string path = TempPath("limits.###");
    {
        std::ofstream out(path);
        out << "1e300 -2147483648 2147483647 2147483647 -2147483648\n";
        out << "-1e300 2147483647 -2147483648 -2147483648 2147483647\n";
        out << "-2147483648 2147483647\n";
        for (int f = 0; f < kMaxFigures; ++f) {
            for (int k = 0; k < kLandmarkCount; ++k) {
                const bool odd = (f + k) % 2 == 1;
                out << k << (odd ? " 2147483647 -2147483648\n" : " -2147483648 2147483647\n");
            }
        }
    }
    platform.QueuePath("OpenFile", true, path);
    view->OnCommand(cmd::kLoadCoordinates);
    EXPECT_EQ(view->m_figures[0][0], (Point{INT_MIN, INT_MAX}));
    EXPECT_EQ(view->m_figures[0][1], (Point{INT_MAX, INT_MIN}));
    EXPECT_EQ(view->m_origin, (Point{INT_MIN, INT_MAX}));
    EXPECT_EQ(view->m_refPointsX[1], (Point{INT_MAX, INT_MIN}));

    for (int k = 0; k < kMaxFigures; ++k)
        view->m_figureVisible[k] = 1;
    view->m_activeFigure = kMaxFigures - 1;
    view->FullRedraw();
    const RecordingCanvas canvas = Paint();
    bool heldAtTheEnds = false;
    for (const CanvasOp& op : canvas.ops) {
        if (op.kind == CanvasOp::Ellipse && op.rect.left == INT_MAX - 2 &&
            op.rect.right == INT_MAX && op.rect.top == INT_MIN && op.rect.bottom == INT_MIN + 2) {
            heldAtTheEnds = true;
        }
    }
    EXPECT_TRUE(heldAtTheEnds) << "no landmark marker held at the ends of the int range";

    platform.AllowMessage("No existe soluci\xC3\xB3n Unica");  // the fit may find none
    view->OnMouseMove(0, Point{100, 100});
    RecordingCanvas page;
    view->OnPrint(page, 203);
    platform.QueueAnswer<CFlightTimesDlg>(DialogAnswer::Ok);
    view->OnCommand(cmd::kTrayCubic);
    Paint();
    bool fallback = false;
    EXPECT_FALSE(FormatDataText(*view, fallback).empty());
    EXPECT_NE(FormatPlot(*view).find("PU-21474836480 -21474836470;"), std::string::npos);
    EXPECT_FALSE(FormatRealCoordinatesText(*view).empty());
    std::remove(path.c_str());
}

// A pipe named as a coordinates file loads nothing and says so, at once.
TEST_F(HostileFilesTest, CoordinatesFromAPipeLoadNothing) {
    const std::string path = TempPath("pipe.###");
    std::remove(path.c_str());
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    view->m_refLengthX = 3.5;
    view->m_figures[2][4] = Point{12, 34};
    platform.QueueAnswer("SaveChanges", DialogAnswer{DialogAnswer::No, {}, {}});  // the figure
    platform.QueuePath("OpenFile", true, path);
    platform.ExpectMessage("No se ha podido abrir el fichero de coordenadas :\n" + path +
                           "\nNo es un fichero normal.");
    view->OnCommand(cmd::kLoadCoordinates);
    EXPECT_EQ(view->m_refLengthX, 3.5);
    EXPECT_EQ(view->m_figures[2][4], (Point{12, 34}));
    std::remove(path.c_str());
}

}  // namespace
