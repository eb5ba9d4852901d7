// Numbering from the container's own index: the table an MP4 or MOV sample
// table gives (B-frames, open groups of pictures, edit lists, negative
// composition offsets) is the packets the demuxer gives, stamp for stamp;
// tables that cannot be trusted, and other containers, are scanned; and a
// film of tens of megabytes is frame-exact at its start, middle and end
// after jumps made right after opening, numbered either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "image/film_container_index.h"
#include "image/film_packet_scan.h"
#include "image/film_reader.h"
#include "image/film_reference.h"
#include "support/film_opening.h"

namespace {

bool SameStamps(const PacketStamp& a, const PacketStamp& b) {
    return a.pts == b.pts && a.dts == b.dts && a.hasPts == b.hasPts && a.hasDts == b.hasDts &&
           a.key == b.key && a.discard == b.discard;
}

// Each film both ways: the table its container's index gives, and how the
// reader numbers it on opening. MP4 and MOV films are numbered from their
// index, with B-frames, open groups of pictures and edit lists as without;
// fragments, tables that disagree with each other, stamps that cannot be
// trusted and other containers are scanned (the frame-exact test holds for
// both).
TEST(FilmContainerIndexTest, TheIndexTableIsTheDemuxersPacketsOrThereIsNone) {
    struct Case {
        const char* file;
        int stream;  // the video stream
        bool fromIndex;
        bool numberedFromIndex;  // by the reader
    };
    for (const Case& c : {
             Case{"phone_h264_bf.mp4", 1, true, true},  // B-frames, sound before
             Case{"phone_hevc.mov", 0, true, true},     // open groups of pictures
             Case{"phone_edit.mp4", 0, true, true},     // an edit list between keys
             Case{"phone_negcts.mp4", 0, true, true},   // negative offsets
             Case{"phone_vfr.mp4", 0, true, true},      // a variable rate
             Case{"phone_240.mp4", 0, true, true},
             Case{"phone_rot90.mp4", 0, true, true},
             Case{"phone_mjpeg.mov", 0, true, true},  // no offsets at all
             Case{"phone_mpeg4.m4v", 0, true, true},  // MPEG-4 with B-frames
             Case{"phone_h264_nobf.mp4", 0, true, true},
             Case{"phone_edit_nobf.mp4", 0, true, true},
             Case{"far_bf.mp4", 0, true, true},
             Case{"sound_tracks.mp4", 6, true, true},  // sound tables longer than the pictures'
             // Presentation stamps in decoding order: the table is the
             // demuxer's, but the pictures are numbered as decoded.
             Case{"phone_dts_mp4.mp4", 0, true, false},
             Case{"phone_frag.mp4", 0, false, false},       // fragments
             Case{"phone_ctts_long.mp4", 0, false, false},  // tables that disagree
             Case{"phone_vp9.mkv", 0, false, false},        // cues: key frames only
             Case{"far_bf.mkv", 0, false, false},
             Case{"mpeg4_bf.avi", 0, false, false},
         }) {
        SCOPED_TRACE(c.file);
        std::vector<PacketStamp> table;
        ASSERT_EQ(IndexPacketStamps(FilmPath(c.file), c.stream, kMaxFilmPackets, table),
                  c.fromIndex);
        if (!c.fromIndex) {
            EXPECT_TRUE(table.empty());
        } else {
            std::vector<PacketStamp> scanned;
            ASSERT_TRUE(ScanPacketStamps(FilmPath(c.file), c.stream, scanned));
            ASSERT_EQ(table.size(), scanned.size());
            for (std::size_t i = 0; i < table.size(); ++i)
                ASSERT_TRUE(SameStamps(table[i], scanned[i])) << "packet " << i;
            // The index is read within a budget of exactly its pictures,
            // whatever the other tracks' tables hold, or not at all.
            const std::size_t pictures = table.size();
            EXPECT_TRUE(IndexPacketStamps(FilmPath(c.file), c.stream, pictures, table));
            EXPECT_EQ(table.size(), pictures);
            EXPECT_FALSE(IndexPacketStamps(FilmPath(c.file), c.stream, pictures - 1, table));
        }
        FilmReader reader;
        ASSERT_TRUE(OpenFirstStreamNumbered(reader, FilmPath(c.file), c.numberedFromIndex));
        if (c.numberedFromIndex) {
            EXPECT_GT(reader.PictureCount(), 0);  // known at once
        }
        // The last frame numbered so far; a scan may not have numbered any
        // yet, and then the first frame waits for it.
        ASSERT_NE(reader.Frame(std::max(reader.KnownPictureCount(), 1) - 1), nullptr);
    }
}

// Over 40 MB of B-frames: the jumps right after opening cross more of the
// file than the demuxer may read past a packet, to the last picture first.
TEST(FilmContainerIndexTest, JumpsRightAfterOpeningAreFrameExactAtStartMiddleAndEnd) {
    const Reference ref = LoadReference("far_bf", 320, 240);
    const int pictures[] = {0, 1, 200, 398, 399};  // the reference's, in order
    ASSERT_EQ(ref.Frames(), 5);
    for (auto [file, fromIndex] : {std::pair{"far_bf.mp4", true}, {"far_bf.mkv", false}}) {
        SCOPED_TRACE(file);
        FilmReader reader;
        ASSERT_TRUE(OpenFirstStreamNumbered(reader, FilmPath(file), fromIndex));
        if (fromIndex) {
            EXPECT_EQ(reader.PictureCount(), 400);  // known at once
        }
        ASSERT_EQ(reader.WaitForPictureCount(), 400);
        for (int at : {4, 0, 2, 3, 1, 4, 2, 0}) {
            const FilmPicture* p = reader.Frame(pictures[at]);
            ASSERT_NE(p, nullptr) << pictures[at];
            EXPECT_TRUE(IsReferencePicture(*p, ref, at)) << "frame " << pictures[at];
        }
        EXPECT_EQ(reader.Frame(400), nullptr);
    }
}

}  // namespace
