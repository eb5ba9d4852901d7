#include "image/picture_scaler.h"

#include "image/jpeg_reader.h"
#include "support/jpeg_writer.h"
#include "support/message_recorder.h"
#include "support/noise.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(BandWorkers, EveryBandOfEveryJobRunsOnceOnAtMostTheHelpersAndTheCaller) {
    BandWorkers workers(3);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    for (int job = 0; job < 300; ++job) {
        const int bands = job % 9;
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(bands));
        workers.Run(bands, [&](int band) {
            runs[static_cast<std::size_t>(band)].fetch_add(1);
            std::lock_guard<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
        });
        for (int b = 0; b < bands; ++b)
            ASSERT_EQ(runs[static_cast<std::size_t>(b)].load(), 1)
                << "job " << job << " band " << b;
    }
    EXPECT_LE(threads.size(), 4u);
    EXPECT_TRUE(threads.count(std::this_thread::get_id()));
}

TEST(BandWorkers, EachLaneIsOneThreadAndTheCallersIsLaneZero) {
    BandWorkers workers(3);
    std::mutex mutex;
    std::map<int, std::set<std::thread::id>> lanes;
    for (int job = 0; job < 100; ++job) {
        workers.Run(17, std::function<void(int, int)>([&](int, int lane) {
                        std::lock_guard<std::mutex> lock(mutex);
                        lanes[lane].insert(std::this_thread::get_id());
                    }));
    }
    ASSERT_FALSE(lanes.empty());
    EXPECT_GE(lanes.begin()->first, 0);
    EXPECT_LE(lanes.rbegin()->first, workers.Helpers());
    for (const auto& [lane, threads] : lanes)
        EXPECT_EQ(threads.size(), 1u) << "lane " << lane;
    ASSERT_TRUE(lanes.count(0));
    EXPECT_TRUE(lanes[0].count(std::this_thread::get_id()));
}

TEST(PictureScaler, AScalerKeptAcrossPicturesAndPlacementsScalesAsAFreshOne) {
    // What a scaler keeps between calls (spans, divisors, band sums) must
    // follow every change of picture size and placement, and survive a new
    // picture of the same size at the same placement.
    struct Step {
        int w, h;
        PicturePlacement at;
    };
    const Rect client{0, 0, 640, 400};
    const Step steps[] = {
        {1280, 720, {0.5, 0, 20, client}},
        {1280, 720, {0.5, 0, 20, client}},         // same again, new pixels
        {1280, 720, {0.375, 10.5, 3.25, client}},  // another scale
        {1000, 701, {0.375, 10.5, 3.25, client}},  // another size
        {1000, 701, {1.5, -30.25, -2, client}},    // nearest neighbour
        {1000, 701, {0.0625, 1, 1, client}},       // spans wider than the box sums
        {1280, 720, {0.5, 0, 20, client}},         // back to the first
    };
    PictureScaler kept;
    std::uint32_t seed = 7;
    for (const Step& s : steps) {
        const int stride = (s.w * 3 + 3) & ~3;
        const std::vector<std::uint8_t> rows =
            NoiseBytes(static_cast<std::size_t>(stride) * static_cast<std::size_t>(s.h), seed++);
        const PictureRows picture{rows.data(), s.w, s.h, stride, seed};
        ScaledPart got;
        ScaledPart want;
        kept.Scale(picture, s.at, got);
        PictureScaler fresh;
        fresh.Scale(picture, s.at, want);
        ASSERT_GT(want.at.Width(), 0);
        EXPECT_EQ(got.at, want.at) << s.w << "x" << s.h << " at " << s.at.scale;
        EXPECT_EQ(got.stride, want.stride);
        EXPECT_TRUE(got.rows == want.rows) << s.w << "x" << s.h << " at " << s.at.scale;
    }
}

