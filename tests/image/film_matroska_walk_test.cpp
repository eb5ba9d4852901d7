// The walk of a Matroska film's block heads: it gives the demuxer's packets
// (time, key flag) without reading the pictures, and a scan takes its table
// whole; a film cut short or damaged is not walked, and the scan numbers it
// as it always did.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/film_matroska_walk.h"
#include "image/film_packet_scan.h"
#include "image/film_reference.h"

namespace {

using Bytes = std::vector<char>;

Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string WriteTemp(const std::string& name, const Bytes& bytes) {
    const std::string path =
        testing::TempDir() + "kvx_walk_" + std::to_string(getpid()) + "_" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// The scan's numbering of the film at `path` is the one the whole packet
// table gives, whether the walk's table was taken (the walk ends first: a
// long film) or not (the scan ends first: a short one, or the walk failed).
// `walkFails`: the walk's table cannot be taken.
void ExpectNumberingOfTheWholeTable(const std::string& path, bool walkFails) {
    std::vector<PacketStamp> packets;
    ASSERT_TRUE(ScanPacketStamps(path, 0, packets));
    PresentationIndex whole;
    ASSERT_TRUE(whole.Build(packets));
    FilmScan scan;
    ASSERT_TRUE(scan.Start(path, 0, kMaxFilmPackets, true));
    ASSERT_EQ(scan.WaitForFinalCount(), whole.Count());
    if (walkFails) {
        EXPECT_FALSE(scan.Walked());
    }
    EXPECT_FALSE(scan.Cut());
    for (int n = 0; n < whole.Count(); ++n)
        ASSERT_EQ(scan.Timestamp(n), whole.Timestamp(n)) << n;
    ASSERT_EQ(scan.KeyCount(), whole.KeyCount());
    for (int k = 0; k < whole.KeyCount(); ++k)
        EXPECT_EQ(scan.KeyPts(k), whole.KeyPts(k)) << k;
}

TEST(MatroskaWalkTest, TheWalkGivesTheDemuxersPacketsAndTheScanTakesIt) {
    for (const char* file :
         {"phone_vp9.mkv", "phone_av1.mkv", "phone_cut.mkv", "far_bf.mkv", "hostile_h264.mkv"}) {
        SCOPED_TRACE(file);
        std::vector<PacketStamp> walked;
        ASSERT_TRUE(WalkMatroskaBlocks(FilmPath(file), kMaxFilmPackets, nullptr, walked));
        std::vector<PacketStamp> scanned;
        ASSERT_TRUE(ScanPacketStamps(FilmPath(file), 0, scanned));
        ASSERT_EQ(walked.size(), scanned.size());
        for (std::size_t i = 0; i < walked.size(); ++i) {
            ASSERT_EQ(walked[i].pts, scanned[i].pts) << i;
            ASSERT_EQ(walked[i].key, scanned[i].key) << i;
            ASSERT_FALSE(scanned[i].discard) << i;
        }
        // Within its budget, or not at all.
        EXPECT_FALSE(WalkMatroskaBlocks(FilmPath(file), walked.size() - 1, nullptr, walked));
        ExpectNumberingOfTheWholeTable(FilmPath(file), false);
    }
}

// The walk goes in parts split where the cues name clusters; cues that name
// a place a byte off a cluster's start leave it to walk in one part.
TEST(MatroskaWalkTest, CuesOffTheClustersStillGiveTheDemuxersPackets) {
    Bytes film = ReadAll(FilmPath("far_bf.mkv"));
    std::size_t cues = 0;
    for (std::size_t i = film.size() - 4; i > 0 && cues == 0; --i) {
        if (film[i] == '\x1C' && film[i + 1] == '\x53' && film[i + 2] == '\xBB' &&
            film[i + 3] == '\x6B')
            cues = i;
    }
    ASSERT_NE(cues, 0u);
    // Every cue's cluster position one byte further.
    int moved = 0;
    for (std::size_t i = cues; i + 2 < film.size(); ++i) {
        if (film[i] == '\xF1' && (film[i + 1] & '\x80') != 0) {
            const std::size_t last = i + 1 + static_cast<std::size_t>(film[i + 1] & 0x7F);
            if (last < film.size()) {
                film[last] = static_cast<char>(film[last] + 1);
                ++moved;
            }
        }
    }
    ASSERT_GE(moved, 8);
    const std::string path = WriteTemp("cues_off.mkv", film);
    std::vector<PacketStamp> walked;
    ASSERT_TRUE(WalkMatroskaBlocks(path, kMaxFilmPackets, nullptr, walked));
    std::vector<PacketStamp> scanned;
    ASSERT_TRUE(ScanPacketStamps(path, 0, scanned));
    ASSERT_EQ(walked.size(), scanned.size());
    for (std::size_t i = 0; i < walked.size(); ++i) {
        ASSERT_EQ(walked[i].pts, scanned[i].pts) << i;
        ASSERT_EQ(walked[i].key, scanned[i].key) << i;
    }
    std::remove(path.c_str());
}

TEST(MatroskaWalkTest, AFilmCutShortOrDamagedIsScannedAsBefore) {
    const Bytes film = ReadAll(FilmPath("phone_vp9.mkv"));
    ASSERT_GT(film.size(), 4000u);
    // The last third gone: the segment says more than the file holds.
    const Bytes cut(film.begin(), film.begin() + static_cast<long>(film.size() * 2 / 3));
    // A cluster's identifier broken in the middle of the film: the demuxer
    // finds the next cluster again, the walk does not guess.
    Bytes damaged = film;
    std::size_t cluster = 0;
    for (std::size_t i = film.size() / 2; i + 4 < film.size() && cluster == 0; ++i) {
        if (film[i] == '\x1F' && film[i + 1] == '\x43' && film[i + 2] == '\xB6' &&
            film[i + 3] == '\x75')
            cluster = i;
    }
    ASSERT_NE(cluster, 0u);
    damaged[cluster] = '\x00';
    for (auto [name, bytes] : {std::pair{"cut.mkv", &cut}, {"damaged.mkv", &damaged}}) {
        SCOPED_TRACE(name);
        const std::string path = WriteTemp(name, *bytes);
        std::vector<PacketStamp> walked;
        EXPECT_FALSE(WalkMatroskaBlocks(path, kMaxFilmPackets, nullptr, walked));
        EXPECT_TRUE(walked.empty());
        ExpectNumberingOfTheWholeTable(path, true);
        std::remove(path.c_str());
    }
}

// Closing the film stops the walk and the scan at once, keeping only what
// was numbered.
TEST(MatroskaWalkTest, StopEndsTheWalkAndTheScan) {
    FilmScan scan;
    ASSERT_TRUE(scan.Start(FilmPath("far_bf.mkv"), 0, kMaxFilmPackets, true));
    scan.Stop();
    EXPECT_TRUE(scan.Complete());
    EXPECT_LE(scan.Count(), 400);
    EXPECT_FALSE(scan.WaitForPicture(scan.Count()));
}

}  // namespace
