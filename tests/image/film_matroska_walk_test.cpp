// The walk of a Matroska film's block heads: it gives the demuxer's packets
// (time, key flag) without reading the pictures, and a scan takes its table
// whole; a film cut short or damaged is not walked, and the scan numbers it
// as it always did.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/film_matroska_walk.h"
#include "image/film_packet_scan.h"
#include "image/film_reference.h"
#include "support/temp_folder.h"

namespace {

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
    std::string film = ReadFile(FilmPath("far_bf.mkv"));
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
    const TempFolder folder;
    const std::string path = folder / "cues_off.mkv";
    WriteRawFile(path, film);
    std::vector<PacketStamp> walked;
    ASSERT_TRUE(WalkMatroskaBlocks(path, kMaxFilmPackets, nullptr, walked));
    std::vector<PacketStamp> scanned;
    ASSERT_TRUE(ScanPacketStamps(path, 0, scanned));
    ASSERT_EQ(walked.size(), scanned.size());
    for (std::size_t i = 0; i < walked.size(); ++i) {
        ASSERT_EQ(walked[i].pts, scanned[i].pts) << i;
        ASSERT_EQ(walked[i].key, scanned[i].key) << i;
    }
}

// The film with a cluster's identifier broken from `from` (a share of the
// file) on: the demuxer finds the next cluster again, the walk does not
// guess.
std::string WithBrokenCluster(const std::string& film, double from) {
    std::size_t cluster = 0;
    for (auto i = static_cast<std::size_t>(film.size() * from); i + 4 < film.size() && cluster == 0;
         ++i) {
        if (film[i] == '\x1F' && film[i + 1] == '\x43' && film[i + 2] == '\xB6' &&
            film[i + 3] == '\x75')
            cluster = i;
    }
    EXPECT_NE(cluster, 0u);
    std::string damaged = film;
    damaged[cluster] = '\x00';
    return damaged;
}

// Walked in one part (a short film) or in parts split at its cues (a long
// one, damaged in a part after the first), neither is walked.
TEST(MatroskaWalkTest, AFilmCutShortOrDamagedIsScannedAsBefore) {
    const std::string film = ReadFile(FilmPath("phone_vp9.mkv"));
    ASSERT_GT(film.size(), 4000u);
    const std::string far = ReadFile(FilmPath("far_bf.mkv"));
    ASSERT_GT(far.size(), 4000u);
    const std::pair<const char*, std::string> cases[] = {
        // The last third gone: the segment says more than the file holds.
        {"cut.mkv", film.substr(0, film.size() * 2 / 3)},
        {"damaged.mkv", WithBrokenCluster(film, 0.5)},
        {"far_damaged.mkv", WithBrokenCluster(far, 0.75)},
    };
    const TempFolder folder;
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const std::string path = folder / name;
        WriteRawFile(path, bytes);
        std::vector<PacketStamp> walked;
        EXPECT_FALSE(WalkMatroskaBlocks(path, kMaxFilmPackets, nullptr, walked));
        EXPECT_TRUE(walked.empty());
        ExpectNumberingOfTheWholeTable(path, true);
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
