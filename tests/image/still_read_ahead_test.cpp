#include "image/still_read_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "image/bmp_reader.h"
#include "image/jpeg_reader.h"
#include "support/bmp_writer.h"
#include "support/jpeg_writer.h"
#include "support/message_recorder.h"
#include "support/noise.h"
#include "support/temp_folder.h"

namespace {

constexpr int kW = 96;
constexpr int kH = 64;

std::vector<std::uint8_t> Samples(std::uint32_t seed, int w = kW, int h = kH) {
    std::vector<std::uint8_t> s(static_cast<std::size_t>(w) * h * 3);
    Noise noise(seed);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::uint8_t>((i / 5 % 200) ^ (noise.Next() >> 3));
    return s;
}

bool Write(StillKind kind, const std::string& path, std::uint32_t seed, int w = kW, int h = kH) {
    return kind == StillKind::Jpeg ? WriteJpeg(path, w, h, Samples(seed, w, h))
                                   : WriteBmp(path, w, h, Samples(seed, w, h));
}

// The picture as the caller's own read gives it.
PixelBlock Direct(StillKind kind, const std::string& path, int& w, int& h) {
    RecordingSink sink;
    if (kind == StillKind::Jpeg)
        return ReadJpegAsDib(path, w, h, sink);
    BmpReader reader;
    return reader.ReadBmpAsDib(path, w, h, sink);
}

void ExpectSame(const StillPicture& p, StillKind kind, const std::string& path) {
    int w = 0, h = 0;
    const PixelBlock want = Direct(kind, path, w, h);
    ASSERT_TRUE(want);
    ASSERT_EQ(p.width, w);
    ASSERT_EQ(p.height, h);
    EXPECT_EQ(std::memcmp(p.pixels.get(), want.get(), static_cast<std::size_t>(w) * h * 3), 0)
        << path;
}

const char* Ext(StillKind kind) {
    return kind == StillKind::Jpeg ? "jpg" : "bmp";
}

class StillReadAheadTest : public ::testing::TestWithParam<StillKind> {
protected:
    std::string Member(int n) const {
        char name[32];
        std::snprintf(name, sizeof name, "paso%03d.%s", n, Ext(GetParam()));
        return folder / name;
    }
    std::vector<StillReadAhead::Member> Members(std::initializer_list<int> numbers) const {
        std::vector<StillReadAhead::Member> m;
        for (int n : numbers)
            m.push_back(StillReadAhead::Member{Member(n), GetParam()});
        return m;
    }
    TempFolder folder;
};

TEST_P(StillReadAheadTest, AMemberReadAheadIsTheFileAsReadAndScaledAsWanted) {
    const StillKind kind = GetParam();
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE(Write(kind, Member(n), static_cast<std::uint32_t>(n)));
    const PicturePlacement at{0.5, 3.0, 2.0, Rect{0, 0, 60, 40}};
    StillReadAhead ahead;
    ASSERT_TRUE(ahead.Want(Members({1, 2, 3}), at));
    ahead.WaitUntilIdle();
    for (int n : {2, 1, 3}) {
        StillPicture p;
        ASSERT_TRUE(ahead.Take(Member(n), kind, p)) << n;
        ExpectSame(p, kind, Member(n));
        ScaledPart want;
        PictureScaler scaler;
        scaler.Scale(PictureRows{p.pixels.get(), p.width, p.height, p.width * 3, 0}, at, want);
        EXPECT_EQ(p.scaledAt, at);
        EXPECT_EQ(p.scaled.at, want.at);
        EXPECT_EQ(p.scaled.rows, want.rows) << n;
        // Taken once: a second take finds nothing.
        StillPicture again;
        EXPECT_FALSE(ahead.Take(Member(n), kind, again));
    }
    EXPECT_EQ(ahead.Taken(), 3);
    // A member never wanted, or wanted as the other kind, is not there.
    StillPicture p;
    EXPECT_FALSE(ahead.Take(Member(4), kind, p));
}

// A file that changes after it was read ahead is not handed out, however it
// changed: the caller then reads what the file now holds.
TEST_P(StillReadAheadTest, AMemberWhoseFileChangedAfterItWasReadIsNotHandedOut) {
    const StillKind kind = GetParam();
    namespace fs = std::filesystem;
    struct Change {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const Change changes[] = {
        {"rewritten in place, same size, its time put back",
         [&](const std::string& path) {
             const auto when = fs::last_write_time(path);
             const std::string before = ReadFile(path);
             std::string other = before;
             // Same length, other pixels: the last bytes of the file.
             for (std::size_t i = other.size() - 8; i < other.size() - 2; ++i)
                 other[i] = static_cast<char>(other[i] ^ 0x55);
             std::FILE* f = std::fopen(path.c_str(), "r+b");
             ASSERT_NE(f, nullptr);
             std::fwrite(other.data(), 1, other.size(), f);
             std::fclose(f);
             fs::last_write_time(path, when);
             ASSERT_EQ(fs::file_size(path), before.size());
         }},
        {"replaced by another file",
         [&](const std::string& path) {
             const std::string side = path + ".new";
             ASSERT_TRUE(Write(kind, side, 77));
             fs::rename(side, path);
         }},
        {"removed", [&](const std::string& path) { fs::remove(path); }},
        {"cut short", [&](const std::string& path) { fs::resize_file(path, 100); }},
    };
    for (const Change& c : changes) {
        ASSERT_TRUE(Write(kind, Member(1), 1));
        StillReadAhead ahead;
        ASSERT_TRUE(ahead.Want(Members({1}), PicturePlacement{0.0, 0.0, 0.0, Rect{}}));
        ahead.WaitUntilIdle();
        c.make(Member(1));
        StillPicture p;
        EXPECT_FALSE(ahead.Take(Member(1), kind, p)) << c.name;
        EXPECT_EQ(ahead.Taken(), 0) << c.name;
    }
}

// A read the reader had something to say about is left to the caller, who
// then says it: a missing member, one that is no picture, a truncated one.
TEST_P(StillReadAheadTest, AReadWithSomethingToSayIsLeftToTheCaller) {
    const StillKind kind = GetParam();
    ASSERT_TRUE(Write(kind, Member(2), 2));
    std::string cut = ReadFile(Member(2));
    cut.resize(cut.size() * 2 / 3);
    WriteRawFile(Member(2), cut);
    WriteRawFile(Member(3), "no picture at all, only some words of text in a file");
    ASSERT_TRUE(Write(kind, Member(4), 4));
    StillReadAhead ahead;
    ASSERT_TRUE(ahead.Want(Members({1, 2, 3, 4}), PicturePlacement{0.0, 0.0, 0.0, Rect{}}));
    ahead.WaitUntilIdle();
    for (int n : {1, 2, 3}) {
        StillPicture p;
        EXPECT_FALSE(ahead.Take(Member(n), kind, p)) << n;
    }
    StillPicture p;
    ASSERT_TRUE(ahead.Take(Member(4), kind, p));
    ExpectSame(p, kind, Member(4));
}

TEST_P(StillReadAheadTest, WhatIsHeldStaysWithinTheBudget) {
    const StillKind kind = GetParam();
    for (int n = 1; n <= 6; ++n)
        ASSERT_TRUE(Write(kind, Member(n), static_cast<std::uint32_t>(n)));
    const std::int64_t picture = std::int64_t{kW} * kH * 3;
    // Room for two pictures and a half.
    StillReadAhead ahead(picture * 5 / 2);
    ASSERT_TRUE(ahead.Want(Members({1, 2, 3, 4, 5, 6}), PicturePlacement{0.0, 0.0, 0.0, Rect{}}));
    ahead.WaitUntilIdle();
    EXPECT_LE(ahead.HeldBytes(), picture * 5 / 2);
    int taken = 0;
    for (int n = 1; n <= 6; ++n) {
        StillPicture p;
        if (ahead.Take(Member(n), kind, p)) {
            ++taken;
            ExpectSame(p, kind, Member(n));
        }
    }
    EXPECT_EQ(taken, 2);
    EXPECT_EQ(ahead.HeldBytes(), 0);
}

TEST_P(StillReadAheadTest, AMemberNoLongerWantedIsDroppedAndStopDropsAll) {
    const StillKind kind = GetParam();
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE(Write(kind, Member(n), static_cast<std::uint32_t>(n)));
    StillReadAhead ahead;
    const PicturePlacement none{0.0, 0.0, 0.0, Rect{}};
    ASSERT_TRUE(ahead.Want(Members({1, 2}), none));
    ahead.WaitUntilIdle();
    ASSERT_TRUE(ahead.Want(Members({2, 3}), none));
    ahead.WaitUntilIdle();
    StillPicture p;
    EXPECT_FALSE(ahead.Take(Member(1), kind, p));
    ahead.Stop();
    EXPECT_FALSE(ahead.Take(Member(2), kind, p));
    EXPECT_FALSE(ahead.Take(Member(3), kind, p));
    // A picture the caller took is held again as kept, while its file stays.
    ASSERT_TRUE(ahead.Want(Members({3}), none));
    ahead.WaitUntilIdle();
    ASSERT_TRUE(ahead.Take(Member(3), kind, p));
    const FileStamp stamp = ahead.TakenStamp();
    ahead.Keep(Member(3), kind, stamp, std::move(p));
    StillPicture back;
    ASSERT_TRUE(ahead.Take(Member(3), kind, back));
    ExpectSame(back, kind, Member(3));
    ahead.Keep(Member(3), kind, stamp, std::move(back));
    ASSERT_TRUE(Write(kind, Member(3), 33, kW, kH + 8));
    EXPECT_FALSE(ahead.Take(Member(3), kind, back));
}

// Holds the helper that reads `path` until released, and records what is
// held each time a helper starts a read.
class HeldRead {
public:
    explicit HeldRead(std::string path) : m_path(std::move(path)) {}
    void Before(StillReadAhead& ahead, const std::string& path) {
        const std::int64_t held = ahead.HeldBytes();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_read.push_back(path);
        m_leastHeld = std::min(m_leastHeld, held);
        if (path != m_path)
            return;
        m_held = true;
        m_cond.notify_all();
        m_cond.wait(lock, [this] { return m_released; });
    }
    void WaitUntilHeld() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cond.wait(lock, [this] { return m_held; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_cond.notify_all();
    }
    std::vector<std::string> Read() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_read;
    }
    std::int64_t LeastHeld() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_leastHeld;
    }

private:
    std::string m_path;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<std::string> m_read;
    std::int64_t m_leastHeld = 0;
    bool m_held = false;
    bool m_released = false;
};

// A block given back for reading into counts once: the read that reuses it
// fits a budget with room for one picture.
TEST_P(StillReadAheadTest, ABlockGivenBackIsCountedOnceWhenReadInto) {
    const StillKind kind = GetParam();
    for (int n = 1; n <= 2; ++n)
        ASSERT_TRUE(Write(kind, Member(n), static_cast<std::uint32_t>(n)));
    const std::int64_t picture = std::int64_t{kW} * kH * 3;
    const PicturePlacement none{0.0, 0.0, 0.0, Rect{}};
    StillReadAhead ahead(picture * 3 / 2);
    ASSERT_TRUE(ahead.Want(Members({1}), none));
    ahead.WaitUntilIdle();
    StillPicture p;
    ASSERT_TRUE(ahead.Take(Member(1), kind, p));
    ahead.Recycle(std::move(p.pixels), static_cast<std::size_t>(picture));
    ASSERT_EQ(ahead.HeldBytes(), picture);
    ASSERT_TRUE(ahead.Want(Members({2}), none));
    ahead.WaitUntilIdle();
    StillPicture next;
    ASSERT_TRUE(ahead.Take(Member(2), kind, next));
    ExpectSame(next, kind, Member(2));
}

// A member refused for want of room is read once room is made and it is
// wanted again, not left to the step that reaches it.
TEST_P(StillReadAheadTest, AMemberRefusedForRoomIsReadWhenWantedAgain) {
    const StillKind kind = GetParam();
    for (int n = 1; n <= 2; ++n)
        ASSERT_TRUE(Write(kind, Member(n), static_cast<std::uint32_t>(n)));
    const std::int64_t picture = std::int64_t{kW} * kH * 3;
    const PicturePlacement none{0.0, 0.0, 0.0, Rect{}};
    StillReadAhead ahead(picture * 3 / 2);
    ASSERT_TRUE(ahead.Want(Members({1}), none));
    ahead.WaitUntilIdle();
    // No room for member 2 while member 1 is held.
    ASSERT_TRUE(ahead.Want(Members({1, 2}), none));
    ahead.WaitUntilIdle();
    ASSERT_EQ(ahead.HeldBytes(), picture);
    StillPicture p;
    ASSERT_TRUE(ahead.Take(Member(1), kind, p));
    ASSERT_TRUE(ahead.Want(Members({2}), none));
    ahead.WaitUntilIdle();
    StillPicture next;
    ASSERT_TRUE(ahead.Take(Member(2), kind, next));
    ExpectSame(next, kind, Member(2));
}

// A read under way counts against the budget until it ends, even once its
// member is no longer wanted.
TEST_P(StillReadAheadTest, AReadUnderWayCountsUntilItEndsOnceDropped) {
    const StillKind kind = GetParam();
    ASSERT_TRUE(Write(kind, Member(1), 1));
    const std::int64_t picture = std::int64_t{kW} * kH * 3;
    const PicturePlacement none{0.0, 0.0, 0.0, Rect{}};
    const std::function<void(StillReadAhead&)> drops[] = {
        [&](StillReadAhead& ahead) { ASSERT_TRUE(ahead.Want({}, none)); },
        [](StillReadAhead& ahead) { ahead.Stop(); },
    };
    for (const auto& drop : drops) {
        HeldRead held(Member(1));
        StillReadAhead ahead(picture * 3 / 2);
        ahead.SetBeforeRead([&](const std::string& path) { held.Before(ahead, path); });
        ASSERT_TRUE(ahead.Want(Members({1}), none));
        held.WaitUntilHeld();
        drop(ahead);
        EXPECT_GE(ahead.HeldBytes(), picture);
        held.Release();
        ahead.WaitUntilIdle();
        EXPECT_LE(ahead.HeldBytes(), picture * 3 / 2);
        StillPicture p;
        EXPECT_FALSE(ahead.Take(Member(1), kind, p));
    }
}

// A small file whose header names a picture far beyond the picture budget (a
// BMP of sides 2^31, a JPEG of 65000 x 65000) is refused at its header:
// nothing is read ahead for it, nothing counted, and the members after it are
// read; the caller's own read says why it is refused.
namespace {

std::string HugeHeader(StillKind kind, const std::string& path) {
    if (kind == StillKind::Bmp) {
        std::string header(54, '\0');
        const auto put32 = [&](int at, std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                header[static_cast<std::size_t>(at + i)] = static_cast<char>(v >> (8 * i) & 0xff);
        };
        header[0] = 'B';
        header[1] = 'M';
        put32(2, 54);
        put32(10, 54);
        put32(14, 40);
        put32(18, 0x80000000u);  // -2^31
        put32(22, 0x80000000u);
        header[26] = 1;
        header[28] = 24;
        WriteRawFile(path, header);
        return path;
    }
    // A real JPEG whose frame header (SOF0) is made to name 65000 x 65000.
    if (!Write(kind, path, 3))
        return {};
    std::vector<std::uint8_t> bytes = ReadBytes(path);
    for (std::size_t i = 0; i + 9 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            for (std::size_t at : {i + 5, i + 7}) {
                bytes[at] = 65000 >> 8;
                bytes[at + 1] = 65000 & 0xFF;
            }
            WriteBytes(path, bytes);
            return path;
        }
    }
    return {};
}

}  // namespace

