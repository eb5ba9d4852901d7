// The index and numbering rules of the film module on synthetic tables of
// timestamps and key flags, without films: the picture shown at a position,
// the key frame at or before a picture, seek or decode on, and the numbers
// decoded pictures get (with the shifted and missing timestamps of AVI files
// with B-frames).
#include <gtest/gtest.h>

#include <vector>

#include "image/film_index.h"

namespace {

// Entries at timestamps first, first + 1, ... with a key every `gap`, leaving
// out the positions in `dropped` (empty chunks have no entry).
std::vector<FilmIndexEntry> Table(int count, int gap, std::int64_t first = 0,
                                  std::vector<int> dropped = {}) {
    std::vector<FilmIndexEntry> t;
    for (int i = 0; i < count; ++i) {
        bool skip = false;
        for (int d : dropped)
            skip = skip || d == i;
        if (!skip)
            t.push_back(FilmIndexEntry{first + i, i % gap == 0});
    }
    return t;
}

TEST(FilmIndexTest, FilmsInStreamOrderAreNumberedByPositionOthersByCounting) {
    FilmIndex index;
    index.Build(Table(80, 12), true, 80);
    EXPECT_TRUE(index.NumbersByPosition());
    EXPECT_EQ(index.PositionCount(), 80);
    // Reordering decoder: counted.
    index.Build(Table(80, 12), false, 80);
    EXPECT_FALSE(index.NumbersByPosition());
    EXPECT_EQ(index.PositionCount(), 80);
    // Timestamps that do not grow (B-frames stored out of order): counted.
    std::vector<FilmIndexEntry> t = Table(10, 5);
    std::swap(t[3].timestamp, t[4].timestamp);
    index.Build(t, true, 10);
    EXPECT_FALSE(index.NumbersByPosition());
    // No index at all.
    index.Build({}, true, 0);
    EXPECT_FALSE(index.NumbersByPosition());
    EXPECT_EQ(index.PositionCount(), -1);
    EXPECT_EQ(index.KeyAtOrBefore(10), -1);
}

TEST(FilmIndexTest, ADroppedFrameShowsThePictureBeforeIt) {
    FilmIndex index;
    index.Build(Table(50, 1, 0, {10, 11, 12, 13, 14}), true, 50);
    ASSERT_TRUE(index.NumbersByPosition());
    EXPECT_EQ(index.PositionCount(), 50);
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(index.PictureShownAt(n), n);
    for (int n = 10; n <= 14; ++n)
        EXPECT_EQ(index.PictureShownAt(n), 9) << n;
    EXPECT_EQ(index.PictureShownAt(15), 15);
    EXPECT_EQ(index.PictureShownAt(49), 49);
    EXPECT_EQ(index.PictureShownAt(50), -1);
    EXPECT_EQ(index.PictureShownAt(-1), -1);
}

TEST(FilmIndexTest, DroppedFramesAtTheEndAreCountedByTheHeader) {
    FilmIndex index;
    index.Build(Table(40, 1), true, 45);
    EXPECT_EQ(index.PositionCount(), 45);
    EXPECT_EQ(index.PictureShownAt(44), 39);
    EXPECT_EQ(index.PictureShownAt(45), -1);
}

TEST(FilmIndexTest, TimestampsNeedNotStartAtZero) {
    FilmIndex index;
    index.Build(Table(30, 10, 1000), true, 30);
    EXPECT_EQ(index.FirstTimestamp(), 1000);
    EXPECT_EQ(index.PictureShownAt(0), 0);
    EXPECT_EQ(index.PictureShownAt(29), 29);
    EXPECT_EQ(index.KeyAtOrBefore(25), 2);
    EXPECT_EQ(index.SeekTimestamp(2), 1020);
    EXPECT_EQ(index.SeekTimestamp(-1), 1000);
}

TEST(FilmIndexTest, KeyFrameAtOrBefore) {
    FilmIndex index;
    index.Build(Table(80, 12), true, 80);
    EXPECT_EQ(index.KeyCount(), 7);  // 0, 12, ..., 72
    EXPECT_EQ(index.MaxKeyGap(), 12);
    struct Case {
        int picture;
        int key;
    };
    for (Case c : {Case{0, 0}, Case{11, 0}, Case{12, 1}, Case{13, 1}, Case{70, 5}, Case{72, 6},
                   Case{79, 6}}) {
        EXPECT_EQ(index.KeyAtOrBefore(c.picture), c.key) << c.picture;
        EXPECT_EQ(index.KeyTimestamp(c.key), c.key * 12);
    }
    // A film whose first chunk is no key frame has none before it.
    std::vector<FilmIndexEntry> t = Table(20, 10);
    t[0].key = false;
    index.Build(t, true, 20);
    EXPECT_EQ(index.KeyAtOrBefore(5), -1);
    EXPECT_EQ(index.KeyAtOrBefore(15), 0);
}

TEST(FilmIndexTest, DecodeOnOnlyWhenNoNearerKeyFrameLiesBetween) {
    FilmIndex index;
    index.Build(Table(300, 12), true, 300);
    struct Case {
        int target;
        int next;
        bool atEnd;
        bool forward;
    };
    for (Case c : {Case{11, 11, false, true},     // the very next picture
                   Case{20, 11, false, true},     // within a key-frame gap
                   Case{23, 11, false, true},     // the gap: still on
                   Case{30, 13, false, false},    // key 24 lies between: seek
                   Case{30, 24, false, true},     // decoder already past key 24
                   Case{10, 11, false, false},    // behind the decoder: seek
                   Case{20, -1, false, false},    // decoder position unknown
                   Case{20, 11, true, false}}) {  // decoder at the end
        EXPECT_EQ(index.DecodeForward(c.target, c.next, c.atEnd), c.forward)
            << c.target << " from " << c.next;
    }
    // Without key frames in the index, on from wherever the decoder is.
    std::vector<FilmIndexEntry> t = Table(300, 12);
    for (FilmIndexEntry& e : t)
        e.key = false;
    index.Build(t, true, 300);
    EXPECT_TRUE(index.DecodeForward(250, 3, false));
}

TEST(PictureClockTest, ByPositionPicturesTakeThePlaceOfTheirPacket) {
    FilmIndex index;
    index.Build(Table(50, 1, 0, {10, 11, 12, 13, 14}), true, 50);
    PictureClock clock;
    clock.AfterSeek(true);
    int n = -1;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(clock.Place(index, i, i, 100, n));
        EXPECT_EQ(n, i);
    }
    // After the dropped chunks the next picture is at position 15.
    ASSERT_TRUE(clock.Place(index, 15, 15, 100, n));
    EXPECT_EQ(n, 15);
    EXPECT_EQ(clock.Next(), 16);
    // No dts: the best-effort timestamp; neither: the count goes on.
    ASSERT_TRUE(clock.Place(index, kNoTimestamp, 16, 100, n));
    EXPECT_EQ(n, 16);
    ASSERT_TRUE(clock.Place(index, kNoTimestamp, kNoTimestamp, 100, n));
    EXPECT_EQ(n, 17);
    // After a seek, a picture past the target is refused (seek further back).
    clock.AfterSeek(false);
    EXPECT_FALSE(clock.Place(index, 30, 30, 25, n));
    ASSERT_TRUE(clock.Place(index, 24, 24, 25, n));
    EXPECT_EQ(n, 24);
}

