// The back-step cache: pictures held by reference, bounded in bytes, least
// recently used first out.
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include "image/frame_cache.h"

#include <cstdint>
#include <vector>

namespace {

AVFrame* Picture(int width, int height) {
    AVFrame* f = av_frame_alloc();
    f->width = width;
    f->height = height;
    f->format = 0;  // AV_PIX_FMT_YUV420P
    EXPECT_EQ(av_frame_get_buffer(f, 0), 0);
    return f;
}

TEST(FrameCacheTest, HoldsReferencesWithinItsBudget) {
    AVFrame* p = Picture(1920, 1080);
    const std::int64_t one = FrameCache::FrameBytes(p);
    EXPECT_GE(one, 1920 * 1080 * 3 / 2);
    FrameCache cache;
    cache.SetBudget(one * 5 + one / 2);
    for (int n = 0; n < 20; ++n) {
        ASSERT_TRUE(cache.Store(n, p));
        EXPECT_LE(cache.Bytes(), cache.Budget());
        EXPECT_EQ(cache.Bytes(), one * cache.Count());
    }
    EXPECT_EQ(cache.Count(), 5);
    // A reference, not a copy: the same pixels.
    const AVFrame* held = cache.Find(19);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->data[0], p->data[0]);
    for (int n = 15; n < 20; ++n)
        EXPECT_TRUE(cache.Contains(n)) << n;
    EXPECT_FALSE(cache.Contains(14));
    av_frame_free(&p);
    // The references keep the pixels alive after the decoder's frame is gone.
    EXPECT_NE(cache.Find(17), nullptr);
}

TEST(FrameCacheTest, LeastRecentlyUsedGoesFirstAndTheLastStoredStays) {
    AVFrame* small = Picture(64, 64);
    const std::int64_t one = FrameCache::FrameBytes(small);
    FrameCache cache;
    cache.SetBudget(one * 3);
    cache.Store(1, small);
    cache.Store(2, small);
    cache.Store(3, small);
    ASSERT_NE(cache.Find(1), nullptr);  // 1 used again: 2 is the oldest now
    cache.Store(4, small);
    EXPECT_TRUE(cache.Contains(1));
    EXPECT_FALSE(cache.Contains(2));
    // A picture larger than the whole budget is kept alone.
    AVFrame* large = Picture(640, 480);
    ASSERT_GT(FrameCache::FrameBytes(large), cache.Budget());
    cache.Store(5, large);
    EXPECT_EQ(cache.Count(), 1);
    EXPECT_TRUE(cache.Contains(5));
    // Adopt takes the frame over.
    AVFrame* own = av_frame_clone(small);
    ASSERT_TRUE(cache.Adopt(6, own));
    EXPECT_EQ(own, nullptr);
    EXPECT_TRUE(cache.Contains(6));
    cache.Clear();
    EXPECT_EQ(cache.Bytes(), 0);
    EXPECT_EQ(cache.Count(), 0);
    av_frame_free(&small);
    av_frame_free(&large);
}

// Converted pictures: buffers handed over whole, the one given up by the
// least recently used picture coming back for reuse once the cache is full.
TEST(PictureCacheTest, HandsBuffersOverAndReusesThemWithinItsBudget) {
    PictureBlock probe;
    ASSERT_TRUE(probe.Allocate(64, 48));
    const std::int64_t one = PictureCache::BlockBytes(probe);
    EXPECT_EQ(one, std::int64_t{PictureBlock::StrideFor(64)} * 48);
    PictureCache cache;
    cache.SetBudget(one * 3);
    std::vector<const std::uint8_t*> buffers;
    for (int n = 0; n < 3; ++n) {
        PictureBlock rows;
        ASSERT_TRUE(rows.Allocate(64, 48));
        rows.Bits()[0] = static_cast<std::uint8_t>(n);
        buffers.push_back(rows.Bits());
        cache.Keep(n, rows);
        EXPECT_EQ(rows.Bits(), nullptr);  // growing: nothing given back
    }
    EXPECT_EQ(cache.Count(), 3);
    EXPECT_EQ(cache.Bytes(), 3 * one);
    // Full: keeping picture 3 gives back the buffer of picture 0.
    PictureBlock shown;
    ASSERT_TRUE(shown.Allocate(64, 48));
    const std::uint8_t* shownBits = shown.Bits();
    cache.Keep(3, shown);
    EXPECT_EQ(shown.Bits(), buffers[0]);
    EXPECT_EQ(shown.Width(), 64);
    EXPECT_EQ(shown.Height(), 48);
    EXPECT_FALSE(cache.Contains(0));
    EXPECT_TRUE(cache.Contains(3));
    EXPECT_EQ(cache.Bytes(), 3 * one);
    // Taking picture 1 into `shown` trades buffers: `shown` holds picture 1's
    // own, and what `shown` held is kept as picture 7.
    ASSERT_TRUE(cache.Take(1, shown, 7));
    EXPECT_EQ(shown.Bits(), buffers[1]);
    EXPECT_EQ(shown.Bits()[0], 1);
    EXPECT_FALSE(cache.Contains(1));
    EXPECT_TRUE(cache.Contains(7));
    EXPECT_EQ(cache.Count(), 3);
    EXPECT_EQ(cache.Bytes(), 3 * one);
    EXPECT_FALSE(cache.Take(1, shown, 8));
    // 2 is the least recently used now (7 and 3 were stored after it).
    ASSERT_TRUE(cache.Take(3, shown, -1));
    EXPECT_EQ(shown.Bits(), shownBits);
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_EQ(cache.Bytes(), 2 * one);
    PictureBlock more;
    ASSERT_TRUE(more.Allocate(64, 48));
    cache.Keep(9, more);
    ASSERT_TRUE(more.Allocate(64, 48));
    cache.Keep(10, more);
    EXPECT_EQ(more.Bits(), buffers[2]);
    EXPECT_FALSE(cache.Contains(2));
    // A picture held already stays as it is; one beyond the budget is not kept.
    const std::uint8_t* before = shown.Bits();
    cache.Keep(9, shown);
    EXPECT_EQ(shown.Bits(), before);
    PictureBlock large;
    ASSERT_TRUE(large.Allocate(640, 480));
    cache.Keep(11, large);
    EXPECT_NE(large.Bits(), nullptr);
    EXPECT_FALSE(cache.Contains(11));
    EXPECT_LE(cache.Bytes(), cache.Budget());
    // No budget: nothing kept.
    cache.SetBudget(0);
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(cache.Bytes(), 0);
    cache.Keep(12, shown);
    EXPECT_FALSE(cache.Contains(12));
}

}  // namespace
