// What holds for both kinds of film alike: what the reader decodes for a
// step, a step back and a jump, files that are not one film, and closing.
// Every frame of every test film, and frames past the end, are in
// film_frames_test.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "image/film_kinds.h"
#include "support/temp_folder.h"

namespace {

class FilmKindTest : public ::testing::TestWithParam<FilmKind> {};

// A film of a kind's `stepped` list, opened in a reader as that kind opens.
struct SteppedFilm {
    const FilmKind* kind;
    std::string name;
};

void PrintTo(const SteppedFilm& film, std::ostream* out) {
    *out << film.kind->name << " " << film.name;
}

std::vector<SteppedFilm> SteppedFilms() {
    std::vector<SteppedFilm> films;
    for (const FilmKind* kind : {&AviFilms(), &PhoneFilms()})
        for (const std::string& name : kind->stepped)
            films.push_back(SteppedFilm{kind, name});
    return films;
}

class SteppedFilmTest : public ::testing::TestWithParam<SteppedFilm> {
protected:
    void SetUp() override { ASSERT_TRUE(OpenAsKind(film, *GetParam().kind, GetParam().name)); }
    FilmReader film;
};

// Forward steps decode one picture, steps back come from the cache and a
// jump seeks to the key frame before it instead of decoding from where the
// decoder stands.
// (The counters are read once the read-ahead rests: it goes on meanwhile.)
TEST_P(SteppedFilmTest, StepsDecodeOnlyWhatTheyNeed) {
    ASSERT_NE(film.Frame(10), nullptr);
    film.WaitUntilIdle();
    int decodes = film.DecodeCount();
    ASSERT_NE(film.Frame(11), nullptr);
    film.WaitUntilIdle();
    EXPECT_EQ(film.DecodeCount(), decodes + 1);

    int seeks = film.SeekCount();
    decodes = film.DecodeCount();
    ASSERT_NE(film.Frame(70), nullptr);
    film.WaitUntilIdle();
    EXPECT_GE(film.SeekCount(), seeks + 1);
    EXPECT_LE(film.DecodeCount() - decodes, GetParam().kind->jumpDecodes);

    decodes = film.DecodeCount();
    seeks = film.SeekCount();
    // Each picture is decoded once: 71 already was, ahead, while 70 was
    // converted; 72..79 follow; nothing past the last; the way back is all
    // in the cache.
    for (int n = 71; n < 80; ++n)
        ASSERT_NE(film.Frame(n), nullptr);
    for (int n = 79; n >= 60; --n)
        ASSERT_NE(film.Frame(n), nullptr);
    film.WaitUntilIdle();
    EXPECT_EQ(film.DecodeCount(), decodes + 8);
    EXPECT_EQ(film.SeekCount(), seeks);
}

TEST_P(SteppedFilmTest, JumpRightAfterOpeningSeeks) {
    film.WaitUntilIdle();
    const int decodes = film.DecodeCount();
    ASSERT_NE(film.Frame(70), nullptr);
    film.WaitUntilIdle();
    EXPECT_LE(film.DecodeCount() - decodes, GetParam().kind->jumpDecodes);
}

// A jump past the pictures read ahead to one that is cached shows it from
// the cache; the read-ahead, now behind, rests instead of reading on there.
TEST_P(SteppedFilmTest, ReadAheadLeftBehindRests) {
    ASSERT_NE(film.Frame(70), nullptr);  // cached from its key frame on
    ASSERT_NE(film.Frame(10), nullptr);  // read ahead from 11 on
    film.WaitUntilIdle();
    const int decodes = film.DecodeCount();
    const FilmPicture* p = film.Frame(65);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->number, 65);
    film.WaitUntilIdle();
    EXPECT_EQ(film.DecodeCount(), decodes);
    // Stepping on past the cache decodes again, frame-exact.
    for (int n = 66; n < 75; ++n)
        ASSERT_NE(film.Frame(n), nullptr) << n;
    film.WaitUntilIdle();
    EXPECT_GT(film.DecodeCount(), decodes);
}

INSTANTIATE_TEST_SUITE_P(Films, SteppedFilmTest, ::testing::ValuesIn(SteppedFilms()),
                         [](const ::testing::TestParamInfo<SteppedFilm>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (c == '.')
                                     c = '_';
                             }
                             return std::string(info.param.kind->name) + "_" + name;
                         });