TEST(PictureClockTest, CountedPicturesArePlacedAgainstTheFirstAfterASeek) {
    // B-frames: best-effort timestamps one ahead of the display position.
    FilmIndex index;
    std::vector<FilmIndexEntry> t = Table(80, 12);
    std::swap(t[1].timestamp, t[2].timestamp);
    index.Build(t, false, 80);
    ASSERT_FALSE(index.NumbersByPosition());
    PictureClock clock;
    clock.AfterSeek(true);
    int n = -1;
    // From the start: counted from 0; the first picture's timestamp (1, one
    // ahead) becomes the base.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(clock.Place(index, kNoTimestamp, i + 1, 100, n));
        EXPECT_EQ(n, i);
    }
    // After a seek: the first picture is placed by its timestamp against the
    // base, later ones are counted whatever their timestamps say.
    clock.AfterSeek(false);
    EXPECT_EQ(clock.Next(), -1);
    ASSERT_TRUE(clock.Place(index, kNoTimestamp, 61, 70, n));
    EXPECT_EQ(n, 60);
    ASSERT_TRUE(clock.Place(index, kNoTimestamp, kNoTimestamp, 70, n));
    EXPECT_EQ(n, 61);
    ASSERT_TRUE(clock.Place(index, kNoTimestamp, 99, 70, n));
    EXPECT_EQ(n, 62);
    // Past the target, or without a timestamp: refused.
    clock.AfterSeek(false);
    EXPECT_FALSE(clock.Place(index, kNoTimestamp, 80, 70, n));
    EXPECT_FALSE(clock.Place(index, kNoTimestamp, kNoTimestamp, 70, n));
}

TEST(PictureClockTest, WithoutABaseTheFirstPictureAfterASeekCannotBePlaced) {
    FilmIndex index;
    index.Build(Table(80, 12), false, 80);
    PictureClock clock;
    clock.AfterSeek(false);  // never decoded from the start
    int n = -1;
    EXPECT_FALSE(clock.Place(index, kNoTimestamp, 30, 40, n));
}

}  // namespace
