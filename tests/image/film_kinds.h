// The two kinds of film the module opens: AVI files as "Abrir Grafico" opens
// them, and films in any container as "Abrir Video" opens them (phones and
// cameras: MP4, MOV, MKV). What the film tests need of each, and the checks
// they share.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "image/avi_source.h"
#include "image/film_decoder.h"
#include "image/film_reader.h"
#include "image/film_reference.h"
#include "support/canvases.h"
#include "support/message_recorder.h"

// A file that is not one film of its kind: a test film, a missing name, or
// (with `bytes`) a file of those bytes written for the test.
struct NotAFilm {
    NotAFilm(const char* film) : name(film) {}
    NotAFilm(const char* file, std::string content)
        : name(file), bytes(std::move(content)), written(true) {}
    std::string name;
    std::string bytes;
    bool written = false;
};

struct FilmKind {
    const char* name;
    FilmContainers containers;  // what the reader opens
    bool asVideo;               // opened by AviOpenVideo, else by AviOpen
    // Films of 80 pictures with a key frame every 12, with and without
    // pictures shown in another order than they are decoded.
    std::vector<std::string> stepped;
    // At most this many pictures decoded for a jump to frame 70: one group
    // of pictures and the decoder's own delay, never all from the start.
    int jumpDecodes;
    // Films of 80 pictures and whether they are key frames only.
    std::vector<std::pair<std::string, bool>> keyFramesOnly;
    std::vector<NotAFilm> refused;
};

// AVI files as "Abrir Grafico" opens them.
inline const FilmKind& AviFilms() {
    static const FilmKind kind{
        "Avi",
        FilmContainers::AviOnly,
        false,
        {"mpeg4_bf.avi", "mpeg4.avi", "h264.avi"},
        12 + 4,
        {{"mjpeg.avi", true}, {"raw.avi", true}, {"mpeg4.avi", false}, {"h264.avi", false}},
        {{"not_a_film.jpg", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11)},
         {"no_such_film.avi"},
         {"phone_h264_bf.mp4"}}};
    return kind;
}

// Films in any container as "Abrir Video" opens them.
inline const FilmKind& PhoneFilms() {
    static const FilmKind kind{
        "Phone",
        FilmContainers::Any,
        true,
        {"phone_h264_bf.mp4", "phone_hevc.mov"},
        // One group of pictures, the leading pictures of its open start and
        // the decoder's reordering delay.
        12 + 3 + 12,
        {{"phone_mjpeg.mov", true}, {"phone_h264_bf.mp4", false}, {"phone_hevc.mov", false}},
        {{"two_videos.mp4"},
         {"sound_only.mp4"},
         {"not_a_video.mp4", "not a film at all"},
         {"no_such_film.mp4"}}};
    return kind;
}

inline void PrintTo(const FilmKind& kind, std::ostream* out) {
    *out << kind.name;
}

inline bool OpenAsKind(FilmReader& reader, const FilmKind& kind, const std::string& file) {
    return reader.Open(FilmPath(file), kind.containers) && reader.PrepareFirstStream();
}

// Opens `path` in `film` the way the view opens films of `kind`; true when
// the film is held.
inline bool OpenAsKind(FilmSource& film, const FilmKind& kind, const std::string& path,
                       MessageSink& sink) {
    if (kind.asVideo)
        return AviOpenVideo(film, path, sink);
    AviOpen(film, path, sink);
    return film.IsOpen();
}

inline std::vector<DrawnPicture> PaintFilm(FilmSource& film, int frame,
                                           Rect client = Rect{0, 0, 800, 600}) {
    PictureCanvas canvas;
    AviPaint(film, canvas, client, frame);
    return canvas.pictures;
}

// Opening `path` as `kind` is refused with "Unable to open PATH" alone, holds
// nothing and draws nothing; the module goes on working: `good` opens right
// after and draws.
inline void ExpectRefused(const FilmKind& kind, const std::string& path, const std::string& good) {
    SCOPED_TRACE(path);
    FilmSource film;
    RecordingSink sink;
    EXPECT_FALSE(OpenAsKind(film, kind, path, sink));
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Unable to open " + path);
    EXPECT_EQ(sink.shown[0].icon, MessageIcon::Exclamation);
    EXPECT_FALSE(film.IsOpen());
    EXPECT_TRUE(PaintFilm(film, 0).empty());
    sink.shown.clear();
    EXPECT_TRUE(OpenAsKind(film, kind, FilmPath(good), sink));
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_EQ(PaintFilm(film, 3).size(), 1u);
    AviClose(film);
}

// Frame `n` of the open film drawn centred in 800 x 600 is reference picture
// `n`, and it is the picture the film says it drew last (what "Seguir"
// tracks on).
inline void ExpectReferenceDrawn(FilmSource& film, const Reference& ref, int n) {
    SCOPED_TRACE("frame " + std::to_string(n));
    const std::vector<DrawnPicture> drawn = PaintFilm(film, n);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(IsReferenceFrame(drawn[0], ref, n));
    EXPECT_EQ(drawn[0].x, 400 - ref.width / 2);
    EXPECT_EQ(drawn[0].y, 300 - ref.height / 2);
    const DrawnFilmPicture* shown = film.LastDrawn();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->frame, n);
    EXPECT_EQ(shown->width, ref.width);
    EXPECT_EQ(shown->height, ref.height);
    EXPECT_TRUE(IsReferenceRows(shown->bits, shown->width, shown->height, shown->stride, ref, n));
}
