// The parallel conversion of film pictures against one swscale conversion of
// the whole picture, for formats that are and are not filtered across rows,
// when the first picture of the film is flat and tells nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "image/band_converter.h"
#include "image/picture_scaler.h"
#include "support/noise.h"

namespace {

struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// A picture of `format`; every byte of every plane from `byteAt`(plane, x, y).
template <typename ByteAt>
FramePtr MakeFrame(AVPixelFormat format, int width, int height, ByteAt byteAt) {
    FramePtr frame(av_frame_alloc());
    frame->width = width;
    frame->height = height;
    frame->format = format;
    EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    for (int p = 0; p < 4 && frame->data[p] != nullptr; ++p) {
        const bool chroma = (p == 1 || p == 2);
        const int rows = chroma ? AV_CEIL_RSHIFT(height, desc->log2_chroma_h) : height;
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < frame->linesize[p]; ++x)
                frame->data[p][y * frame->linesize[p] + x] = byteAt(p, x, y);
        }
    }
    return frame;
}

// swscale on the whole picture at once, top-down rows of width x 3 bytes.
std::vector<std::uint8_t> WholeConversion(const AVFrame* frame) {
    SwsContext* sws = sws_getContext(
        frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
        frame->height, AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    EXPECT_NE(sws, nullptr);
    const int stride = PictureBlock::StrideFor(frame->width);  // room for vector stores
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride) * (frame->height + 1));
    std::uint8_t* dst[4] = {rows.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {stride, 0, 0, 0};
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    sws_freeContext(sws);
    std::vector<std::uint8_t> packed;
    for (int y = 0; y < frame->height; ++y) {
        const std::uint8_t* row = rows.data() + static_cast<std::size_t>(y) * stride;
        packed.insert(packed.end(), row, row + frame->width * 3);
    }
    return packed;
}

// The first row that differs, or -1.
int FirstDifferentRow(const PictureBlock& block, const std::vector<std::uint8_t>& expected,
                      int width, int height) {
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* drawn =
            block.Bits() + static_cast<std::size_t>(height - 1 - y) * block.Stride();
        if (std::memcmp(drawn, expected.data() + static_cast<std::size_t>(y) * width * 3,
                        static_cast<std::size_t>(width) * 3) != 0) {
            return y;
        }
    }
    return -1;
}

class BandConverterTest : public ::testing::TestWithParam<AVPixelFormat> {};

TEST_P(BandConverterTest, FlatFirstPictureThenMovingOnesAsWholeConversion) {
    const AVPixelFormat format = GetParam();
    constexpr int kWidth = 320;
    constexpr int kHeight = 240;
    // Black: luma 16, chroma 128 (packed 4:2:2 holds Y U Y V or U Y V Y).
    const bool packed = format == AV_PIX_FMT_YUYV422 || format == AV_PIX_FMT_UYVY422;
    const int lumaPhase = format == AV_PIX_FMT_UYVY422 ? 1 : 0;
    auto black = MakeFrame(format, kWidth, kHeight, [&](int p, int x, int) {
        if (packed)
            return static_cast<std::uint8_t>(x % 2 == lumaPhase ? 16 : 128);
        return static_cast<std::uint8_t>(p == 0 ? 16 : 128);
    });
    // Bytes that change from row to row in every plane.
    auto moving = MakeFrame(format, kWidth, kHeight, [](int p, int x, int y) {
        return static_cast<std::uint8_t>(x * 7 + y * 29 + p * 53 + (x * y) % 31);
    });

    BandConverter converter;
    PictureBlock rows;
    ASSERT_TRUE(rows.Allocate(kWidth, kHeight));
    ASSERT_TRUE(converter.Convert(black.get(), rows, true));
    EXPECT_EQ(FirstDifferentRow(rows, WholeConversion(black.get()), kWidth, kHeight), -1);
    const std::vector<std::uint8_t> expected = WholeConversion(moving.get());
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(converter.Convert(moving.get(), rows, true));
        EXPECT_EQ(FirstDifferentRow(rows, expected, kWidth, kHeight), -1)
            << av_get_pix_fmt_name(format) << " pass " << pass;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, BandConverterTest,
                         ::testing::Values(AV_PIX_FMT_YUYV422, AV_PIX_FMT_UYVY422,
                                           AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV422P, AV_PIX_FMT_NV12,
                                           AV_PIX_FMT_BGR24),
                         [](const ::testing::TestParamInfo<AVPixelFormat>& info) {
                             return std::string(av_get_pix_fmt_name(info.param));
                         });

