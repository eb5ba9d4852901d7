// The grey conversion the view feeds the trackers with: bottom-up rows of
// blue, green, red turned upright, byte for byte what OpenCV's own
// conversion gives, at every width, row padding and colour.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "support/noise.h"
#include "tracking/grey_picture.h"

namespace {

// OpenCV's grey of each source row on its own, stored upright: the
// reference, with nothing of the conversion under test in it.
std::vector<std::uint8_t> RowByRowReference(const std::vector<std::uint8_t>& bits, int width,
                                            int height, int stride) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const cv::Mat source(1, width, CV_8UC3,
                             const_cast<std::uint8_t*>(bits.data()) +
                                 static_cast<std::size_t>(height - 1 - y) * stride);
        cv::Mat upright(1, width, CV_8UC1, out.data() + static_cast<std::size_t>(y) * width);
        cv::cvtColor(source, upright, cv::COLOR_BGR2GRAY);
    }
    return out;
}

// Where two pictures first differ, or -1.
long FirstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size())
        return 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return static_cast<long>(i);
    }
    return -1;
}

TEST(GreyPicture, TurnsBottomUpBlueGreenRedUprightWithLumaWeights) {
    // 2 x 2, rows padded to 8 bytes; the bottom row comes first.
    const std::uint8_t bits[16] = {
        255, 0, 0,   0,   255, 0,   9, 9,  // bottom: blue, green
        0,   0, 255, 255, 255, 255, 9, 9,  // top: red, white
    };
    const GreyPicture g = GreyFromBottomUpBgr(bits, 2, 2, 8);
    ASSERT_EQ(g.width, 2);
    ASSERT_EQ(g.height, 2);
    ASSERT_EQ(g.bytes.size(), 4u);
    // Luma 0.299 R + 0.587 G + 0.114 B, to the nearest unit or so.
    EXPECT_NEAR(g.bytes[0], 0.299 * 255, 1.0);  // red, top-left
    EXPECT_EQ(g.bytes[1], 255);                 // white
    EXPECT_NEAR(g.bytes[2], 0.114 * 255, 1.0);  // blue, bottom-left
    EXPECT_NEAR(g.bytes[3], 0.587 * 255, 1.0);  // green
    EXPECT_TRUE(GreyFromBottomUpBgr(bits, 0, 2, 8).Empty());
    EXPECT_TRUE(GreyFromBottomUpBgr(bits, 2, 2, 5).Empty());  // stride shorter than a row
    EXPECT_TRUE(GreyFromBottomUpBgr(nullptr, 2, 2, 8).Empty());
    EXPECT_TRUE(GreyFromBottomUpBgr(bits, 1 << 20, 1 << 20, 3 << 20).Empty());  // over budget
}

TEST(GreyPicture, EveryWidthAndRowPaddingMatchesOpenCvRowByRow) {
    struct Case {
        int width, height, padding;
    };
    // Narrower than one vector round, around the 32-pixel rounds, odd
    // paddings, and pictures large enough to be split between threads.
    const Case cases[] = {{1, 3, 0},   {2, 5, 1},      {31, 4, 3},      {33, 7, 0},
                          {34, 6, 2},  {35, 9, 1},     {63, 5, 13},     {66, 3, 0},
                          {97, 11, 5}, {1001, 263, 3}, {1920, 1080, 0}, {4099, 67, 1}};
    Noise noise(21);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " + " << c.padding);
        const int stride = c.width * 3 + c.padding;
        // The top row ends the buffer with no padding after it, so that a
        // read past it is caught under the address sanitizer.
        std::vector<std::uint8_t> bits(static_cast<std::size_t>(c.height - 1) * stride +
                                       static_cast<std::size_t>(c.width) * 3);
        noise.Fill(bits.data(), bits.size());
        const GreyPicture got = GreyFromBottomUpBgr(bits.data(), c.width, c.height, stride);
        ASSERT_EQ(got.width, c.width);
        ASSERT_EQ(got.height, c.height);
        EXPECT_EQ(FirstDifference(got.bytes, RowByRowReference(bits, c.width, c.height, stride)),
                  -1);
    }
}

TEST(GreyPicture, EveryColourMatchesOpenCv) {
    // 4096 x 4096 pixels: each of the 2^24 colours once.
    constexpr int kSide = 4096;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(kSide) * kSide * 3);
    for (std::size_t i = 0; i < static_cast<std::size_t>(kSide) * kSide; ++i) {
        bits[3 * i] = static_cast<std::uint8_t>(i);
        bits[3 * i + 1] = static_cast<std::uint8_t>(i >> 8);
        bits[3 * i + 2] = static_cast<std::uint8_t>(i >> 16);
    }
    const GreyPicture got = GreyFromBottomUpBgr(bits.data(), kSide, kSide, kSide * 3);
    EXPECT_EQ(FirstDifference(got.bytes, RowByRowReference(bits, kSide, kSide, kSide * 3)), -1);
}

}  // namespace
