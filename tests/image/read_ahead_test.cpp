// The read-ahead's helpers on a jump forward: a step to a picture a few
// ahead waits only for that picture, not for the helpers to convert or scale
// the pictures it steps over.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

#include "image/film_decoder.h"
#include "image/film_reference.h"
#include "image/read_ahead.h"

namespace {

class RecordingKeeper : public PictureKeeper {
public:
    void KeepDecoded(int number, AVFrame*& frame) override {
        decoded.push_back(number);
        av_frame_free(&frame);
    }
    void KeepConverted(int number, PictureBlock&) override { converted.push_back(number); }
    std::vector<int> decoded;
    std::vector<int> converted;
};

// Holds a helper at the first picture of one kind of work until released,
// and records the pictures each helper starts on.
class HeldHelper {
public:
    explicit HeldHelper(ReadAhead::Work held) : m_held(held) {}
    void Before(ReadAhead::Work work, int number) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (work != m_held)
            return;
        m_started.push_back(number);
        if (m_started.size() > 1)
            return;
        m_cond.notify_all();
        m_cond.wait(lock, [this] { return m_released; });
    }
    // The first picture the helper was held at.
    int WaitUntilHeld() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cond.wait(lock, [this] { return !m_started.empty(); });
        return m_started.front();
    }
    void Release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_cond.notify_all();
    }
    std::vector<int> Started() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_started;
    }

private:
    ReadAhead::Work m_held;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<int> m_started;
    bool m_released = false;
};

struct JumpCase {
    const char* name;
    ReadAhead::Work held;
};

void PrintTo(const JumpCase& c, std::ostream* out) {
    *out << c.name;
}

class FilmReadAheadJumpTest : public ::testing::TestWithParam<JumpCase> {};

TEST_P(FilmReadAheadJumpTest, AJumpWaitsOnlyForThePictureItTakes) {
    const JumpCase c = GetParam();
    FilmDecoder decoder;
    ASSERT_TRUE(decoder.Open(FilmPath("mpeg4.avi")));
    ASSERT_TRUE(decoder.OpenFirstStream(0, 0, FilmReader::kFilmBudgetBytes));
    const int w = decoder.DeclaredWidth();
    const int h = decoder.DeclaredHeight();
    RecordingKeeper keeper;
    HeldHelper helper(c.held);
    const PicturePlacement at{0.5, 0.0, 0.0, Rect{0, 0, w / 2, h / 2}};
    {
        ReadAhead ahead(decoder, keeper);
        ahead.SetBeforeWork([&](ReadAhead::Work work, int number) { helper.Before(work, number); });
        ASSERT_TRUE(ahead.MakeSlots(6, w, h, true));
        if (c.held == ReadAhead::Work::Conversion) {
            // Picture 0 is held in conversion, 1 to 4 are decoded behind it.
            ahead.ScaleFor(at);
            ASSERT_TRUE(ahead.Start(0, 5));
        } else {
            // Pictures 0 to 4 converted, unscaled; then the view zooms out and
            // picture 0 is held in scaling.
            ASSERT_TRUE(ahead.Start(0, 5));
            ahead.WaitUntilIdle();
            ASSERT_EQ(ahead.Conversions(), 5);
            ahead.ScaleFor(at);
        }
        ASSERT_EQ(helper.WaitUntilHeld(), 0);

        // A jump to picture 4 on another thread; released once it waits.
        AVFrame* frame = nullptr;
        bool converted = false;
        bool taken = false;
        // Set once the jump returns: a take served without waiting (another
        // helper may finish picture 4 first) ends the loop too.
        std::atomic<bool> returned{false};
        std::thread jump([&] {
            taken = ahead.Take(4, -1, 5, frame, converted);
            returned = true;
        });
        while (ahead.Awaited() != 4 && !returned)
            std::this_thread::yield();
        helper.Release();
        jump.join();

        ASSERT_TRUE(taken);
        EXPECT_TRUE(converted);
        ASSERT_NE(frame, nullptr);
        av_frame_free(&frame);
        ASSERT_NE(ahead.ShownScaled(at), nullptr);
        // The held picture, then straight the one taken.
        ASSERT_GE(helper.Started().size(), 2u);
        EXPECT_EQ(helper.Started()[0], 0);
        EXPECT_EQ(helper.Started()[1], 4);
        // The pictures stepped over went on for the way back, converted or not.
        EXPECT_EQ(keeper.decoded, (std::vector<int>{0, 1, 2, 3}));
        ahead.Stop();
    }
}

INSTANTIATE_TEST_SUITE_P(Helpers, FilmReadAheadJumpTest,
                         ::testing::Values(JumpCase{"conversion", ReadAhead::Work::Conversion},
                                           JumpCase{"scaling", ReadAhead::Work::Scaling}),
                         [](const ::testing::TestParamInfo<JumpCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