// Films of key frames only keep the pictures shown as converted: a step back
// within the last 30 hands one over, converting and decoding nothing, and
// gives FFmpeg's own picture, also when they were stepped through shown
// scaled down to `fit` (where other films leave the rows of pictures read
// ahead unmade). Other films convert the decoded frame cached.
void ExpectStepsBack(const FilmKind& kind, const std::string& name, bool keyFramesOnly,
                     const PicturePlacement* fit) {
    SCOPED_TRACE(name + (fit != nullptr ? " fitted" : ""));
    const Reference ref = LoadReference(name);
    ASSERT_EQ(ref.Frames(), 80);
    FilmReader film;
    ASSERT_TRUE(OpenAsKind(film, kind, name));
    EXPECT_EQ(film.Plan().pictureCacheBudget > 0, keyFramesOnly);
    if (fit != nullptr)
        film.ScaleFor(*fit);
    for (int n = 0; n <= 40; ++n)
        ASSERT_NE(film.Frame(n, fit == nullptr), nullptr);
    film.WaitUntilIdle();
    const int conversions = film.ConversionCount();
    const int decodes = film.DecodeCount();
    for (int n = 39; n >= 10; --n) {
        const FilmPicture* p = film.Frame(n);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->number, n);
        EXPECT_TRUE(IsReferencePicture(*p, ref, n)) << "frame " << n;
    }
    film.WaitUntilIdle();
    EXPECT_EQ(film.ConversionCount() - conversions, keyFramesOnly ? 0 : 30);
    EXPECT_EQ(film.DecodeCount(), decodes);
    const FilmReader::MemoryUse use = film.Memory();
    if (keyFramesOnly) {
        EXPECT_GE(use.keptPictures, 30);
        EXPECT_LE(use.keptBytes, film.Plan().pictureCacheBudget);
    } else {
        EXPECT_EQ(use.keptPictures, 0);
    }
    // On from there, and back over pictures shown again: still exact.
    for (int n : {11, 12, 13, 45, 44, 12, 46, 47, 46, 10})
        ASSERT_TRUE(IsReferencePicture(*film.Frame(n), ref, n)) << "frame " << n;
}

TEST_P(FilmKindTest, StepsBackOnKeyFramesOnlyConvertNothing) {
    const FilmKind& kind = GetParam();
    const PicturePlacement fit{0.625, 0.5, 12.25, Rect{0, 0, 200, 180}};
    for (const auto& [name, keyFramesOnly] : kind.keyFramesOnly) {
        ExpectStepsBack(kind, name, keyFramesOnly, nullptr);
        ExpectStepsBack(kind, name, keyFramesOnly, &fit);
    }
}

TEST_P(FilmKindTest, FilesThatAreNotOneFilmAreRefused) {
    const FilmKind& kind = GetParam();
    for (const NotAFilm& file : kind.refused) {
        const std::string path =
            file.written ? ProcessTempPath(file.name) : FilmPath(file.name);
        if (file.written)
            WriteRawFile(path, file.bytes);
        ExpectRefused(kind, path, kind.stepped.front());
        if (file.written)
            std::remove(path.c_str());
    }
}

TEST_P(FilmKindTest, CloseIsSafeBeforeOpenAndTwice) {
    const FilmKind& kind = GetParam();
    FilmSource film;
    RecordingSink sink;
    AviClose(film);
    EXPECT_TRUE(PaintFilm(film, 0).empty());
    ASSERT_TRUE(OpenAsKind(film, kind, FilmPath(kind.stepped.front()), sink));
    EXPECT_EQ(PaintFilm(film, 0).size(), 1u);
    AviClose(film);
    AviClose(film);
    EXPECT_FALSE(film.IsOpen());
    EXPECT_TRUE(PaintFilm(film, 0).empty());
    EXPECT_EQ(film.LastDrawn(), nullptr);
    // A second open replaces the first film.
    ASSERT_TRUE(OpenAsKind(film, kind, FilmPath(kind.stepped.front()), sink));
    ASSERT_TRUE(OpenAsKind(film, kind, FilmPath("large.avi"), sink));
    const std::vector<DrawnPicture> drawn = PaintFilm(film, 0);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].width, 320);
    EXPECT_TRUE(sink.shown.empty());
    AviClose(film);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FilmKindTest, ::testing::Values(AviFilms(), PhoneFilms()),
    [](const ::testing::TestParamInfo<FilmKind>& info) { return std::string(info.param.name); });

}  // namespace
