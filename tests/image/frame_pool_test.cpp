// The film decoder's picture buffers: FFmpeg's layout, buffers that come back
// when their last reference goes, and a hard limit on what the pool holds.
#include <gtest/gtest.h>

#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "image/frame_pool.h"

namespace {

struct Decoder {
    AVCodecContext* context = nullptr;
    explicit Decoder(FramePool* pool) {
        context = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_MPEG4));
        context->opaque = pool;
        context->pix_fmt = AV_PIX_FMT_YUV420P;
    }
    ~Decoder() { avcodec_free_context(&context); }
    // A picture as the decoder asks for one; null when the pool refuses.
    AVFrame* Picture(int width, int height) {
        AVFrame* f = av_frame_alloc();
        f->width = width;
        f->height = height;
        f->format = AV_PIX_FMT_YUV420P;
        if (FramePool::GetBuffer(context, f, 0) < 0) {
            av_frame_free(&f);
            return nullptr;
        }
        return f;
    }
};

TEST(FramePoolTest, PicturesHaveFfmpegsLayoutAndTheirBuffersComeBack) {
    FramePool* pool = FramePool::Create(0, std::int64_t{64} << 20);
    {
        Decoder decoder(pool);
        AVFrame* a = decoder.Picture(1920, 1080);
        ASSERT_NE(a, nullptr);
        // As avcodec_default_get_buffer2 lays it out: three planes, aligned
        // rows at least as long as the picture's, room for every row.
        for (int p = 0; p < 3; ++p) {
            ASSERT_NE(a->buf[p], nullptr) << p;
            EXPECT_EQ(a->data[p], a->buf[p]->data);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a->data[p]) % 64, 0u);
            EXPECT_GE(a->linesize[p], p == 0 ? 1920 : 960);
            EXPECT_EQ(a->linesize[p] % 16, 0);
            const int rows = p == 0 ? 1080 : 540;
            EXPECT_GE(static_cast<std::int64_t>(a->buf[p]->size),
                      static_cast<std::int64_t>(a->linesize[p]) * rows);
        }
        EXPECT_EQ(a->buf[3], nullptr);
        const std::int64_t one = pool->Bytes();
        std::uint8_t* luma = a->data[0];
        av_frame_free(&a);
        // Back in the pool, and handed out again for the next picture.
        EXPECT_EQ(pool->Bytes(), one);
        AVFrame* b = decoder.Picture(1920, 1080);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->data[0], luma);
        EXPECT_EQ(pool->Bytes(), one);
        av_frame_free(&b);
    }
    pool->Close();
}

TEST(FramePoolTest, NeverHoldsMoreThanItsLimit) {
    const std::int64_t limit = std::int64_t{20} << 20;
    FramePool* pool = FramePool::Create(limit, limit);
    std::vector<AVFrame*> held;
    {
        Decoder decoder(pool);
        for (int i = 0; i < 20; ++i) {
            AVFrame* f = decoder.Picture(1920, 1080);  // about 3 MB each
            if (f == nullptr)
                break;
            held.push_back(f);
            EXPECT_LE(pool->Bytes(), limit);
        }
        EXPECT_GE(held.size(), 5u);
        EXPECT_LT(held.size(), 7u);
        EXPECT_EQ(decoder.Picture(1920, 1080), nullptr);  // refused, not allocated
        // One given back: there is one again.
        av_frame_free(&held.back());
        held.pop_back();
        AVFrame* again = decoder.Picture(1920, 1080);
        ASSERT_NE(again, nullptr);
        held.push_back(again);
    }
    // Closed with pictures still held elsewhere: they stay valid, and the
    // pool goes with the last of them.
    pool->Close();
    for (AVFrame* f : held) {
        f->data[0][0] = 1;
        av_frame_free(&f);
    }
}

}  // namespace
