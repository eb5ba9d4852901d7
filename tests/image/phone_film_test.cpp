// The reader on films as phones and cameras make them (MP4, MOV, MKV), opened
// as any container: numbering and turn by container, the mean rate of a
// variable one, paths that are not films in regular files, FFmpeg's
// messages. What holds for every kind of film is in film_kinds_test; every
// frame of every test film in film_frames_test; which films are numbered
// from their container's index in film_container_index_test.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "image/avi_source.h"
#include "image/film_decoder.h"
#include "image/film_kinds.h"
#include "image/film_log.h"
#include "image/film_packet_scan.h"
#include "image/film_reader.h"
#include "image/film_reference.h"
#include "support/message_recorder.h"
#include "support/temp_folder.h"

namespace {

// Numbered by timestamp, every container but AVI; an AVI opened this way
// keeps the AVI rules, and its sound stream does not keep it from being drawn.
TEST(PhoneFilmReaderTest, NumberingAndTurnByContainer) {
    struct Case {
        const char* file;
        bool byTimestamp;
        DisplayTurn turn;
        int width;
        int height;
    };
    for (const Case& c : {Case{"phone_h264_bf.mp4", true, DisplayTurn::None, 160, 120},
                          Case{"phone_vp9.mkv", true, DisplayTurn::None, 160, 120},
                          Case{"phone_rot90.mp4", true, DisplayTurn::CounterClockwise, 120, 160},
                          Case{"phone_rot180.mp4", true, DisplayTurn::HalfTurn, 160, 120},
                          Case{"phone_rot270.mp4", true, DisplayTurn::Clockwise, 120, 160},
                          Case{"mpeg4_bf.avi", false, DisplayTurn::None, 160, 120},
                          Case{"sound.avi", false, DisplayTurn::None, 160, 120}}) {
        SCOPED_TRACE(c.file);
        FilmReader reader;
        ASSERT_TRUE(reader.Open(FilmPath(c.file), FilmContainers::Any));
        EXPECT_EQ(reader.StreamCount(), 1);
        ASSERT_TRUE(reader.PrepareFirstStream());
        EXPECT_EQ(reader.NumbersByTimestamp(), c.byTimestamp);
        EXPECT_EQ(reader.Turn(), c.turn);
        EXPECT_EQ(reader.DeclaredWidth(), c.width);
        EXPECT_EQ(reader.DeclaredHeight(), c.height);
        EXPECT_NE(reader.Frame(3), nullptr);
    }
}

// Stamps in decoding order: jumps made before the film was stepped through,
// far ahead and back, land on the picture decoded at that place from the
// start, and each visit shows the same one.
TEST(PhoneFilmReaderTest, UntrustedStampsJumpedBeforeStepping) {
    for (auto [file, frames] : {std::pair{"phone_dts_mkv.mkv", 80}, {"phone_dts_mp4.mp4", 78}}) {
        SCOPED_TRACE(file);
        const Reference ref = LoadReference(file);
        ASSERT_EQ(ref.Frames(), frames);
        FilmReader reader;
        ASSERT_TRUE(reader.Open(FilmPath(file), FilmContainers::Any));
        ASSERT_TRUE(reader.PrepareFirstStream());
        EXPECT_TRUE(reader.NumbersByOutput());
        for (int n : {70, 20, frames - 1, 3, 45, 44, 46, 12, 13, 0, 70, 2, 5, 8, 37, 36, 35}) {
            const FilmPicture* picture = reader.Frame(n);
            ASSERT_NE(picture, nullptr) << n;
            EXPECT_TRUE(IsReferencePicture(*picture, ref, n)) << "frame " << n;
        }
        EXPECT_EQ(reader.Frame(frames), nullptr);
    }
}

TEST(PhoneFilmReaderTest, GraphicRulesStillOpenAviFilesOnly) {
    FilmReader reader;
    EXPECT_FALSE(reader.Open(FilmPath("phone_h264_bf.mp4")));
}

TEST(PhoneFilmReaderTest, VariableRateGivesTheMeanRate) {
    FilmSource film;
    RecordingSink sink;
    ASSERT_TRUE(AviOpenVideo(film, FilmPath("phone_vfr.mp4"), sink));
    // 79 intervals over 79 x 0.04 + 26 x 0.013 seconds.
    EXPECT_NEAR(film.FrameRate().meanRate, 79.0 / (79 * 0.04 + 26 * 0.013), 0.01);
    ASSERT_TRUE(AviOpenVideo(film, FilmPath("phone_240.mp4"), sink));
    EXPECT_NEAR(film.FrameRate().meanRate, 240.0, 0.01);
    EXPECT_FALSE(film.FrameRate().variable);
    AviClose(film);
    EXPECT_EQ(film.FrameRate().meanRate, 0.0);
}

// Only a film held in a regular file is read: never a pipe (which would keep
// the program waiting), a folder, a URL, or a list naming other files.
TEST(PhoneFilmReaderTest, OnlyFilmsInRegularFilesAreRead) {
    const std::string dir = ProcessTempPath("phone_paths");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/carpeta.mp4");
    const std::string fifo = dir + "/tubo.mp4";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string list = dir + "/lista.mp4";
    {
        std::ofstream out(list);
        out << "ffconcat version 1.0\nfile '" << FilmPath("phone_h264_bf.mp4") << "'\n";
    }
    const std::string playlist = dir + "/lista.m3u8";
    {
        std::ofstream out(playlist);
        out << "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:3.2,\n"
            << FilmPath("phone_h264_bf.mp4") << "\n#EXT-X-ENDLIST\n";
    }
    for (const std::string& path : {dir + "/carpeta.mp4", fifo, list, playlist,
                                    std::string("file:") + FilmPath("phone_h264_bf.mp4")})
        ExpectRefused(PhoneFilms(), path, "phone_h264_bf.mp4");
    // A name that looks like a URL is still a file name.
    const std::string colon = dir + "/salto:1.mp4";
    std::filesystem::copy_file(FilmPath("phone_h264_bf.mp4"), colon);
    FilmSource film;
    RecordingSink sink;
    EXPECT_TRUE(AviOpenVideo(film, colon, sink));
    EXPECT_TRUE(sink.shown.empty());
    AviClose(film);
    std::filesystem::remove_all(dir);
}

// A scan stopped under way (the film closed) ends at once and keeps only
// what it numbered; the numbers it gave are those of the whole table.
TEST(PhoneFilmReaderTest, StoppedScanKeepsWhatItNumbered) {
    std::vector<PacketStamp> packets;
    ASSERT_TRUE(ScanPacketStamps(FilmPath("phone_hevc.mov"), 0, packets));
    PresentationIndex whole;
    ASSERT_TRUE(whole.Build(packets));
    FilmScan scan;
    ASSERT_TRUE(scan.Start(FilmPath("phone_hevc.mov"), 0));
    ASSERT_TRUE(scan.WaitForPicture(3));
    scan.Stop();
    EXPECT_TRUE(scan.Complete());
    ASSERT_LE(scan.Count(), whole.Count());
    for (int n = 0; n < scan.Count(); ++n)
        EXPECT_EQ(scan.Timestamp(n), whole.Timestamp(n)) << n;
    EXPECT_FALSE(scan.WaitForPicture(scan.Count()));
}

// FFmpeg's complaints about a film are kept in the film log, where the window
// and tests read them; nothing silences FFmpeg for the whole process.
TEST(PhoneFilmReaderTest, FfmpegsMessagesGoToTheFilmLog) {
    // An MP4 with its type box and nothing else: no movie box to read.
    const TempFolder folder;
    const std::string path = folder / "sin_moov.mp4";
    WriteRawFile(path, std::string("\0\0\0\x14"
                                   "ftypisom\0\0\x02\0"
                                   "isommp41",
                                   20));
    TakeFilmLog();
    FilmSource film;
    RecordingSink sink;
    EXPECT_FALSE(AviOpenVideo(film, path, sink));
    const std::vector<std::string> lines = TakeFilmLog();
    EXPECT_TRUE(std::any_of(
        lines.begin(), lines.end(),
        [](const std::string& l) { return l.find("moov atom not found") != std::string::npos; }))
        << lines.size() << " lines";
    EXPECT_GE(av_log_get_level(), AV_LOG_WARNING);
}

// The decoder's one-thread-at-a-time rule holds in every build: a call from a
// thread that was not handed the decoder stops the program.
TEST(PhoneFilmReaderDeathTest, DecoderUsedOutOfTurnStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FilmDecoder decoder;
    ASSERT_TRUE(decoder.Open(FilmPath("phone_h264_bf.mp4"), FilmContainers::Any));
    ASSERT_TRUE(decoder.OpenFirstStream(1, 0, std::int64_t{64} << 20));
    std::thread other([] {});
    const std::thread::id otherId = other.get_id();
    other.join();
    decoder.HandTo(otherId);
    EXPECT_DEATH(decoder.SeekToKey(0), "turn");
    decoder.HandTo(std::this_thread::get_id());
    EXPECT_TRUE(decoder.SeekToKey(0));
}

}  // namespace
