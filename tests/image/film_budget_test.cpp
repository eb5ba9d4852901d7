// Films against the picture budget (base/picture_budget.h): the memory plan of
// the film module for every picture size, an 8192 x 8192 film stepped forward,
// back and by jumps within the film budget (checked through the module's own
// byte accounting, the cache's included), a film beyond the budget and films
// with no decodable picture refused at open with the open-failure message.
// The films are made by make_budget_films.sh.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/picture_budget.h"
#include "base/sanitizers.h"
#include "image/film_kinds.h"
#include "image/film_reader.h"
#include "support/process_limits.h"
#include "support/temp_folder.h"

namespace {

constexpr std::int64_t kMiB = std::int64_t{1} << 20;

constexpr bool kSanitized = KVX_ADDRESS_SANITIZER || KVX_THREAD_SANITIZER;

// What the plan lets the module hold at most: its buffers, the pictures read
// ahead, the cache and the decoder's threads (two pictures each).
std::int64_t PlannedBytes(const FilmReader::MemoryPlan& plan) {
    const int threads =
        plan.decoderThreads == 0 ? FilmReader::kMostAutoThreads : plan.decoderThreads;
    return plan.buffers * plan.pictureBytes + plan.scratchBytes + plan.ahead * plan.frameBytes +
           plan.cacheBudget + threads * 2 * plan.frameBytes;
}

TEST(FilmMemoryPlanTest, EveryPictureSizeFitsTheFilmBudget) {
    struct Case {
        int width;
        int height;
        int ahead;  // pictures read ahead
        bool autoThreads;
    };
    // Planned for FFmpeg's most threads: 4K keeps them all, with a picture
    // less read ahead and a cache of one; 8K gets what fits.
    for (Case c : {Case{160, 120, FilmReader::kMaxAhead, true},
                   Case{1920, 1080, FilmReader::kMaxAhead, true}, Case{3840, 2160, 2, true},
                   Case{7680, 4320, 0, false}, Case{8192, 8192, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        FilmReader::MemoryPlan plan;
        const std::int64_t frameBytes = std::int64_t{c.width} * c.height * 3 / 2;  // 4:2:0
        ASSERT_TRUE(FilmReader::PlanMemory(c.width, c.height, frameBytes, plan, false, false,
                                           FilmReader::kMostAutoThreads));
        EXPECT_EQ(plan.ahead, c.ahead);
        EXPECT_EQ(plan.buffers, 1 + c.ahead);
        EXPECT_EQ(plan.decoderThreads == 0, c.autoThreads);
        EXPECT_LE(plan.cacheBudget, 256 * kMiB);
        EXPECT_GE(plan.cacheBudget, frameBytes);
        EXPECT_LE(PlannedBytes(plan), FilmReader::kFilmBudgetBytes);
        // Up to 1080p the decoder's reference pictures fit beside all that.
        if (c.width <= 1920) {
            EXPECT_LE(PlannedBytes(plan) + FilmReader::kDecoderReferencePictures * frameBytes,
                      FilmReader::kFilmBudgetBytes);
        }
    }
    // 1080p keeps the whole cache budget: some 80 pictures.
    FilmReader::MemoryPlan hd;
    ASSERT_TRUE(FilmReader::PlanMemory(1920, 1080, 1920 * 1080 * 3 / 2, hd, false, false,
                                       FilmReader::kMostAutoThreads));
    EXPECT_EQ(hd.cacheBudget, 256 * kMiB);
    // Where FFmpeg takes fewer threads (few cores), 4K keeps more ahead and
    // a larger cache; 8K more threads than one.
    FilmReader::MemoryPlan most;
    FilmReader::MemoryPlan few;
    const std::int64_t uhd = std::int64_t{3840} * 2160 * 3 / 2;
    ASSERT_TRUE(FilmReader::PlanMemory(3840, 2160, uhd, most, false, false, 16));
    ASSERT_TRUE(FilmReader::PlanMemory(3840, 2160, uhd, few, false, false, 3));
    EXPECT_EQ(few.decoderThreads, 0);
    EXPECT_EQ(few.ahead, 3);
    EXPECT_GT(few.cacheBudget, most.cacheBudget);
    FilmReader::MemoryPlan eight;
    ASSERT_TRUE(FilmReader::PlanMemory(7680, 4320, std::int64_t{7680} * 4320 * 3 / 2, eight, false,
                                       false, 16));
    EXPECT_GT(eight.decoderThreads, 1);
    // Beyond the picture budget: refused.
    FilmReader::MemoryPlan plan;
    EXPECT_FALSE(FilmReader::PlanMemory(9600, 9600, std::int64_t{9600} * 9600 * 3 / 2, plan));
    EXPECT_FALSE(FilmReader::PlanMemory(100000, 1000, 1, plan));
    EXPECT_FALSE(FilmReader::PlanMemory(0, 1080, 1, plan));
}

// A film turned upright is converted as stored into a scratch picture of each
// converter first (the caller's, and the helper's when it reads ahead): the
// plan counts them and still fits the film budget, or refuses the film.
TEST(FilmMemoryPlanTest, TurnedFilmsCountAScratchPicturePerConverter) {
    for (auto [width, height] : {std::pair{120, 160}, std::pair{1080, 1920}, std::pair{2160, 3840},
                                 std::pair{4320, 7680}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const std::int64_t frameBytes = std::int64_t{width} * height * 3 / 2;
        FilmReader::MemoryPlan upright;
        ASSERT_TRUE(FilmReader::PlanMemory(width, height, frameBytes, upright, false, false,
                                           FilmReader::kMostAutoThreads));
        EXPECT_EQ(upright.scratchBytes, 0);
        FilmReader::MemoryPlan turned;
        ASSERT_TRUE(FilmReader::PlanMemory(width, height, frameBytes, turned, true, false,
                                           FilmReader::kMostAutoThreads));
        const int converters = turned.ahead > 0 ? FilmReader::kConverters : 1;
        EXPECT_GE(turned.scratchBytes, converters * turned.pictureBytes);
        EXPECT_GE(turned.scratchBytes, converters * std::int64_t{height} * width * 3);
        EXPECT_LE(PlannedBytes(turned), FilmReader::kFilmBudgetBytes);
        EXPECT_LE(turned.cacheBudget, upright.cacheBudget);
    }
    // 8192 x 8192 fits as stored, but not with a scratch picture as well.
    FilmReader::MemoryPlan plan;
    const std::int64_t frameBytes = std::int64_t{8192} * 8192 * 3 / 2;
    EXPECT_TRUE(FilmReader::PlanMemory(8192, 8192, frameBytes, plan));
    EXPECT_FALSE(FilmReader::PlanMemory(8192, 8192, frameBytes, plan, true));
}

// The column (of 512 pixels) of the white box in a picture of
// big_h264_8192.avi; -1 when there is none.
int BoxColumn(const FilmPicture& p) {
    const std::uint8_t* row = p.bits + static_cast<std::size_t>(p.height - 1 - 256) * p.stride;
    int column = -1;
    for (int c = 0; c < p.width / 512; ++c) {
        const std::uint8_t g = row[static_cast<std::size_t>(c * 512 + 256) * 3 + 1];
        if (g > 200)
            column = column < 0 ? c : -2;  // more than one: not the film's
        else if (g > 50)
            return -3;
    }
    return column;
}

TEST(FilmBudgetTest, An8kFilmStepsWithinTheFilmBudget) {
    FilmReader film;
    ASSERT_TRUE(film.Open(FilmPath("big_h264_8192.avi")));
    ASSERT_TRUE(film.PrepareFirstStream());
    const FilmReader::MemoryPlan& plan = film.Plan();
    EXPECT_EQ(plan.ahead, 0);  // one buffer, nothing converted ahead
    EXPECT_EQ(plan.buffers, 1);
    EXPECT_LE(plan.cacheBudget, 256 * kMiB);
    EXPECT_LE(PlannedBytes(plan), FilmReader::kFilmBudgetBytes);

    std::vector<int> steps;
    for (int n = 0; n < 8; ++n)
        steps.push_back(n);
    for (int n = 7; n >= 0; --n)
        steps.push_back(n);
    for (int n : {5, 1, 6, 2, 7, 0})
        steps.push_back(n);
    int firstColumn = -1;
    for (int n : steps) {
        const FilmPicture* p = film.Frame(n);
        ASSERT_NE(p, nullptr) << n;
        ASSERT_EQ(p->width, 8192);
        ASSERT_EQ(p->height, 8192);
        // The box moves one column a picture: frame n is the n-th picture.
        if (n == 0)
            firstColumn = BoxColumn(*p);
        ASSERT_GE(firstColumn, 0);
        EXPECT_EQ(BoxColumn(*p), firstColumn + n) << "frame " << n;
        const FilmReader::MemoryUse use = film.Memory();
        EXPECT_LE(use.cacheBytes, plan.cacheBudget) << n;
        EXPECT_LE(use.buffers, plan.buffers);
        EXPECT_EQ(use.queued, 0);
        EXPECT_EQ(use.decoderThreads, 1);
        // The cache holds a handful at most; with the buffer and the
        // decoder's own pictures the module stays within the film budget.
        EXPECT_LE(use.cachedPictures, 3);
        EXPECT_LE(use.bufferBytes + use.cacheBytes + 2 * plan.frameBytes,
                  FilmReader::kFilmBudgetBytes);
    }
    EXPECT_EQ(film.Frame(8), nullptr);
    // And the process as a whole (the test program, the probe's decode, the
    // module): well under 1 GiB at its peak. Sanitizers hold memory of their
    // own: not counted there.
    const std::int64_t peak = PeakResidentBytes();
    if (!kSanitized && peak > 0) {
        EXPECT_LT(peak, 768 * kMiB);
    }
}

// 1080p-sized accounting on a small film: the cache is bounded in bytes, not
// in pictures, and stepping past the budget keeps it there.
TEST(FilmBudgetTest, TheCacheOfASmallFilmKeepsEveryPictureWithinItsBudget) {
    FilmReader film;
    ASSERT_TRUE(film.Open(FilmPath("mpeg4.avi")));
    ASSERT_TRUE(film.PrepareFirstStream());
    EXPECT_EQ(film.Plan().ahead, FilmReader::kMaxAhead);
    for (int n = 0; n < 80; ++n)
        ASSERT_NE(film.Frame(n), nullptr);
    const FilmReader::MemoryUse use = film.Memory();
    EXPECT_EQ(use.cachedPictures, 80);  // 160 x 120: all of them fit
    EXPECT_LE(use.cacheBytes, film.Plan().cacheBudget);
    EXPECT_LE(use.buffers, 1 + FilmReader::kMaxAhead);
}

// Stepping forward keeps a window of pictures for the way back, whose
// buffers the decoder then gets again; the first step back the cache serves
// opens its whole budget, and the next run forward is kept whole.
TEST(FilmBudgetTest, TheCacheKeepsAWindowUntilTheFirstStepBack) {
    FilmReader film;
    ASSERT_TRUE(film.Open(FilmPath("hd_mpeg4.avi")));
    ASSERT_TRUE(film.PrepareFirstStream());
    const FilmReader::MemoryPlan& plan = film.Plan();
    ASSERT_GE(plan.cacheBudget, 60 * plan.frameBytes);  // the whole film fits its budget
    for (int n = 0; n < 60; ++n)
        ASSERT_NE(film.Frame(n), nullptr) << n;
    const FilmReader::MemoryUse forward = film.Memory();
    EXPECT_GE(forward.cachedPictures, 30);
    EXPECT_LE(forward.cachedPictures, 33);
    // Thirty steps back, every one from the cache.
    const int decodes = film.DecodeCount();
    for (int n = 58; n >= 29; --n)
        ASSERT_NE(film.Frame(n), nullptr) << n;
    EXPECT_EQ(film.DecodeCount(), decodes);
    // Back at the start and forward again: every picture is kept.
    ASSERT_NE(film.Frame(0), nullptr);
    for (int n = 1; n < 60; ++n)
        ASSERT_NE(film.Frame(n), nullptr) << n;
    const FilmReader::MemoryUse whole = film.Memory();
    EXPECT_GE(whole.cachedPictures, 59);
    EXPECT_LE(whole.cacheBytes, plan.cacheBudget);
}

class FilmRefusalTest : public ::testing::Test {
protected:
    // Refused as a file that is no film at all, and the module keeps working.
    static void ExpectRefused(const std::string& path) {
        ::ExpectRefused(AviFilms(), path, "mjpeg.avi");
    }
    // A copy of mjpeg.avi with `patch` applied to its bytes.
    std::string Patched(const std::string& name, void (*patch)(std::string&)) {
        std::string bytes = ReadFile(FilmPath("mjpeg.avi"));
        patch(bytes);
        const std::string path = ProcessTempPath(name);
        WriteRawFile(path, bytes);
        return path;
    }
};

TEST_F(FilmRefusalTest, PicturesBeyondThePictureBudgetAreRefusedAtOpen) {
    ExpectRefused(FilmPath("huge_mjpeg_9600.avi"));
}

TEST_F(FilmRefusalTest, FilmsWithNoDecodablePictureAreRefusedAtOpen) {
    // A codec FFmpeg does not know.
    const std::string unknown = Patched("kvx_unknown_codec.avi", [](std::string& b) {
        for (std::size_t at = b.find("MJPG"); at != std::string::npos; at = b.find("MJPG", at))
            b.replace(at, 4, "ZZZZ");
    });
    ExpectRefused(unknown);
    // A known codec whose every picture is damaged (each chunk's data zeroed).
    const std::string damaged = Patched("kvx_damaged_pictures.avi", [](std::string& b) {
        const std::size_t movi = b.find("movi");
        for (std::size_t at = b.find("00dc", movi); at != std::string::npos && at + 8 < b.size();
             at = b.find("00dc", at + 8)) {
            const std::size_t size = static_cast<unsigned char>(b[at + 4]) |
                                     static_cast<unsigned char>(b[at + 5]) << 8 |
                                     static_cast<unsigned char>(b[at + 6]) << 16;
            for (std::size_t i = at + 8; i < at + 8 + size && i < b.size(); ++i)
                b[i] = 0;
        }
    });
    ExpectRefused(damaged);
    // Sound and no pictures.
    ExpectRefused(FilmPath("sound_only.avi"));
    std::remove(unknown.c_str());
    std::remove(damaged.c_str());
}

}  // namespace