TEST_P(StillReadAheadTest, AHeaderBeyondThePictureBudgetIsNotReadAhead) {
    const StillKind kind = GetParam();
    const std::string huge = HugeHeader(kind, Member(1));
    ASSERT_FALSE(huge.empty());
    const std::string next = Member(2);
    ASSERT_TRUE(Write(kind, next, 2));
    HeldRead held("");
    StillReadAhead ahead;
    ahead.SetBeforeRead([&](const std::string& path) { held.Before(ahead, path); });
    ASSERT_TRUE(ahead.Want({{huge, kind}, {next, kind}}, PicturePlacement{0.0, 0.0, 0.0, Rect{}}));
    ahead.WaitUntilIdle();
    EXPECT_EQ(held.Read(), std::vector<std::string>{next});
    EXPECT_GE(held.LeastHeld(), 0);
    StillPicture p;
    EXPECT_FALSE(ahead.Take(huge, kind, p));
    ASSERT_TRUE(ahead.Take(next, kind, p));
    ExpectSame(p, kind, next);
    RecordingSink sink;
    int w = 0, h = 0;
    if (kind == StillKind::Bmp) {
        BmpReader reader;
        EXPECT_FALSE(reader.ReadBmpAsDib(huge, w, h, sink));
    } else {
        EXPECT_FALSE(ReadJpegAsDib(huge, w, h, sink));
    }
    EXPECT_FALSE(sink.shown.empty());
}

