// Buffer operations of the still picture.
#include <gtest/gtest.h>

#include <vector>

#include "image/dib_image.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The second swap must bring the original bytes back, which the first and last byte stand for.
TEST(DibImageTest, SwapRedBlueExchangesFirstAndThirdByte) {
    Bytes b = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};  // 3 x 2
    ASSERT_TRUE(SwapRedBlue(b.data(), 3, 2));
    EXPECT_EQ(b, (Bytes{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13, 18, 17, 16}));
    ASSERT_TRUE(SwapRedBlue(b.data(), 3, 2));
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[17], 18);
}

// A size of zero is a success with nothing to do, while a null buffer with a real size is a
// failure. Flipping a single row also succeeds and leaves it as it was.
TEST(DibImageTest, EmptySizesChangeNothing) {
    Bytes b = {1, 2, 3};
    EXPECT_TRUE(SwapRedBlue(b.data(), 0, 1));
    EXPECT_TRUE(SwapRedBlue(b.data(), 1, 0));
    EXPECT_TRUE(FlipRows(b.data(), 3, 1));
    EXPECT_EQ(b, (Bytes{1, 2, 3}));
    EXPECT_FALSE(SwapRedBlue(nullptr, 1, 1));
    EXPECT_FALSE(FlipRows(nullptr, 3, 2));
}

// With three rows the middle one stays in place; with four, both pairs change places. The bytes
// inside a row keep their order.
TEST(DibImageTest, FlipRowsReversesRowOrder) {
    Bytes odd = {1, 1, 2, 2, 3, 3};
    ASSERT_TRUE(FlipRows(odd.data(), 2, 3));
    EXPECT_EQ(odd, (Bytes{3, 3, 2, 2, 1, 1}));
    Bytes even = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(FlipRows(even.data(), 2, 4));
    EXPECT_EQ(even, (Bytes{7, 8, 5, 6, 3, 4, 1, 2}));
}

TEST(DibImageTest, AlignedCopyPadsRowsToFourBytes) {
    Bytes three(9 * 2);
    for (std::size_t i = 0; i < three.size(); ++i)
        three[i] = static_cast<std::uint8_t>(i + 1);
    int stride = -1;
    PixelBlock copy = MakeAlignedCopy(three.data(), 3, 2, stride);
    ASSERT_TRUE(copy);
    // A row of 9 bytes is rounded up to 12, so the second row starts at byte 12 of the copy.
    EXPECT_EQ(stride, 12);
    EXPECT_EQ(Bytes(copy.get(), copy.get() + 9), Bytes(three.begin(), three.begin() + 9));
    EXPECT_EQ(Bytes(copy.get() + 12, copy.get() + 21), Bytes(three.begin() + 9, three.end()));

    // Four pixels already take 12 bytes, so the copy equals the source.
    Bytes four(12 * 2, 7);
    stride = -1;
    copy = MakeAlignedCopy(four.data(), 4, 2, stride);
    ASSERT_TRUE(copy);
    EXPECT_EQ(stride, 12);
    EXPECT_EQ(Bytes(copy.get(), copy.get() + 24), four);

    // Reset so that the 12 from the call before cannot pass for this result: one pixel, 3 bytes,
    // gives 4.
    stride = -1;
    copy = MakeAlignedCopy(four.data(), 1, 1, stride);
    EXPECT_EQ(stride, 4);

    stride = 99;
    EXPECT_FALSE(MakeAlignedCopy(nullptr, 3, 2, stride));
    EXPECT_EQ(stride, 99);  // left alone
}

}  // namespace
