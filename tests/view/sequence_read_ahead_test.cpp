// Stepping through a numbered sequence whose next members are read ahead:
// each step shows what the member's file holds at the time of the step,
// scaled as the view shows it, and says what a read of it says.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "image/bmp_reader.h"
#include "image/jpeg_reader.h"
#include "support/bmp_writer.h"
#include "support/canvases.h"
#include "support/jpeg_writer.h"
#include "support/message_recorder.h"
#include "support/noise.h"
#include "support/temp_folder.h"
#include "support/view_fixture.h"
#include "view/commands.h"

namespace {

constexpr int kW = 120;
constexpr int kH = 80;

std::vector<std::uint8_t> Samples(std::uint32_t seed, int w, int h) {
    std::vector<std::uint8_t> s(static_cast<std::size_t>(w) * h * 3);
    Noise noise(seed);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::uint8_t>((i / 3 % 230) ^ (noise.Next() >> 3));
    return s;
}

class SequenceReadAheadTest : public ViewTest, public ::testing::WithParamInterface<bool> {
protected:
    bool Jpeg() const { return GetParam(); }
    std::string Member(int n) const {
        char name[32];
        std::snprintf(name, sizeof name, "salto%03d.%s", n, Jpeg() ? "jpg" : "bmp");
        return folder / name;
    }
    void Write(int n, std::uint32_t seed, int w = kW, int h = kH) const {
        const std::string path = Member(n);
        ASSERT_TRUE(Jpeg() ? WriteJpeg(path, w, h, Samples(seed, w, h))
                           : WriteBmp(path, w, h, Samples(seed, w, h)));
    }
    // The view is smaller than the pictures: they are shown fitted, scaled.
    void Open(int n) {
        platform.client = Rect{0, 0, 90, 70};
        platform.QueuePath("OpenGraphic", true, Member(n));
        view->OnCommand(cmd::kOpenGraphic);
        Paint();
    }
    // A step once the read-ahead has read what it was asked for.
    void Step(int command) {
        view->m_stillAhead.WaitUntilIdle();
        view->OnCommand(command);
        Paint();
    }
    // The picture held is member n as its file now holds it.
    void ExpectHolds(int n, const std::string& when, PixelBlock& want, int& w, int& h) {
        ASSERT_EQ(view->m_imageOpenPath, Member(n)) << when;
        RecordingSink sink;
        BmpReader bmp;
        want =
            Jpeg() ? ReadJpegAsDib(Member(n), w, h, sink) : bmp.ReadBmpAsDib(Member(n), w, h, sink);
        ASSERT_TRUE(want) << when;
        ASSERT_TRUE(view->m_pixels) << when;
        ASSERT_EQ(view->m_imageWidth, w) << when;
        ASSERT_EQ(view->m_imageHeight, h) << when;
        ASSERT_EQ(
            std::memcmp(view->m_pixels.get(), want.get(), static_cast<std::size_t>(w) * h * 3), 0)
            << when;
    }
    // ... and it is drawn as that picture scaled to the view.
    void ExpectShows(int n, const std::string& when) {
        PixelBlock want;
        int w = 0, h = 0;
        ExpectHolds(n, when, want, w, h);
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_LT(view->m_viewTransform.scale, 1.0) << when;
        view->FullRedraw();
        PictureCanvas canvas;
        platform.repaint.PaintPending([&](const RepaintArea&) { view->OnDraw(canvas); });
        ASSERT_EQ(canvas.pictures.size(), 1u) << when;
        const DrawnPicture& drawn = canvas.pictures[0];
        ScaledPart scaled;
        ScaledPicture::Build(PictureRows{want.get(), w, h, w * 3, 0}, view->m_viewTransform,
                             platform.ClientRect(), scaled);
        ASSERT_EQ((Rect{drawn.x, drawn.y, drawn.x + drawn.width, drawn.y + drawn.height}),
                  scaled.at)
            << when;
        for (int row = 0; row < drawn.height; ++row) {
            ASSERT_EQ(
                std::memcmp(drawn.bits.data() + static_cast<std::size_t>(row) * drawn.stride,
                            scaled.rows.data() + static_cast<std::size_t>(row) * scaled.stride,
                            static_cast<std::size_t>(drawn.width) * 3),
                0)
                << when << " row " << row;
        }
    }
    std::string CantOpen(int n) const {
        return Jpeg() ? "JPEG :\nCan't open " + Member(n) + "\n"
                      : "Can't open file for reading :\n" + Member(n);
    }
    TempFolder folder;
};

TEST_P(SequenceReadAheadTest, StepsForwardAndBackShowEachMemberAsItsFileHoldsIt) {
    for (int n = 1; n <= 6; ++n)
        Write(n, static_cast<std::uint32_t>(n));
    Open(1);
    ExpectShows(1, "opened");
    for (int n = 2; n <= 6; ++n) {
        Step(cmd::kNextImage);
        ExpectShows(n, "forward to " + std::to_string(n));
    }
    for (int n = 5; n >= 1; --n) {
        Step(cmd::kPreviousImage);
        ExpectShows(n, "back to " + std::to_string(n));
    }
    // Every step took a member read ahead (or the one just left).
    EXPECT_EQ(view->m_stillAhead.Taken(), 10);
}

// A member changed on disk after it was read ahead shows its new content;
// one removed says so as a read of it does.
TEST_P(SequenceReadAheadTest, AMemberChangedOnDiskBetweenStepsShowsWhatItNowHolds) {
    namespace fs = std::filesystem;
    struct Change {
        const char* name;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"rewritten, same size, its time put back",
         [&] {
             const auto when = fs::last_write_time(Member(2));
             Write(2, 1234);
             fs::last_write_time(Member(2), when);
         }},
        {"replaced by a picture of another size",
         [&] {
             Write(9, 4321, kW + 16, kH + 8);
             fs::rename(Member(9), Member(2));
         }},
    };
    for (const Change& c : changes) {
        for (int n = 1; n <= 3; ++n)
            Write(n, static_cast<std::uint32_t>(n));
        view = std::make_unique<CVorView>(platform);
        Open(1);
        view->m_stillAhead.WaitUntilIdle();
        c.make();
        Step(cmd::kNextImage);
        ExpectShows(2, c.name);
        // The member left and stepped back to is still the file it was.
        Step(cmd::kNextImage);
        ExpectShows(3, c.name);
        Step(cmd::kPreviousImage);
        ExpectShows(2, c.name);
        Step(cmd::kPreviousImage);
        ExpectShows(1, c.name);
    }
}