// Scaled from bands converted one at a time into scratch, against the whole
// conversion scaled: the same bytes for every size, format and placement
// (offsets in fractions of a pixel, pictures partly outside the client,
// spans taller than a band, odd sizes), at a placement met before and after
// another one; refused at and above 1x, where nothing shows, and where
// swscale converts bands otherwise than the whole picture.
struct ScaledCase {
    AVPixelFormat format;
    int width;
    int height;
    PicturePlacement at;
    enum { No, Yes, Either } fused;  // ConvertScaled makes it (Either: as swscale has it)
};

void PrintTo(const ScaledCase& c, std::ostream* out) {
    *out << av_get_pix_fmt_name(c.format) << " " << c.width << "x" << c.height << " at "
         << c.at.scale << " (" << c.at.x << ", " << c.at.y << ")";
}

TEST(BandConverterScaledTest, BandsScaledFromScratchAreTheWholeConversionScaled) {
    const Rect screen{0, 0, 960, 540};
    const ScaledCase cases[] = {
        {AV_PIX_FMT_YUV420P, 1920, 1080, {0.5, 0.0, 0.0, screen}, ScaledCase::Yes},
        {AV_PIX_FMT_YUV420P, 1920, 1080, {0.4453125, 52.25, 29.5, screen}, ScaledCase::Yes},
        {AV_PIX_FMT_YUV420P,
         1920,
         1080,
         {0.37, -100.3, -50.7, Rect{0, 0, 500, 300}},
         ScaledCase::Yes},
        {AV_PIX_FMT_YUV420P,
         1920,
         1080,
         {0.999, 0.5, 0.25, Rect{0, 0, 1900, 1000}},
         ScaledCase::Yes},
        {AV_PIX_FMT_YUV420P, 1920, 1080, {0.013, 3.5, 1.25, Rect{0, 0, 40, 30}}, ScaledCase::Yes},
        {AV_PIX_FMT_YUVJ420P, 1280, 720, {0.437, 3.3, -2.6, screen}, ScaledCase::Yes},
        {AV_PIX_FMT_YUV420P, 1080, 1920, {0.25, 0.5, 0.0, screen}, ScaledCase::Yes},
        {AV_PIX_FMT_YUV420P, 333, 240, {0.7, 1.5, 2.75, Rect{0, 0, 300, 200}}, ScaledCase::Yes},
        {AV_PIX_FMT_YUV420P, 333, 241, {0.29, 0.0, 0.0, Rect{0, 0, 300, 200}}, ScaledCase::Either},
        {AV_PIX_FMT_YUV420P, 2, 2, {0.5, 0.0, 0.0, Rect{0, 0, 10, 10}}, ScaledCase::Yes},
        {AV_PIX_FMT_NV12, 640, 360, {0.55, 3.25, 7.5, Rect{0, 0, 400, 300}}, ScaledCase::Either},
        {AV_PIX_FMT_YUV422P,
         640,
         361,
         {0.61, 0.0, 0.125, Rect{0, 0, 400, 300}},
         ScaledCase::Either},
        {AV_PIX_FMT_YUV444P, 320, 240, {0.33, 0.0, 0.0, Rect{0, 0, 400, 300}}, ScaledCase::Either},
        // Short planar 4:2:2 of odd width and height, cut at either row parity.
        {AV_PIX_FMT_YUV422P, 641, 35, {0.437, 3.3, -2.6, Rect{0, 0, 700, 500}}, ScaledCase::Either},
        {AV_PIX_FMT_YUV422P, 641, 7, {0.437, 3.3, -0.6, Rect{0, 0, 700, 500}}, ScaledCase::Either},
        {AV_PIX_FMT_YUVJ422P, 33, 21, {0.437, 3.3, -2.6, Rect{0, 0, 100, 100}}, ScaledCase::Either},
        {AV_PIX_FMT_YUVJ422P, 97, 35, {0.437, 3.3, -2.6, Rect{0, 0, 100, 100}}, ScaledCase::Either},
        {AV_PIX_FMT_GRAY8, 320, 240, {0.5, 0.75, 0.75, Rect{0, 0, 400, 300}}, ScaledCase::Either},
        {AV_PIX_FMT_BGR24, 320, 240, {0.5, 0.0, 0.0, Rect{0, 0, 400, 300}}, ScaledCase::Either},
        // At and above 1x the picture's rows are read as they are.
        {AV_PIX_FMT_YUV420P, 320, 240, {1.0, 0.0, 0.0, Rect{0, 0, 400, 300}}, ScaledCase::No},
        {AV_PIX_FMT_YUV420P, 320, 240, {1.5, -10.0, 0.0, Rect{0, 0, 400, 300}}, ScaledCase::No},
        // Converted otherwise in bands than whole: packed 4:2:2 is filtered
        // across rows.
        {AV_PIX_FMT_YUYV422, 320, 240, {0.5, 0.0, 0.0, Rect{0, 0, 400, 300}}, ScaledCase::No},
        // Nothing shows.
        {AV_PIX_FMT_YUV420P, 320, 240, {0.5, 500.0, 0.0, Rect{0, 0, 400, 300}}, ScaledCase::No},
    };
    BandConverter fused;  // one for all: its cuts are remade as placements change
    for (int pass = 0; pass < 2; ++pass) {
        for (const ScaledCase& c : cases) {
            SCOPED_TRACE(::testing::PrintToString(c) + " pass " + std::to_string(pass));
            Noise noise(static_cast<std::uint32_t>(c.width * 31 + c.height + pass));
            auto frame =
                MakeFrame(c.format, c.width, c.height, [&](int, int, int) { return noise.Next(); });
            BandConverter whole;
            PictureBlock rows;
            ASSERT_TRUE(rows.Allocate(c.width, c.height));
            ASSERT_TRUE(whole.Convert(frame.get(), rows, false));
            PictureScaler reference;
            ScaledPart want;
            reference.Scale(PictureRows{rows.Bits(), rows.Width(), rows.Height(), rows.Stride(), 0},
                            c.at, want);

            PictureScaler scaler(1);
            ScaledPart got;
            const bool made = fused.ConvertScaled(frame.get(), scaler, c.at, got);
            if (c.fused != ScaledCase::Either) {
                EXPECT_EQ(made, c.fused == ScaledCase::Yes);
            }
            if (!made) {
                EXPECT_EQ(got.at.Width(), 0);
                continue;
            }
            ASSERT_GT(want.at.Width(), 0);
            EXPECT_EQ(got.at, want.at);
            ASSERT_EQ(got.stride, want.stride);
            ASSERT_EQ(got.rows.size(), want.rows.size());
            int different = -1;
            for (int y = 0; different < 0 && y < want.at.Height(); ++y) {
                const std::size_t at = static_cast<std::size_t>(y) * want.stride;
                if (std::memcmp(got.rows.data() + at, want.rows.data() + at,
                                static_cast<std::size_t>(want.at.Width()) * 3) != 0)
                    different = y;
            }
            EXPECT_EQ(different, -1);
        }
    }
}

