// The back-step cache: pictures held by reference, bounded in bytes, least
// recently used first out.
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include "image/frame_cache.h"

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

}  // namespace
