// Every test film (make_test_films.sh) against FFmpeg's own decode of it:
// frame N drawn by AviPaint is the N-th picture of the film (turned upright
// as the ffmpeg tool turns it), stepping forward, back and after jumps, and
// it is the picture the film says it drew last (what "Seguir" tracks on);
// frames past either end draw nothing and say nothing, right after opening
// as after stepping. AVI films open as "Abrir Grafico" opens them, the
// others as "Abrir Video".
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "image/film_kinds.h"

namespace {

// One row of the film table. The sides are those after turning, so a film turned by a quarter is
// listed as 120 x 160, and they must match the .bgr reference, whose rows are cut by them.
struct TestFilm {
    const char* file;
    int width;  // upright
    int height;
    int frames;
    bool variableRate;
    bool byOutput = false;  // stamps that cannot be trusted: numbered as decoded
};

// GoogleTest finds this through the namespace of TestFilm and names the film in failure messages,
// instead of dumping the struct's bytes.
void PrintTo(const TestFilm& film, std::ostream* out) {
    *out << film.file;
}

class FilmFramesTest : public ::testing::TestWithParam<TestFilm> {
protected:
    void TearDown() override { AviClose(film); }
    std::vector<DrawnPicture> Paint(int frame) { return PaintFilm(film, frame); }
    FilmSource film;
    RecordingSink sink;
};

TEST_P(FilmFramesTest, EveryFrameIsFfmpegsOwnDecodeForwardBackAndAfterJumps) {
    const TestFilm param = GetParam();
    const Reference ref = LoadReference(param.file, param.width, param.height);
    ASSERT_EQ(ref.Frames(), param.frames);
    // Neighbouring pictures differ, so a frame off by one cannot pass.
    for (int n = 0; n + 1 < ref.Frames(); ++n)
        ASSERT_NE(std::memcmp(ref.Row(n, 0), ref.Row(n + 1, 0), ref.FrameBytes()), 0) << n;

    const std::string file = param.file;
    if (file.ends_with(".avi"))
        AviOpen(film, FilmPath(file), sink);
    else
        ASSERT_TRUE(AviOpenVideo(film, FilmPath(file), sink));
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_EQ(film.FrameRate().variable, param.variableRate);
    EXPECT_EQ(film.NumbersByOutput(), param.byOutput);

    const int last = param.frames - 1;
    const auto check = [&](int n) { ExpectReferenceDrawn(film, ref, n); };
    // Past the end before any picture is drawn, then the last one at once.
    EXPECT_TRUE(Paint(500).empty());
    EXPECT_TRUE(Paint(last + 1).empty());
    EXPECT_TRUE(Paint(-1).empty());
    check(last);
    EXPECT_TRUE(Paint(500).empty());
    check(3);
    for (int n = 0; n <= last; ++n)
        check(n);
    for (int n = last; n >= 0; --n)
        check(n);
    for (int n : {40, 5, 77, 12, 11, 13, 60, 0, 35, 71, 23, 24, 47, 79, 1, 59, 36, 25, 48, 47}) {
        if (n <= last)
            check(n);
    }
    EXPECT_TRUE(Paint(last + 1).empty());
    EXPECT_TRUE(Paint(500).empty());
    EXPECT_TRUE(Paint(-1).empty());
    check(last - 1);
    EXPECT_TRUE(sink.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Films, FilmFramesTest,
                         ::testing::Values(TestFilm{"mjpeg.avi", 160, 120, 80, false},
                                           TestFilm{"raw.avi", 160, 120, 80, false},
                                           TestFilm{"mpeg4.avi", 160, 120, 80, false},
                                           TestFilm{"mpeg4_bf.avi", 160, 120, 80, false},
                                           TestFilm{"h264.avi", 160, 120, 80, false},
                                           TestFilm{"phone_h264_bf.mp4", 160, 120, 80, false},
                                           TestFilm{"phone_hevc.mov", 160, 120, 80, false},
                                           TestFilm{"phone_vp9.mkv", 160, 120, 80, false},
                                           TestFilm{"phone_rot90.mp4", 120, 160, 80, false},
                                           TestFilm{"phone_rot180.mp4", 160, 120, 80, false},
                                           TestFilm{"phone_rot270.mp4", 120, 160, 80, false},
                                           TestFilm{"phone_edit.mp4", 160, 120, 87, false},
                                           TestFilm{"phone_vfr.mp4", 160, 120, 80, true},
                                           TestFilm{"phone_240.mp4", 160, 120, 80, false},
                                           TestFilm{"phone_cut.mkv", 160, 120, 72, false},
                                           TestFilm{"phone_av1.mkv", 160, 120, 80, false},
                                           TestFilm{"phone_mpeg4.m4v", 160, 120, 80, false},
                                           TestFilm{"phone_mjpeg.mov", 160, 120, 80, false},
                                           TestFilm{"phone_h264_nobf.mp4", 160, 120, 80, false},
                                           TestFilm{"phone_edit_nobf.mp4", 160, 120, 87, false},
                                           TestFilm{"phone_frag.mp4", 160, 120, 80, false},
                                           TestFilm{"phone_ctts_long.mp4", 160, 120, 80, false},
                                           TestFilm{"phone_negcts.mp4", 160, 120, 80, false},
                                           TestFilm{"phone_dts_mkv.mkv", 160, 120, 80, false, true},
                                           TestFilm{"phone_dts_mp4.mp4", 160, 120, 78, false,
                                                    true}),
                         [](const ::testing::TestParamInfo<TestFilm>& info) {
                             std::string name = info.param.file;
                             for (char& c : name) {
                                 if (c == '.')
                                     c = '_';
                             }
                             return name;
                         });

}  // namespace