// A BMP whose info header gives the old 12-byte size is read by the reader
// with 32-bit sizes all the same: its 16-bit width and height (4 x 1) are
// read as a width of 65540. The read-ahead counts the size the reader makes
// (here too large for its budget), never the smaller one.
TEST(StillReadAheadBmp, AnOldHeaderSizeIsCountedAsTheReaderReadsIt) {
    TempFolder folder;
    const std::string path = folder / "antiguo.bmp";
    std::string file(54, '\0');
    const auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[static_cast<std::size_t>(at + i)] = static_cast<char>(v >> (8 * i) & 0xff);
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(10, 54);
    put32(14, 12);
    put32(18, 0x00010004u);  // 16-bit width 4, height 1
    put32(22, 1);
    file[26] = 1;
    file[28] = 24;
    file.append(65540 * 3 / 2, '\x40');  // half its only row
    WriteRawFile(path, file);
    int w = 0, h = 0;
    ASSERT_TRUE(Direct(StillKind::Bmp, path, w, h));
    ASSERT_EQ(w, 65540);
    ASSERT_EQ(h, 1);

    constexpr std::int64_t kBudget = std::int64_t{64} << 10;
    StillReadAhead ahead(kBudget);
    ASSERT_TRUE(ahead.Want({{path, StillKind::Bmp}}, PicturePlacement{0.0, 0.0, 0.0, Rect{}}));
    ahead.WaitUntilIdle();
    EXPECT_LE(ahead.HeldBytes(), kBudget);
    StillPicture p;
    EXPECT_FALSE(ahead.Take(path, StillKind::Bmp, p));
}

INSTANTIATE_TEST_SUITE_P(Kinds, StillReadAheadTest,
                         ::testing::Values(StillKind::Jpeg, StillKind::Bmp), [](const auto& info) {
                             return std::string(info.param == StillKind::Jpeg ? "Jpeg" : "Bmp");
                         });

}  // namespace
