// Hostile films, each made here from a small film of make_hostile_films.sh by
// byte edits: each is bounded to the film budget and to a little work (the
// module's own byte counts and memory accounting tell, not the clock), says
// why when it stops, and leaves the module working for the next film.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "image/avi_source.h"
#include "image/film_declared_index.h"
#include "image/film_packet_scan.h"
#include "image/film_read_bound.h"
#include "image/film_reader.h"
#include "image/film_reference.h"
#include "support/canvases.h"
#include "support/jpeg_bytes.h"
#include "support/message_recorder.h"
#include "support/noise.h"
#include "support/process_limits.h"
#include "support/temp_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::int64_t kMiB = std::int64_t{1} << 20;

// Per process: the tests of this file run in parallel.
std::string TempFilm(const std::string& name) {
    return ProcessTempPath("hostile_film_" + name);
}

std::uint32_t Be32(const Bytes& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
           (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

void PutBe32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// The offset of the first box of type `type` (its size field).
std::size_t FindBox(const Bytes& b, const char* type) {
    for (std::size_t i = 4; i + 4 <= b.size(); ++i) {
        if (std::equal(type, type + 4, b.begin() + static_cast<long>(i)))
            return i - 4;
    }
    ADD_FAILURE() << "no box " << type;
    return 0;
}

// Puts `box` into the box reached by the first box of each type of `chain`
// in turn (each found inside the one before it), `offset` bytes after its
// start (0: at its end), and makes every box of the chain that much longer.
void InsertInsideBox(Bytes& b, const std::vector<const char*>& chain, const Bytes& box,
                     std::size_t offset = 0) {
    std::vector<std::size_t> at;
    std::size_t from = 4;
    for (const char* type : chain) {
        const auto found = std::search(b.begin() + static_cast<long>(from), b.end(), type, type + 4);
        ASSERT_NE(found, b.end()) << "no box " << type;
        from = static_cast<std::size_t>(found - b.begin()) + 4;
        at.push_back(from - 8);
    }
    const std::size_t end = offset != 0 ? at.back() + offset : at.back() + Be32(b, at.back());
    ASSERT_LE(end, b.size());
    b.insert(b.begin() + static_cast<long>(end), box.begin(), box.end());
    for (const std::size_t a : at)
        PutBe32(b, a, Be32(b, a) + static_cast<std::uint32_t>(box.size()));
}

// The film header (moov) made an old QuickTime compressed one: the header
// kept whole in a zlib stream of one stored block, in a cmov box.
void CompressFilmHeader(Bytes& b) {
    const std::size_t moov = FindBox(b, "moov");
    const Bytes header(b.begin() + static_cast<long>(moov),
                       b.begin() + static_cast<long>(moov + Be32(b, moov)));
    ASSERT_LT(header.size(), 65536u);
    const auto length = static_cast<std::uint16_t>(header.size());
    Bytes zlib = {0x78, 0x01, 0x01, static_cast<std::uint8_t>(length),
                  static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(~length),
                  static_cast<std::uint8_t>(~length >> 8)};
    zlib.insert(zlib.end(), header.begin(), header.end());
    std::uint32_t a = 1, c = 0;  // Adler-32
    for (const std::uint8_t byte : header) {
        a = (a + byte) % 65521;
        c = (c + a) % 65521;
    }
    zlib.resize(zlib.size() + 4);
    PutBe32(zlib, zlib.size() - 4, (c << 16) | a);
    auto box = [](const char* type, const Bytes& body) {
        Bytes out(8);
        PutBe32(out, 0, static_cast<std::uint32_t>(8 + body.size()));
        std::copy_n(type, 4, out.begin() + 4);
        out.insert(out.end(), body.begin(), body.end());
        return out;
    };
    Bytes cmvd(4);
    PutBe32(cmvd, 0, static_cast<std::uint32_t>(header.size()));
    cmvd.insert(cmvd.end(), zlib.begin(), zlib.end());
    Bytes cmov = box("dcom", {'z', 'l', 'i', 'b'});
    const Bytes data = box("cmvd", cmvd);
    cmov.insert(cmov.end(), data.begin(), data.end());
    const Bytes compressed = box("moov", box("cmov", cmov));
    b.erase(b.begin() + static_cast<long>(moov), b.begin() + static_cast<long>(moov + header.size()));
    b.insert(b.begin() + static_cast<long>(moov), compressed.begin(), compressed.end());
}

// Every picture forward, then a jump back, is FFmpeg's own decode; past the
// last one there is none.
void ExpectEveryPicture(FilmReader& film, const Reference& ref) {
    ASSERT_GT(ref.Frames(), 0);
    for (int n = 0; n < ref.Frames(); ++n) {
        const FilmPicture* p = film.Frame(n);
        ASSERT_NE(p, nullptr) << "frame " << n;
        EXPECT_TRUE(IsReferencePicture(*p, ref, n)) << "frame " << n;
    }
    EXPECT_EQ(film.Frame(ref.Frames()), nullptr);
    const FilmPicture* back = film.Frame(3);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(IsReferencePicture(*back, ref, 3));
}

// A film followed by half a gigabyte of zeros or of junk (a camera that
// reserved the file and stopped short): every picture is there, and the
// scan, the probe and the steps past the last picture read a few tens of
// megabytes past the film, not the whole run.
TEST(HostileFilmTest, RunOfZerosOrJunkAfterTheFilmEndsTheScanQuickly) {
    struct Case {
        const char* film;
        FilmContainers containers;
        bool junk;
    };
    const Case cases[] = {
        {"hostile_h264.mkv", FilmContainers::Any, false},
        {"hostile_h264.avi", FilmContainers::Any, false},
        {"hostile_h264.avi", FilmContainers::AviOnly, false},
        {"hostile_h264.mp4", FilmContainers::Any, false},
        {"hostile_h264.mkv", FilmContainers::Any, true},
        {"hostile_h264.avi", FilmContainers::AviOnly, true},
    };
    const Reference ref = LoadReference("hostile_h264");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.film) + (c.junk ? " junk" : " zeros") +
                     (c.containers == FilmContainers::Any ? " any" : " avi"));
        const std::string path = TempFilm(std::string("tail_") + c.film);
        Bytes bytes = ReadBytes(FilmPath(c.film));
        const std::int64_t filmBytes = static_cast<std::int64_t>(bytes.size());
        const std::int64_t tail = c.junk ? 96 * kMiB : 512 * kMiB;
        WriteBytes(path, bytes);
        if (c.junk) {
            // Bytes that look like nothing (a simple generator), a mebibyte
            // of them again and again.
            const Bytes block = NoiseBytes(static_cast<std::size_t>(kMiB), 12345);
            std::ofstream out(path, std::ios::binary | std::ios::app);
            for (std::int64_t written = 0; written < tail; written += kMiB)
                out.write(reinterpret_cast<const char*>(block.data()),
                          static_cast<std::streamsize>(block.size()));
        } else {
            ASSERT_EQ(truncate(path.c_str(), filmBytes + tail), 0);  // a hole: no disk used
        }
        {
            FilmReader film;
            ASSERT_TRUE(film.Open(path, c.containers));
            ASSERT_TRUE(film.PrepareFirstStream());
            ExpectEveryPicture(film, ref);
            // Open, probe, scan and the way past the end, each bounded.
            EXPECT_LT(film.BytesRead(), filmBytes + 4 * FilmReadBound::kBytesPastLastPacket);
        }
        std::remove(path.c_str());
    }
}