// Checked aside, the first picture of a size not met before is refused (to
// be made otherwise) instead of waiting for the check; once the check has
// answered, pictures are made in bands where they give the whole
// conversion's bytes, and refused where they do not. Sizes met nowhere else
// in these tests: the answers are kept for the whole process.
TEST(BandConverterScaledTest, CheckedAsideTheFirstPicturesAreRefusedUntilTheAnswerIsKnown) {
    const struct {
        AVPixelFormat format;
        int width;
        int height;
        bool fused;
    } cases[] = {
        {AV_PIX_FMT_YUV420P, 1002, 562, true},
        {AV_PIX_FMT_YUYV422, 322, 242, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(av_get_pix_fmt_name(c.format));
        const PicturePlacement at{0.45, 1.5, 2.25, Rect{0, 0, 600, 400}};
        Noise noise(static_cast<std::uint32_t>(c.width + c.height));
        auto frame =
            MakeFrame(c.format, c.width, c.height, [&](int, int, int) { return noise.Next(); });
        BandConverter fused;
        fused.CheckScaledAside(true);
        PictureScaler scaler(1);
        ScaledPart got;
        EXPECT_FALSE(fused.ConvertScaled(frame.get(), scaler, at, got));
        EXPECT_EQ(got.at.Width(), 0);
        fused.WaitForScaledCheck();
        ASSERT_EQ(fused.ConvertScaled(frame.get(), scaler, at, got), c.fused);
        if (!c.fused) {
            EXPECT_EQ(got.at.Width(), 0);
            continue;
        }
        BandConverter whole;
        PictureBlock rows;
        ASSERT_TRUE(rows.Allocate(c.width, c.height));
        ASSERT_TRUE(whole.Convert(frame.get(), rows, false));
        PictureScaler reference;
        ScaledPart want;
        reference.Scale(PictureRows{rows.Bits(), rows.Width(), rows.Height(), rows.Stride(), 0}, at,
                        want);
        ASSERT_GT(want.at.Width(), 0);
        EXPECT_EQ(got.at, want.at);
        ASSERT_EQ(got.rows.size(), want.rows.size());
        EXPECT_EQ(std::memcmp(got.rows.data(), want.rows.data(), want.rows.size()), 0);
    }
}

// A converter that goes while its check runs aside stops the check and
// leaves no answer from it: a later converter checks again and makes the
// pictures in bands.
TEST(BandConverterScaledTest, ACheckStoppedWhenItsConverterGoesLeavesNoAnswer) {
    const PicturePlacement at{0.5, 0.0, 0.0, Rect{0, 0, 600, 400}};
    Noise noise(7);
    auto frame =
        MakeFrame(AV_PIX_FMT_YUV420P, 1006, 566, [&](int, int, int) { return noise.Next(); });
    {
        BandConverter gone;
        gone.CheckScaledAside(true);
        PictureScaler scaler(1);
        ScaledPart got;
        EXPECT_FALSE(gone.ConvertScaled(frame.get(), scaler, at, got));
    }
    BandConverter later;
    PictureScaler scaler(1);
    ScaledPart got;
    EXPECT_TRUE(later.ConvertScaled(frame.get(), scaler, at, got));
    EXPECT_GT(got.at.Width(), 0);
}

TEST(PictureBlockTest, RowsHaveRoomBeyondTheirPixelsAndAreAligned) {
    for (int width : {1, 2, 6, 330, 1366, 1920}) {
        PictureBlock block;
        ASSERT_TRUE(block.Allocate(width, 3));
        EXPECT_GE(block.Stride(), width * 3 + PictureBlock::kRowSlack);
        EXPECT_EQ(block.Stride() % PictureBlock::kAlign, 0);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.Bits()) % PictureBlock::kAlign, 0u);
    }
    PictureBlock block;
    EXPECT_FALSE(block.Allocate(0, 10));
    EXPECT_FALSE(block.Allocate(10, -1));
    EXPECT_FALSE(block.Allocate(1 << 30, 1 << 30));
    EXPECT_EQ(block.Bits(), nullptr);
}

}  // namespace

namespace {

// Each key is checked once; its answer, true or false, is kept.
TEST(BandChecksTest, EachKeyIsCheckedOnceAndItsAnswerKept) {
    BandChecks checks;
    int runs = 0;
    auto answer = [&](bool result) {
        return [&runs, result] {
            ++runs;
            return result;
        };
    };
    const struct {
        BandChecks::Key key;
        bool result;   // what the check would say now
        bool matches;  // what is answered
        int runs;      // checks run so far
    } steps[] = {
        {{320, 240, 1, 4}, true, true, 1},
        {{320, 240, 1, 4}, false, true, 1},  // known: not checked again
        {{320, 240, 2, 4}, false, false, 2},
        {{320, 240, 2, 4}, true, false, 2},
        {{320, 240, 1, 3}, true, true, 3},
        {{640, 240, 1, 4}, false, false, 4},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(checks.Matches(s.key, answer(s.result)), s.matches);
        EXPECT_EQ(runs, s.runs);
    }
    EXPECT_EQ(checks.Count(), 4u);
}

}  // namespace
