// The film module on AVI films: odd sizes, packed chroma, dropped frames,
// numbering by position, placement, sound and too many streams. What holds
// for every kind of film is in film_kinds_test; every frame of every test
// film, stepped and jumped to, in film_frames_test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "image/film_kinds.h"

namespace {

// The film under test, one for the whole test program like the view's.
FilmSource& Film() {
    static FilmSource film;
    return film;
}

std::vector<DrawnPicture> Paint(int frame, Rect client = Rect{0, 0, 800, 600}) {
    return PaintFilm(Film(), frame, client);
}

class FilmModuleTest : public ::testing::Test {
protected:
    void TearDown() override { AviClose(Film()); }
    RecordingSink sink;
};

// Sizes where swscale's vector code stores past the last pixel of a row (a
// width of 16 n + 10, tiny pictures): the pictures are still FFmpeg's own,
// and nothing outside the picture's memory is touched (run under valgrind or
// AddressSanitizer to see the latter).
struct OddFilm {
    const char* codec;
    int width;
    int height;
};

void PrintTo(const OddFilm& film, std::ostream* out) {
    *out << film.codec << " " << film.width << "x" << film.height;
}

class OddSizeFilmTest : public FilmModuleTest, public ::testing::WithParamInterface<OddFilm> {};

TEST_P(OddSizeFilmTest, PicturesAreFfmpegsOwnDecode) {
    const OddFilm film = GetParam();
    char name[64];
    std::snprintf(name, sizeof name, "odd_%s_%dx%d", film.codec, film.width, film.height);
    const Reference ref = LoadReference(name, film.width, film.height);
    ASSERT_EQ(ref.Frames(), 5) << name;
    AviOpen(Film(), FilmPath(std::string(name) + ".avi"), sink);
    for (int n : {0, 1, 2, 3, 4, 2, 0, 4}) {
        ASSERT_NO_FATAL_FAILURE(ExpectReferenceDrawn(Film(), ref, n));
        EXPECT_GE(Film().LastDrawn()->stride, film.width * 3);
    }
    EXPECT_TRUE(Paint(5).empty());
    EXPECT_TRUE(sink.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, OddSizeFilmTest,
                         ::testing::Values(OddFilm{"mpeg4", 330, 240}, OddFilm{"mjpeg", 330, 240},
                                           OddFilm{"yuv420p", 330, 240}, OddFilm{"h264", 330, 240},
                                           OddFilm{"mpeg4", 2, 2}, OddFilm{"mjpeg", 2, 2},
                                           OddFilm{"yuv420p", 2, 2}, OddFilm{"h264", 2, 2},
                                           OddFilm{"mpeg4", 6, 4}, OddFilm{"mjpeg", 6, 4},
                                           OddFilm{"yuv420p", 6, 4}, OddFilm{"h264", 6, 4}),
                         [](const ::testing::TestParamInfo<OddFilm>& info) {
                             return std::string(info.param.codec) + "_" +
                                    std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// Films whose first pictures are flat and whose format is filtered across
// rows: whatever the conversion does in parallel must still give FFmpeg's
// pictures, at the edges between the parts too.
TEST_F(FilmModuleTest, PackedChromaFilmsAfterFlatPicturesAreFfmpegsOwnDecode) {
    for (const char* format : {"yuyv422", "uyvy422"}) {
        const std::string name = std::string("band_") + format;
        const Reference ref = LoadReference(name, 320, 240);
        ASSERT_EQ(ref.Frames(), 10) << name;
        AviOpen(Film(), FilmPath(name + ".avi"), sink);
        SCOPED_TRACE(name);
        for (int n : {0, 5, 4, 3, 9, 8, 2, 6, 7, 1})
            ExpectReferenceDrawn(Film(), ref, n);
        AviClose(Film());
    }
    EXPECT_TRUE(sink.shown.empty());
}

// Films with dropped frames (empty chunks at 10..14 of 50): frame N is the
// picture at stream position N, a dropped frame shows the one before it, as
// FFmpeg's constant-rate decode does.
TEST_F(FilmModuleTest, DroppedFramesShowThePictureBeforeAndKeepTheClock) {
    for (const char* name : {"dropped_mjpeg", "dropped_mpeg4"}) {
        SCOPED_TRACE(name);
        const Reference ref = LoadReference(name, 176, 144);
        ASSERT_EQ(ref.Frames(), 50);
        const std::size_t frameBytes = ref.bytes.size() / 50;
        for (int n = 10; n <= 14; ++n)
            ASSERT_EQ(std::memcmp(ref.Row(n, 0), ref.Row(9, 0), frameBytes), 0) << n;
        ASSERT_NE(std::memcmp(ref.Row(15, 0), ref.Row(9, 0), frameBytes), 0);

        AviOpen(Film(), FilmPath(std::string(name) + ".avi"), sink);
        for (int n = 0; n < 50; ++n)
            ExpectReferenceDrawn(Film(), ref, n);
        for (int n = 49; n >= 0; --n)
            ExpectReferenceDrawn(Film(), ref, n);
        for (int n : {40, 12, 30, 15, 9, 14, 49, 10, 16, 0, 13, 29, 11})
            ExpectReferenceDrawn(Film(), ref, n);
        EXPECT_TRUE(Paint(50).empty());
        AviClose(Film());
    }
    EXPECT_TRUE(sink.shown.empty());
}

// Whether a film is numbered by stream position or by counting pictures.
TEST(FilmReaderTest, OnlyFilmsWithoutReorderingAreNumberedByPosition) {
    for (auto [name, byPosition] : {std::pair{"mjpeg", true},
                                    {"raw", true},
                                    {"mpeg4", true},
                                    {"dropped_mpeg4", true},
                                    {"mpeg4_bf", false},
                                    {"h264", false}}) {
        FilmReader film;
        ASSERT_TRUE(film.Open(FilmPath(std::string(name) + ".avi")));
        ASSERT_TRUE(film.PrepareFirstStream());
        EXPECT_EQ(film.NumbersByPosition(), byPosition) << name;
    }
}

TEST_F(FilmModuleTest, FilmIsCentredAtItsNaturalSize) {
    AviOpen(Film(), FilmPath("large.avi"), sink);
    auto drawn = Paint(0, Rect{0, 0, 800, 600});
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].x, 240);
    EXPECT_EQ(drawn[0].y, 180);
    EXPECT_EQ(drawn[0].width, 320);
    EXPECT_EQ(drawn[0].height, 240);
    // Odd client extents: the halves truncate.
    drawn = Paint(1, Rect{0, 0, 801, 599});
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].x, 400 - 160);
    EXPECT_EQ(drawn[0].y, 299 - 120);
    // A client narrower than the film puts the corner left of the view.
    drawn = Paint(2, Rect{0, 0, 100, 100});
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].x, 50 - 160);
    EXPECT_EQ(drawn[0].y, 50 - 120);
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(FilmModuleTest, PicturesScaledAheadAreThePicturesScaledAsTheyAreDrawn) {
    // Forward steps at one placement, then at another (a zoom), then back
    // steps: every picture the read-ahead gives scaled is, byte for byte,
    // what scaling the picture itself to that placement gives.
    for (const char* name : {"h264.avi", "mpeg4.avi"}) {
        AviOpen(Film(), FilmPath(name), sink);
        int scaled = 0;
        auto step = [&](int frame, const PicturePlacement& at) {
            Film().ScaleFor(at);
            const DrawnFilmPicture* drawn = AviFrame(Film(), frame);
            ASSERT_NE(drawn, nullptr) << name << " frame " << frame;
            if (drawn->scaled == nullptr)
                return;
            ++scaled;
            ScaledPart want;
            PictureScaler scaler;
            scaler.Scale(PictureRows{drawn->bits, drawn->width, drawn->height, drawn->stride, 0},
                         at, want);
            EXPECT_EQ(drawn->scaled->at, want.at) << name << " frame " << frame;
            EXPECT_EQ(drawn->scaled->stride, want.stride);
            EXPECT_TRUE(drawn->scaled->rows == want.rows) << name << " frame " << frame;
        };
        const PicturePlacement fit{0.625, 0.5, 12.25, Rect{0, 0, 200, 180}};
        const PicturePlacement zoomed{1.5, -40.25, -7, Rect{0, 0, 200, 180}};
        for (int f = 0; f < 30; ++f)
            step(f, fit);
        for (int f = 30; f < 50; ++f)
            step(f, zoomed);
        for (int f = 49; f > 35; --f)
            step(f, zoomed);
        EXPECT_GT(scaled, 0) << name;
        EXPECT_GT(Film().ScaledAhead(), 0) << name;
        // Drawn as they are: nothing more is scaled ahead.
        Film().ScaleFor(PicturePlacement{0.0, 0.0, 0.0, Rect{}});
        Film().WaitForReadAhead();
        const int before = Film().ScaledAhead();
        for (int f = 36; f < 60; ++f) {
            const DrawnFilmPicture* drawn = AviFrame(Film(), f);
            ASSERT_NE(drawn, nullptr);
            EXPECT_EQ(drawn->scaled, nullptr);
        }
        // A client area whose scaled pictures would take too much memory:
        // nothing is scaled ahead either.
        const PicturePlacement huge{1.5, 0, 0, Rect{0, 0, 16000, 9000}};
        for (int f = 60; f < 70; ++f) {
            Film().ScaleFor(huge);
            const DrawnFilmPicture* drawn = AviFrame(Film(), f);
            ASSERT_NE(drawn, nullptr);
            EXPECT_EQ(drawn->scaled, nullptr);
        }
        Film().WaitForReadAhead();
        EXPECT_EQ(Film().ScaledAhead(), before) << name;
        AviClose(Film());
    }
    EXPECT_TRUE(sink.shown.empty());
}