// MP4 tables that declare far more than the file holds (a few kilobytes
// declaring 80 million pictures, a run of samples declaring as many, in its
// box or past a box that says it is empty, a table of as many hidden in a
// sample description, more sample descriptions than boxes are read, a
// chunk table longer than its box) are refused with the open-failure
// message before a demuxer makes an index entry for each: memory stays
// flat. Films whose tables are as they should be open, sound indexed by
// chunks (1.44 million PCM samples), fragments and a composition-offset
// table declaring a billion samples included, memory flat too.
TEST(HostileFilmTest, DeclaredPictureCountsAreCheckedBeforeTheIndexIsBuilt) {
    constexpr std::uint32_t kDeclared = 80000000;
    struct Case {
        const char* name;
        const char* film;
        std::function<void(Bytes&)> edit;
        bool opens;
    };
    const auto declare80M = [](Bytes& b) {
        const std::size_t stts = FindBox(b, "stts");
        const std::size_t stsz = FindBox(b, "stsz");
        const std::size_t stsc = FindBox(b, "stsc");
        PutBe32(b, stts + 16, kDeclared);           // the first entry's samples
        PutBe32(b, stsz + 12, Be32(b, stsz + 20));  // one size for all samples
        PutBe32(b, stsz + 16, kDeclared);           // of 80 million
        PutBe32(b, stsc + 20, kDeclared);           // all in the one chunk
    };
    const Case cases[] = {
        {"sample_tables_80M", "hostile_count.mp4", declare80M, false},
        // The same tables with no film header around them (its box made an
        // empty one): the demuxer reads the track all the same.
        {"sample_tables_80M_outside_a_film_header", "hostile_count.mp4",
         [&](Bytes& b) {
             declare80M(b);
             const std::size_t moov = FindBox(b, "moov");
             PutBe32(b, moov, 8);
             std::copy_n("free", 4, b.begin() + static_cast<long>(moov) + 4);
         },
         false},
        {"fragment_run_80M", "hostile_frag.mp4",
         [](Bytes& b) { PutBe32(b, FindBox(b, "trun") + 12, kDeclared); }, false},
        // A run whose box says it is empty: the demuxer reads its count
        // from the bytes after it all the same.
        {"fragment_run_80M_in_an_empty_box", "hostile_frag.mp4",
         [](Bytes& b) {
             const std::size_t trun = FindBox(b, "trun");
             PutBe32(b, trun, 8);
             PutBe32(b, trun + 12, kDeclared);
         },
         false},
        // A sync-sample table inside the picture's sample description, of
        // 80 million entries: the demuxer reads the boxes there too.
        {"sync_table_80M_in_the_sample_description", "hostile_count.mp4",
         [](Bytes& b) {
             Bytes stss(16, 0);
             PutBe32(stss, 0, 16);
             std::copy_n("stss", 4, stss.begin() + 4);
             PutBe32(stss, 12, kDeclared);
             InsertInsideBox(b, {"moov", "trak", "mdia", "minf", "stbl", "stsd", "avc1"}, stss);
         },
         false},
        // The same after a colour table of four colours (a picture of 8
        // bits a pixel whose description holds its table).
        {"sync_table_80M_after_a_colour_table", "hostile_count.mp4",
         [](Bytes& b) {
             Bytes table(8 + 4 * 8 + 16, 0);
             table[5] = 0x80;  // flags; colours 0 to 3
             table[7] = 3;
             PutBe32(table, 40, 16);
             std::copy_n("stss", 4, table.begin() + 44);
             PutBe32(table, 52, kDeclared);
             const std::vector<const char*> chain = {"moov", "trak", "mdia", "minf",
                                                     "stbl", "stsd", "avc1"};
             InsertInsideBox(b, chain, table, 86);
             const std::size_t avc1 = FindBox(b, "stsd") + 16;
             PutBe32(b, avc1 + 82, 8 << 16);  // 8 bits a pixel, colour table 0
         },
         false},
        // A million and more sample descriptions of sixteen bytes each, in
        // a table that holds them: each is read as a box, so more of them
        // than the declared index reads refuse the film.
        {"sample_descriptions_past_the_box_budget", "hostile_count.mp4",
         [](Bytes& b) {
             Bytes descriptions(std::size_t{16} * kMaxDeclaredBoxes, 0);
             for (std::size_t at = 0; at < descriptions.size(); at += 16) {
                 PutBe32(descriptions, at, 16);
                 std::copy_n("free", 4, descriptions.begin() + static_cast<long>(at) + 4);
             }
             InsertInsideBox(b, {"moov", "trak", "mdia", "minf", "stbl", "stsd"}, descriptions);
             const std::size_t stsd = FindBox(b, "stsd");
             PutBe32(b, stsd + 12, Be32(b, stsd + 12) + kMaxDeclaredBoxes);
         },
         false},
        // The same tables in a compressed film header, which only the
        // demuxer inflates.
        {"sample_tables_80M_in_a_compressed_film_header", "hostile_count.mp4",
         [&](Bytes& b) {
             declare80M(b);
             CompressFilmHeader(b);
         },
         false},
        {"chunk_table_longer_than_its_box", "hostile_count.mp4",
         [](Bytes& b) { PutBe32(b, FindBox(b, "stco") + 12, kDeclared); }, false},
        // Composition offsets of a billion samples, in one entry that fits
        // its box: the film opens, numbered by a scan.
        {"composition_offsets_1G", "phone_h264_bf.mp4",
         [](Bytes& b) { PutBe32(b, FindBox(b, "ctts") + 16, 1000000000); }, true},
        {"fragments", "hostile_frag.mp4", [](Bytes&) {}, true},
        {"pcm_sound_by_chunks", "hostile_pcm.mov", [](Bytes&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = ReadBytes(FilmPath(c.film));
        ASSERT_FALSE(bytes.empty());
        c.edit(bytes);
        const std::string path = TempFilm(std::string(c.name) + ".mp4");
        WriteBytes(path, bytes);
        if (!ResetPeakResident())
            GTEST_SKIP() << "peak memory cannot be reset here";
        // Refused by what the tables declare, not by what the demuxer made.
        EXPECT_EQ(DeclaredIndexFits(path, static_cast<std::int64_t>(kMaxFilmPackets)), c.opens);
        const std::int64_t before = PeakResidentBytes();
        FilmSource film;
        RecordingSink sink;
        EXPECT_EQ(AviOpenVideo(film, path, sink), c.opens);
        const std::int64_t peak = PeakResidentBytes();
        EXPECT_LT(peak - before, 64 * kMiB);
        if (c.opens) {
            EXPECT_TRUE(sink.shown.empty());
        } else {
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, "Unable to open " + path);
        }
        std::remove(path.c_str());
    }
    // The module works on for the next film.
    FilmReader film;
    ASSERT_TRUE(film.Open(FilmPath("hostile_h264.mp4"), FilmContainers::Any));
    ASSERT_TRUE(film.PrepareFirstStream());
    ExpectEveryPicture(film, LoadReference("hostile_h264"));
}

// A fragmented film followed by a run of empty boxes: a few are read past,
// but a film of more boxes than the declared index reads is refused, since
// the demuxer would read on to boxes that were never counted.
TEST(HostileFilmTest, FilmOfMoreBoxesThanAreCountedIsRefused) {
    const Bytes film = ReadBytes(FilmPath("hostile_frag.mp4"));
    ASSERT_FALSE(film.empty());
    for (const auto& [boxes, fits] : {std::pair{16, true}, {kMaxDeclaredBoxes, false}}) {
        SCOPED_TRACE(boxes);
        Bytes bytes = film;
        const Bytes free = {0, 0, 0, 8, 'f', 'r', 'e', 'e'};
        for (int i = 0; i < boxes; ++i)
            bytes.insert(bytes.end(), free.begin(), free.end());
        const std::string path = TempFilm("boxes_" + std::to_string(boxes) + ".mp4");
        WriteBytes(path, bytes);
        EXPECT_EQ(DeclaredIndexFits(path, static_cast<std::int64_t>(kMaxFilmPackets)), fits);
        std::remove(path.c_str());
    }
}

// A film that declares 160 x 120 and holds pictures of 4000 x 4000 from
// picture 10 on: its first ten pictures are shown, then the film stops with
// its message, told once; no buffer is made at the real size, and what the
// module held for the film goes.
TEST(HostileFilmTest, PictureLargerThanDeclaredStopsTheFilmWithAMessage) {
    const Reference ref = LoadReference("hostile_mjpeg");
    for (FilmContainers containers : {FilmContainers::AviOnly, FilmContainers::Any}) {
        SCOPED_TRACE(containers == FilmContainers::Any ? "any" : "avi");
        FilmSource source;
        RecordingSink sink;
        if (containers == FilmContainers::Any) {
            ASSERT_TRUE(AviOpenVideo(source, FilmPath("grown_mjpeg.avi"), sink));
        } else {
            AviOpen(source, FilmPath("grown_mjpeg.avi"), sink);
        }
        ASSERT_TRUE(source.IsOpen());
        EXPECT_TRUE(sink.shown.empty());
        NullCanvas canvas;
        std::string message;
        for (int n = 0; n < 10; ++n) {
            AviPaint(source, canvas, Rect{0, 0, 800, 600}, n);
            const DrawnFilmPicture* drawn = source.LastDrawn();
            ASSERT_NE(drawn, nullptr);
            EXPECT_EQ(drawn->frame, n);
            EXPECT_TRUE(
                IsReferenceRows(drawn->bits, drawn->width, drawn->height, drawn->stride, ref, n))
                << "frame " << n;
            EXPECT_FALSE(source.TakeStopMessage(message));
        }
        AviPaint(source, canvas, Rect{0, 0, 800, 600}, 10);
        EXPECT_EQ(source.LastDrawn()->frame, 9);  // nothing drawn for picture 10
        ASSERT_TRUE(source.TakeStopMessage(message));
        EXPECT_EQ(
            message,
            "La pel\u00edcula tiene im\u00e1genes de 4000 x 4000 p\u00edxeles, mayores de lo "
            "que declara (160 x 120), que no caben en la memoria prevista: la pel\u00edcula se "
            "detiene.");
        AviPaint(source, canvas, Rect{0, 0, 800, 600}, 11);
        EXPECT_EQ(source.LastDrawn()->frame, 9);
        // Pictures before it are shown as before where they are still held.
        for (int n : {8, 3}) {
            AviPaint(source, canvas, Rect{0, 0, 800, 600}, n);
            const DrawnFilmPicture* drawn = source.LastDrawn();
            if (drawn->frame == n) {
                EXPECT_TRUE(IsReferenceRows(drawn->bits, drawn->width, drawn->height, drawn->stride,
                                            ref, n));
            }
        }
        AviPaint(source, canvas, Rect{0, 0, 800, 600}, 10);
        EXPECT_FALSE(source.TakeStopMessage(message));  // told once
    }
    // The module's own accounting: the buffers stay those planned for 160 x
    // 120.
    FilmReader film;
    ASSERT_TRUE(film.Open(FilmPath("grown_mjpeg.avi")));
    ASSERT_TRUE(film.PrepareFirstStream());
    for (int n = 0; n < 10; ++n)
        ASSERT_NE(film.Frame(n), nullptr);
    EXPECT_EQ(film.Frame(10), nullptr);
    EXPECT_FALSE(film.StopMessage().empty());
    const FilmReader::MemoryUse use = film.Memory();
    EXPECT_LE(use.bufferBytes, film.Plan().buffers * film.Plan().pictureBytes);
    // The next film opens and steps as usual.
    FilmReader next;
    ASSERT_TRUE(next.Open(FilmPath("hostile_mjpeg.avi")));
    ASSERT_TRUE(next.PrepareFirstStream());
    ExpectEveryPicture(next, ref);
}

// MJPEG films whose picture 3 is put in place by a progressive JPEG of 2000
// scans (each a pass over the picture's luma): the scans are counted before
// the picture is decoded, which is not shown, with its message; the pictures
// around it are. The same picture with its ten scans is shown.
TEST(HostileFilmTest, MjpegPicturesAreBoundedByScansTimesPictureArea) {
    const Reference ref = LoadReference("scans_mjpeg", 1280, 720);
    const jpeg_bytes::Bytes grey = jpeg_bytes::MakeJpeg(1280, 720, true, false, true);
    struct Case {
        const char* film;
        FilmContainers containers;
        int scans;  // of picture 3
    };
    const Case cases[] = {
        {"scans_mjpeg.avi", FilmContainers::AviOnly, 2000},
        {"scans_mjpeg.avi", FilmContainers::Any, 2000},
        {"scans_mjpeg.mkv", FilmContainers::Any, 2000},
        {"scans_mjpeg.mkv", FilmContainers::Any, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.film) + " " + std::to_string(c.scans) + " scans");
        Bytes bytes = ReadBytes(FilmPath(c.film));
        // Picture 3 is the fourth JPEG of the file; its bytes are replaced in
        // place (the rest of its packet padded), so no table changes.
        std::size_t soi = 0;
        for (int n = 0; n < 4; ++n) {
            const Bytes start = {0xFF, 0xD8, 0xFF};
            soi = static_cast<std::size_t>(
                std::search(bytes.begin() + static_cast<long>(n == 0 ? 0 : soi + 3), bytes.end(),
                            start.begin(), start.end()) -
                bytes.begin());
            ASSERT_LT(soi, bytes.size());
        }
        const Bytes end = {0xFF, 0xD9};
        const std::size_t eoi =
            static_cast<std::size_t>(std::search(bytes.begin() + static_cast<long>(soi),
                                                 bytes.end(), end.begin(), end.end()) -
                                     bytes.begin());
        const jpeg_bytes::Bytes hostile =
            c.scans > 10 ? jpeg_bytes::WithRepeatedScan(grey, c.scans, 1) : grey;
        ASSERT_LE(hostile.size(), eoi + 2 - soi);
        std::fill(bytes.begin() + static_cast<long>(soi),
                  bytes.begin() + static_cast<long>(eoi + 2), 0);
        std::copy(hostile.begin(), hostile.end(), bytes.begin() + static_cast<long>(soi));
        const std::string path =
            TempFilm(std::string("scans_") + std::to_string(c.scans) + "_" + c.film);
        WriteBytes(path, bytes);
        {
            FilmReader film;
            ASSERT_TRUE(film.Open(path, c.containers));
            ASSERT_TRUE(film.PrepareFirstStream());
            for (int n = 0; n < 3; ++n) {
                const FilmPicture* p = film.Frame(n);
                ASSERT_NE(p, nullptr);
                EXPECT_TRUE(IsReferencePicture(*p, ref, n)) << "frame " << n;
            }
            EXPECT_TRUE(film.StopMessage().empty());
            const FilmPicture* third = film.Frame(3);
            if (c.scans > 10) {
                EXPECT_EQ(third, nullptr);
                EXPECT_EQ(film.StopMessage(),
                          "Una imagen JPEG de la pel\u00edcula tiene demasiados barridos para su "
                          "tama\u00f1o: no se muestra.");
            } else {
                ASSERT_NE(third, nullptr);
                EXPECT_EQ(third->width, 1280);
                EXPECT_TRUE(film.StopMessage().empty());
            }
            for (int n : {4, 5, 2, 0}) {
                const FilmPicture* p = film.Frame(n);
                ASSERT_NE(p, nullptr) << "frame " << n;
                EXPECT_TRUE(IsReferencePicture(*p, ref, n)) << "frame " << n;
            }
            EXPECT_EQ(film.Frame(3) == nullptr, c.scans > 10);
        }
        std::remove(path.c_str());
    }
}

}  // namespace