TEST(PictureScaler, MeansOfBrightBoxesOfAnySizeAreExact) {
    // Every client pixel of a picture of one value is that value, whatever
    // box of picture pixels it covers: sums of boxes of about 257 x 255
    // (the most 16 bits hold) and beyond, tall, wide and square, of 255s and
    // of 254s, show no sum or rounding carried out of its width.
    struct Case {
        int w, h;
        PicturePlacement at;
    };
    const Rect client{0, 0, 64, 64};
    const Case cases[] = {
        {1, 4000, {1.0 / 256, 0, 0, client}},         // 1 x 256
        {1, 4000, {1.0 / 257, 0, 0, client}},         // 1 x 257
        {1, 4000, {1.0 / 257, 0.5, 0.25, client}},    // 1 x 258 where cut between
        {4000, 1, {1.0 / 257, 0.75, 0, client}},      // 258 x 1
        {256, 256, {1.0 / 16, 0, 0, client}},         // 16 x 16
        {300, 300, {1.0 / 16.03, 0.5, 0.5, client}},  // 17 x 17
        {1, 4000, {0.001, 0, 0, client}},             // 1 x 1001
        {7680, 256, {1.0 / 96, 0.3, 0.6, client}},    // a wide picture at an eighth of fit
        {4000, 4000, {1.0 / 2000, 0, 0, client}},     // 2001 x 2001
    };
    for (const std::uint8_t value : {std::uint8_t{255}, std::uint8_t{254}}) {
        for (const Case& c : cases) {
            const int stride = (c.w * 3 + 3) & ~3;
            const std::vector<std::uint8_t> rows(
                static_cast<std::size_t>(stride) * static_cast<std::size_t>(c.h), value);
            ScaledPart got;
            PictureScaler().Scale(PictureRows{rows.data(), c.w, c.h, stride, 0}, c.at, got);
            ASSERT_GT(got.at.Width(), 0);
            int wrong = 0;
            for (int y = 0; y < got.at.Height(); ++y)
                for (int x = 0; x < got.at.Width() * 3; ++x)
                    wrong += got.rows[static_cast<std::size_t>(y) * got.stride + x] != value;
            EXPECT_EQ(wrong, 0) << int{value} << " " << c.w << "x" << c.h << " at 1/"
                                << 1 / c.at.scale;
        }
    }
}