// Reference picture `n` scaled to `at`.
ScaledPart ReferenceScaled(const Reference& ref, int n, const PicturePlacement& at) {
    std::vector<std::uint8_t> rows(ref.FrameBytes());
    const std::size_t rowBytes = static_cast<std::size_t>(ref.width) * 3;
    for (int y = 0; y < ref.height; ++y)
        std::memcpy(rows.data() + static_cast<std::size_t>(ref.height - 1 - y) * rowBytes,
                    ref.Row(n, y), rowBytes);
    ScaledPart part;
    PictureScaler scaler;
    scaler.Scale(PictureRows{rows.data(), ref.width, ref.height, static_cast<int>(rowBytes), 0}, at,
                 part);
    return part;
}

TEST_F(FilmModuleTest, RowsLeftUnmadeWhenScaledAheadAreFfmpegsPictureWhenAskedFor) {
    // Drawn scaled down as the view draws it, a picture read ahead comes
    // scaled with its rows left unmade; asked for (tracking, printing) they
    // are made, and they and the scaled picture are FFmpeg's picture,
    // after steps forward and back and jumps, for films whose pictures are
    // kept converted for the way back (key frames only) and others.
    const PicturePlacement fit{0.625, 0.5, 12.25, Rect{0, 0, 200, 180}};
    for (const char* name : {"h264.avi", "mpeg4.avi", "mjpeg.avi"}) {
        SCOPED_TRACE(name);
        const Reference ref = LoadReference(name);
        ASSERT_EQ(ref.Frames(), 80);
        AviOpen(Film(), FilmPath(name), sink);
        Film().ScaleFor(fit);
        int unmade = 0;
        // Draws `frame`; with `ask`, its rows are asked for after (LastDrawn,
        // or AviFrame as printing does).
        enum class Ask { No, LastDrawn, Print };
        auto draw = [&](int frame, Ask ask) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            const DrawnFilmPicture* drawn = AviFrameToDraw(Film(), frame);
            ASSERT_NE(drawn, nullptr);
            EXPECT_EQ(drawn->frame, frame);
            if (drawn->bits == nullptr) {
                ++unmade;
                ASSERT_NE(drawn->scaled, nullptr);
            } else {
                EXPECT_TRUE(IsReferenceRows(drawn->bits, drawn->width, drawn->height, drawn->stride,
                                            ref, frame));
            }
            if (drawn->scaled != nullptr) {
                const ScaledPart want = ReferenceScaled(ref, frame, fit);
                EXPECT_EQ(drawn->scaled->at, want.at);
                EXPECT_TRUE(drawn->scaled->rows == want.rows);
            }
            if (ask == Ask::No)
                return;
            const DrawnFilmPicture* rows =
                ask == Ask::LastDrawn ? Film().LastDrawn() : AviFrame(Film(), frame);
            ASSERT_NE(rows, nullptr);
            EXPECT_EQ(rows->frame, frame);
            EXPECT_TRUE(
                IsReferenceRows(rows->bits, rows->width, rows->height, rows->stride, ref, frame));
        };
        for (int f = 0; f < 12; ++f)
            draw(f, Ask::No);
        for (int f = 11; f >= 0; --f)
            draw(f, Ask::LastDrawn);
        for (int f = 1; f < 40; ++f)
            draw(f, f % 3 == 0 ? Ask::LastDrawn : (f % 7 == 0 ? Ask::Print : Ask::No));
        for (int f = 39; f >= 30; --f)
            draw(f, Ask::LastDrawn);
        for (int f = 30; f < 45; ++f)
            draw(f, Ask::No);
        draw(70, Ask::No);  // a jump
        for (int f = 71; f < 80; ++f)
            draw(f, f == 75 ? Ask::Print : Ask::No);
        draw(79, Ask::LastDrawn);
        for (int f = 78; f >= 72; --f)
            draw(f, Ask::LastDrawn);
        draw(5, Ask::No);  // a jump back
        for (int f = 6; f < 20; ++f)
            draw(f, Ask::No);
        draw(19, Ask::Print);
        EXPECT_GT(unmade, 0);
        AviClose(Film());
    }
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(FilmModuleTest, FilmWithSoundOpensSilentlyAndDrawsNothing) {
    AviOpen(Film(), FilmPath("sound.avi"), sink);
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_TRUE(Paint(0).empty());
    EXPECT_TRUE(Paint(3).empty());
}

TEST_F(FilmModuleTest, MoreStreamsThanTheTableHolds) {
    AviOpen(Film(), FilmPath("many.avi"), sink);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Exceeded maximum number of streams");
    EXPECT_EQ(sink.shown[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(sink.shown[0].caption, "");
    EXPECT_TRUE(Paint(0).empty());  // more than one stream: never drawn
}

}  // namespace