TEST_P(SequenceReadAheadTest, AMemberRemovedAfterItWasReadAheadIsReportedMissing) {
    for (int n = 1; n <= 3; ++n)
        Write(n, static_cast<std::uint32_t>(n));
    Open(1);
    view->m_stillAhead.WaitUntilIdle();
    std::filesystem::remove(Member(2));
    platform.ExpectMessage(CantOpen(2));
    Step(cmd::kNextImage);
    EXPECT_FALSE(view->m_pixels);
    EXPECT_EQ(view->m_imageOpenPath, Member(2));
    // The step after it goes on to the member after the missing one.
    Step(cmd::kNextImage);
    ExpectShows(3, "after the missing member");
}

TEST_P(SequenceReadAheadTest, StepsPastTheEndsSayTheMemberIsMissingAndComeBack) {
    for (int n = 1; n <= 3; ++n)
        Write(n, static_cast<std::uint32_t>(n));
    Open(2);
    Step(cmd::kNextImage);
    ExpectShows(3, "last");
    platform.ExpectMessage(CantOpen(4));
    Step(cmd::kNextImage);
    EXPECT_FALSE(view->m_pixels);
    Step(cmd::kPreviousImage);
    ExpectShows(3, "back from past the end");
    Step(cmd::kPreviousImage);
    Step(cmd::kPreviousImage);
    ExpectShows(1, "first");
    platform.ExpectMessage(CantOpen(0));
    Step(cmd::kPreviousImage);
    EXPECT_FALSE(view->m_pixels);
    // A member that appears once the sequence was read past is read then.
    Write(4, 44);
    Step(cmd::kNextImage);
    ExpectShows(1, "forward from before the start");
    Step(cmd::kNextImage);
    Step(cmd::kNextImage);
    Step(cmd::kNextImage);
    ExpectShows(4, "a member written after the start");
}

// What the reader says about a member (a cut JPEG still shows, with a
// warning; a cut BMP is refused) is said each time it is stepped to, though
// the read-ahead read it first.
TEST_P(SequenceReadAheadTest, AMemberTheReaderHasSomethingToSayAboutSaysSoEachTimeSteppedTo) {
    for (int n = 1; n <= 3; ++n)
        Write(n, static_cast<std::uint32_t>(n));
    std::string cut = ReadFile(Member(2));
    cut.resize(cut.size() * 2 / 3);
    WriteRawFile(Member(2), cut);
    const std::string said = Jpeg() ? "Premature end of JPEG file" : "Read Error";
    Open(1);
    for (int n : {2, 3}) {
        view->m_stillAhead.WaitUntilIdle();
        if (n == 2)
            platform.ExpectMessage(said);
        Step(cmd::kNextImage);
    }
    ExpectShows(3, "after the cut member");
    platform.ExpectMessage(said);
    Step(cmd::kPreviousImage);
    EXPECT_EQ(platform.messages, (std::vector<std::string>{said, said}));
    // A cut JPEG shows what the library made of it; a cut BMP nothing.
    EXPECT_EQ(view->m_pixels != nullptr, Jpeg());
}

TEST_P(SequenceReadAheadTest, ClosingTheGraphicDropsWhatWasReadAhead) {
    for (int n = 1; n <= 4; ++n)
        Write(n, static_cast<std::uint32_t>(n));
    Open(1);
    view->m_stillAhead.WaitUntilIdle();
    EXPECT_GT(view->m_stillAhead.HeldBytes(), 0);
    view->OnCommand(cmd::kCloseGraphic);
    EXPECT_EQ(view->m_stillAhead.HeldBytes(), 0);
    // Stepping from the remembered name reads the member itself.
    Write(2, 222);
    // (With no source open the picture is held but not fitted.)
    Step(cmd::kNextImage);
    PixelBlock held;
    int w = 0, h = 0;
    ExpectHolds(2, "stepped to after closing", held, w, h);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SequenceReadAheadTest, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Jpeg" : "Bmp"); });

}  // namespace