TEST(PictureScaler, APictureScaledBandByBandIsThePictureScaledWhole) {
    // Bands made in any order, on several threads or one, cut finer or
    // coarser than the client rows' spans, at scales below and above 1 and
    // on parts of the picture: the rows scaled as the bands come are those
    // of the whole picture scaled at once.
    struct Case {
        int w, h;
        PicturePlacement at;
        int bandRows;
    };
    const Rect client{0, 0, 640, 400};
    const Case cases[] = {
        {1920, 1080, {0.5333, 0, 12, client}, 64},
        {1920, 1080, {0.5333, 0, 12, client}, 16},
        {1280, 720, {0.375, 10.5, 3.25, client}, 1000},  // one band
        {1000, 701, {0.0625, 1, 1, client}, 16},         // spans over several bands
        {1000, 701, {0.01, 3, 2, client}, 48},           // a mean of many pixels
        {1000, 701, {1.5, -30.25, -2, client}, 64},      // nearest neighbour
        {333, 250, {0.7, -40.5, -60.25, client}, 32},    // part of the picture
        {333, 250, {0.5, 0, 390, client}, 32},           // a few rows at the bottom
    };
    BandWorkers workers(3);
    PictureScaler kept(1);
    std::uint32_t seed = 11;
    for (const Case& c : cases) {
        const int stride = (c.w * 3 + 3) & ~3;
        const std::vector<std::uint8_t> rows =
            NoiseBytes(static_cast<std::size_t>(stride) * static_cast<std::size_t>(c.h), seed++);
        const PictureRows picture{rows.data(), c.w, c.h, stride, seed};
        ScaledPart want;
        PictureScaler().Scale(picture, c.at, want);
        ASSERT_GT(want.at.Width(), 0);
        std::vector<int> tops;
        for (int top = 0; top < c.h; top += c.bandRows)
            tops.push_back(top);
        tops.push_back(c.h);
        const int bands = static_cast<int>(tops.size()) - 1;
        for (const bool threads : {true, false}) {
            ScaledPart got;
            ASSERT_TRUE(kept.BeginBands(picture, c.at, got, tops, workers.Helpers() + 1));
            if (threads) {
                workers.Run(bands, std::function<void(int, int)>([&](int band, int lane) {
                                kept.BandMade(picture, got, band, lane);
                            }));
            } else {
                // Last band first, then every other one.
                for (int b = bands - 1; b >= 0; b -= 2)
                    kept.BandMade(picture, got, b, 0);
                for (int b = bands - 2; b >= 0; b -= 2)
                    kept.BandMade(picture, got, b, 0);
            }
            EXPECT_EQ(got.at, want.at) << c.w << "x" << c.h << " at " << c.at.scale;
            EXPECT_EQ(got.stride, want.stride);
            EXPECT_TRUE(got.rows == want.rows)
                << c.w << "x" << c.h << " at " << c.at.scale << " in bands of " << c.bandRows
                << (threads ? " on threads" : " on one");
        }
    }
    // A cut that is not of the picture is refused.
    const std::vector<std::uint8_t> rows = NoiseBytes(300 * 100, 3);
    ScaledPart part;
    EXPECT_FALSE(kept.BeginBands(PictureRows{rows.data(), 100, 100, 300, 1},
                                 PicturePlacement{0.5, 0, 0, client}, part, {0, 50, 99}, 1));
}

}  // namespace

namespace {

TEST(ScalingWhileMade, AJpegScaledWhileDecodedIsTheDecodedPictureScaled) {
    // Colour and grey (decoded row by row), then a file that is no JPEG:
    // nothing scaled is left for it.
    TempFolder folder;
    RecordingSink sink;
    ScalingWhileMade scaling;
    const PicturePlacement at{0.4375, 3.5, -2.25, Rect{0, 0, 300, 200}};
    int index = 0;
    for (int components : {3, 1, 3}) {
        const int w = 601, h = 333;
        std::vector<std::uint8_t> samples =
            NoiseBytes(static_cast<std::size_t>(w) * h * components, 40u + components);
        JpegSettings settings;
        settings.components = components;
        const std::string path = folder / ("picture" + std::to_string(index++) + ".jpg");
        ASSERT_TRUE(WriteJpeg(path, w, h, samples, settings));
        scaling.ScaleTo(at);
        int width = 0, height = 0;
        const PixelBlock pixels =
            ReadJpegAsDib(path, width, height, sink, nullptr, nullptr, &scaling);
        ASSERT_TRUE(pixels);
        ScaledPart want;
        PictureScaler fresh;
        fresh.Scale(PictureRows{pixels.get(), width, height, width * 3, 0}, at, want);
        const ScaledPart* got = scaling.Scaled(at);
        ASSERT_NE(got, nullptr) << components;
        EXPECT_EQ(got->at, want.at);
        EXPECT_TRUE(got->rows == want.rows) << components;
        EXPECT_EQ(scaling.Scaled(PicturePlacement{0.5, 0, 0, at.client}), nullptr);
    }
    EXPECT_EQ(scaling.Count(), 3);
    const std::string junk = folder / "junk.jpg";
    WriteRawFile(junk, "no picture at all");
    scaling.ScaleTo(at);
    int width = 0, height = 0;
    EXPECT_FALSE(ReadJpegAsDib(junk, width, height, sink, nullptr, nullptr, &scaling));
    EXPECT_EQ(scaling.Scaled(at), nullptr);
    EXPECT_EQ(scaling.Count(), 3);
}

}  // namespace
