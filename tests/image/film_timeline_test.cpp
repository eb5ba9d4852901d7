// The pure rules of films from phones: numbering by presentation timestamp
// on made-up packet tables, the frame rate from timestamps, and the turn of
// a display matrix with the turned pictures it gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/display.h>
}

#include "image/display_rotation.h"
#include "image/film_timeline.h"
#include "image/frame_rate.h"

namespace {

PacketStamp P(std::int64_t pts, bool key = false, bool discard = false) {
    PacketStamp p;
    p.pts = pts;
    p.dts = pts;
    p.hasPts = true;
    p.hasDts = true;
    p.key = key;
    p.discard = discard;
    return p;
}

TEST(PresentationIndex, BFramesAreNumberedInPresentationOrder) {
    // Decode order of I P B B with key frames every 6 pictures (timestamps in
    // 512ths, as MP4 gives them).
    std::vector<PacketStamp> packets = {P(0, true), P(1536),       P(512),  P(1024), P(2560),
                                        P(2048),    P(3072, true), P(4096), P(3584), P(4608)};
    PresentationIndex index;
    ASSERT_TRUE(index.Build(packets));
    ASSERT_EQ(index.Count(), 10);
    for (int n = 0; n < 10; ++n) {
        EXPECT_EQ(index.Timestamp(n), n * 512);
        EXPECT_EQ(index.NumberOf(n * 512), n);
    }
    EXPECT_EQ(index.NumberOf(100), -1);
    EXPECT_EQ(index.NumberOf(5120), -1);
    EXPECT_EQ(index.KeyCount(), 2);
    EXPECT_EQ(index.KeyAtOrBefore(5), 0);
    EXPECT_EQ(index.KeyAtOrBefore(6), 1);
    EXPECT_EQ(index.KeyAtOrBefore(9), 1);
    EXPECT_EQ(index.KeyAtOrBefore(10), -1);
}

TEST(PresentationIndex, EditListCutsArePicturesNoMoreButTheirKeyFrameIsWhereDecodingStarts) {
    // Cut between key frames: the first three packets are decoded only as
    // references (negative timestamps), the film starts at 0.
    std::vector<PacketStamp> packets = {
        P(-1536, true, true), P(-512, false, true), P(-1024, false, true), P(512), P(0),
        P(1024, true)};
    packets[0].dts = -2048;
    PresentationIndex index;
    ASSERT_TRUE(index.Build(packets));
    ASSERT_EQ(index.Count(), 3);
    EXPECT_EQ(index.Timestamp(0), 0);
    EXPECT_EQ(index.NumberOf(-512), -1);
    EXPECT_EQ(index.KeyAtOrBefore(0), 0);
    EXPECT_EQ(index.KeyPts(0), -1536);
    EXPECT_EQ(index.SeekTimestamp(0), -1536);
    EXPECT_EQ(index.StartSeekTimestamp(), -2048);  // the earliest timestamp of all
    EXPECT_EQ(index.KeyAtOrBefore(2), 1);
}

TEST(PresentationIndex, NumberingStartsAtTheFirstDecodablePicture) {
    // An open group of pictures at the start: the key frame at 3 comes
    // first, its leading pictures 1 and 2 cannot be decoded.
    std::vector<PacketStamp> packets = {P(3, true), P(1), P(2), P(6), P(4), P(5)};
    PresentationIndex index;
    ASSERT_TRUE(index.Build(packets));
    EXPECT_EQ(index.Count(), 6);
    index.StartAt(3);
    ASSERT_EQ(index.Count(), 4);
    EXPECT_EQ(index.Timestamp(0), 3);
    EXPECT_EQ(index.NumberOf(2), -1);
    EXPECT_EQ(index.NumberOf(6), 3);
    EXPECT_EQ(index.KeyAtOrBefore(0), 0);
}

TEST(PresentationIndex, TablesThatCannotBeNumbered) {
    PresentationIndex index;
    EXPECT_FALSE(index.Build({}));
    EXPECT_FALSE(index.Build({P(0, true, true), P(1, false, true)}));  // nothing shown
    std::vector<PacketStamp> noPts = {P(0, true), P(1)};
    noPts[1].hasPts = false;
    EXPECT_FALSE(index.Build(noPts));
    // One timestamp twice: one picture.
    ASSERT_TRUE(index.Build({P(0, true), P(1), P(1), P(2)}));
    EXPECT_EQ(index.Count(), 3);
}

// Grown packet by packet in decoding order (I P B B with real decoding
// timestamps), the table numbers a picture only once nothing still to come
// can be shown before it: every number given stays, and the whole table
// numbers as Build does.
TEST(PresentationIndex, GrowingTableNeverRenumbers) {
    std::vector<PacketStamp> packets;
    for (int g = 0; g < 20; ++g) {
        const std::int64_t base = g * 4;
        for (std::int64_t pts : {base, base + 3, base + 1, base + 2}) {
            PacketStamp p = P(pts, pts == base);
            p.dts = static_cast<std::int64_t>(packets.size()) - 1;
            packets.push_back(p);
        }
    }
    PresentationIndex whole;
    ASSERT_TRUE(whole.Build(packets));
    PresentationIndex growing;
    int counted = 0;
    for (const PacketStamp& p : packets) {
        ASSERT_TRUE(growing.Add(p));
        ASSERT_GE(growing.Count(), counted);
        counted = growing.Count();
        for (int n = 0; n < counted; ++n) {
            ASSERT_EQ(growing.Timestamp(n), whole.Timestamp(n));
            ASSERT_EQ(growing.KeyAtOrBefore(n), whole.KeyAtOrBefore(n));
        }
        EXPECT_EQ(growing.NumberOf(p.pts), PresentationIndex::kUnknown);  // the newest waits
    }
    EXPECT_GT(counted, 40);  // numbered while still growing
    growing.Finish();
    ASSERT_EQ(growing.Count(), whole.Count());
    EXPECT_EQ(growing.NumberOf(79), 79);
    EXPECT_EQ(growing.DecodeForward(70, 66, false), whole.DecodeForward(70, 66, false));
}

TEST(PresentationIndex, GrowingTableRefusesWhatWouldRenumber) {
    PresentationIndex index;
    for (int n = 0; n < 40; ++n)
        ASSERT_TRUE(index.Add(P(n, n % 10 == 0)));
    const int counted = index.Count();
    ASSERT_GT(counted, 5);
    // Shown before pictures already numbered, or without a timestamp.
    EXPECT_FALSE(index.Add(P(2)));
    PacketStamp noPts = P(41);
    noPts.hasPts = false;
    EXPECT_FALSE(index.Add(noPts));
    EXPECT_EQ(index.Count(), counted);
    // Without decoding timestamps only the last packets bound the table:
    // nothing is numbered before a few dozen are read.
    PresentationIndex noDts;
    for (int n = 0; n < 16; ++n) {
        PacketStamp p = P(n, n == 0);
        p.hasDts = false;
        ASSERT_TRUE(noDts.Add(p));
    }
    EXPECT_EQ(noDts.Count(), 0);
    noDts.Finish();
    EXPECT_EQ(noDts.Count(), 16);
}

TEST(PresentationIndex, DecodeOnOrSeek) {
    std::vector<PacketStamp> packets;
    for (int n = 0; n < 40; ++n)
        packets.push_back(P(n, n % 10 == 0));
    PresentationIndex index;
    ASSERT_TRUE(index.Build(packets));
    struct Case {
        int target, next;
        bool atEnd, forward;
    };
    for (const Case& c : {Case{5, 3, false, true},    // ahead, same group
                          Case{13, 3, false, true},   // within one group's length
                          Case{25, 3, false, false},  // a nearer key frame lies between
                          Case{29, 21, false, true},  // after the key frame at 20
                          Case{3, 5, false, false},   // behind
                          Case{5, -1, false, false},  // where the decoder stands is unknown
                          Case{5, 3, true, false},    // at the end
                          Case{45, 3, false, false}}) {
        EXPECT_EQ(index.DecodeForward(c.target, c.next, c.atEnd), c.forward)
            << c.target << " from " << c.next;
    }
}

std::vector<std::int64_t> Stamps(std::int64_t first, const std::vector<int>& intervals) {
    std::vector<std::int64_t> out = {first};
    for (int d : intervals)
        out.push_back(out.back() + d);
    return out;
}

TEST(StampsUntrusted, WhenStampsCannotNumberThePictures) {
    PacketStamp none = P(0);
    none.hasPts = false;
    const std::vector<PacketStamp> inOrder = {P(0, true), P(1), P(2), P(3), P(4)};
    struct Case {
        const char* what;
        std::vector<PacketStamp> first;
        bool reorders;
        bool untrusted;
    };
    const Case cases[] = {
        {"reordered stamps of B-frames", {P(0, true), P(3), P(1), P(2), P(6)}, true, false},
        {"in order without reordering", inOrder, false, false},
        {"in decoding order while the decoder reorders", inOrder, true, true},
        {"too few packets to tell", {P(0, true), P(1), P(2)}, true, false},
        {"a stamp repeated", {P(0, true), P(3), P(1), P(3), P(6)}, false, true},
        {"a stamp missing", {P(0, true), none, P(1)}, false, true},
        {"no packets", {}, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StampsUntrusted(c.first, c.reorders), c.untrusted) << c.what;
}

TEST(FrameRate, VariableOnlyWhenIntervalsDifferByMoreThanOnePercent) {
    struct Case {
        const char* what;
        std::vector<std::int64_t> stamps;
        int num, den;
        bool variable;
        double rate;
    };
    const std::vector<Case> cases = {
        {"29.97 in 1/90000", Stamps(0, std::vector<int>(30, 3003)), 1, 90000, false, 29.97},
        {"30 in milliseconds", Stamps(0, {33, 34, 33, 33, 34, 33, 33, 34, 33}), 1, 1000, false,
         30.0},
        {"240 in milliseconds", Stamps(7, {4, 4, 4, 5, 4, 4, 4, 4, 4, 5, 4, 4}), 1, 1000, false,
         240.0},
        {"within 1 %", Stamps(0, {3600, 3630, 3570, 3600}), 1, 90000, false, 25.0},
        {"uneven", Stamps(0, {3600, 3600, 4770, 3600, 3600, 4770}), 1, 90000, true,
         6.0 / (23940 / 90000.0)},
        {"one dropped picture", Stamps(0, {1, 1, 1, 2, 1, 1}), 1, 25, true, 6.0 / (7 / 25.0)},
        {"one dropped in milliseconds", Stamps(0, {33, 34, 33, 67, 33, 34, 33}), 1, 1000, true,
         7.0 / 0.267},
    };
    for (const Case& c : cases) {
        const FrameRateInfo info = AnalyseFrameRate(c.stamps, c.num, c.den);
        EXPECT_EQ(info.variable, c.variable) << c.what;
        EXPECT_NEAR(info.meanRate, c.rate, 0.01) << c.what;
    }
    EXPECT_EQ(AnalyseFrameRate({5}, 1, 25).meanRate, 0.0);
    EXPECT_FALSE(AnalyseFrameRate({}, 1, 25).variable);
    EXPECT_EQ(AnalyseFrameRate({5, 5}, 1, 25).meanRate, 0.0);
}

TEST(DisplayTurn, FromTheMatrixAsTheFfmpegToolTurns) {
    // av_display_rotation_set makes a matrix that turns the picture
    // clockwise by the angle; a film's matrix says how it is to be shown.
    struct Case {
        double clockwise;
        bool hflip, vflip;
        DisplayTurn turn;
    };
    for (const Case& c :
         {Case{0, false, false, DisplayTurn::None}, Case{90, false, false, DisplayTurn::Clockwise},
          Case{-90, false, false, DisplayTurn::CounterClockwise},
          Case{270, false, false, DisplayTurn::CounterClockwise},
          Case{180, false, false, DisplayTurn::HalfTurn},
          Case{-180, false, false, DisplayTurn::HalfTurn},
          Case{45, false, false, DisplayTurn::None},
          Case{0, true, false, DisplayTurn::FlipHorizontal},
          Case{0, false, true, DisplayTurn::FlipVertical},
          Case{90, true, false, DisplayTurn::Transpose},
          Case{-90, true, false, DisplayTurn::AntiTranspose}}) {
        std::int32_t matrix[9];
        av_display_rotation_set(matrix, c.clockwise);
        av_display_matrix_flip(matrix, c.hflip, c.vflip);
        EXPECT_EQ(TurnFromDisplayMatrix(matrix), c.turn)
            << c.clockwise << (c.hflip ? " hflip" : "") << (c.vflip ? " vflip" : "");
    }
    EXPECT_TRUE(TurnSwapsSides(DisplayTurn::Clockwise));
    EXPECT_FALSE(TurnSwapsSides(DisplayTurn::HalfTurn));
}

// A 3 x 2 picture, pixels a b c / d e f from the top; each pixel's three
// bytes are its letter.
TEST(DisplayTurn, TurnedPicturesTopDown) {
    const int w = 3, h = 2, stride = 12;  // padded rows
    std::vector<std::uint8_t> src(stride * h, 0);
    const char* top[2] = {"abc", "def"};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int k = 0; k < 3; ++k)
                src[(h - 1 - y) * stride + x * 3 + k] = static_cast<std::uint8_t>(top[y][x]);
        }
    }
    struct Case {
        DisplayTurn turn;
        const char* rows;  // the turned picture from the top, rows split by '/'
    };
    for (const Case& c :
         {Case{DisplayTurn::None, "abc/def"}, Case{DisplayTurn::Clockwise, "da/eb/fc"},
          Case{DisplayTurn::CounterClockwise, "cf/be/ad"}, Case{DisplayTurn::HalfTurn, "fed/cba"},
          Case{DisplayTurn::FlipHorizontal, "cba/fed"}, Case{DisplayTurn::FlipVertical, "def/abc"},
          Case{DisplayTurn::Transpose, "ad/be/cf"}, Case{DisplayTurn::AntiTranspose, "fc/eb/da"}}) {
        const bool swap = TurnSwapsSides(c.turn);
        const int ow = swap ? h : w, oh = swap ? w : h, ostride = ow * 3 + 1;
        std::vector<std::uint8_t> dst(ostride * oh, '.');
        TurnBgrPicture(src.data(), stride, w, h, c.turn, dst.data(), ostride);
        std::string got;
        for (int y = 0; y < oh; ++y) {
            if (y > 0)
                got += '/';
            for (int x = 0; x < ow; ++x) {
                const std::uint8_t* px = &dst[(oh - 1 - y) * ostride + x * 3];
                EXPECT_TRUE(px[0] == px[1] && px[1] == px[2]);
                got += static_cast<char>(px[0]);
            }
        }
        EXPECT_EQ(got, c.rows) << static_cast<int>(c.turn);
    }
}

}  // namespace
