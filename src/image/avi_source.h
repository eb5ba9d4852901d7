// The film module: the open film of a view. Frame N is the N-th picture of
// the film's only video stream, counted from its first frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/geometry.h"
#include "base/message_sink.h"
#include "image/canvas.h"
#include "image/picture_scaler.h"

inline constexpr int kMaxStreams = 50;
inline constexpr int kZoomQuarters = 4;

class FilmReader;
struct FrameRateInfo;

// The film picture the last AviPaint drew, as drawn: bottom-up rows of blue,
// green, red, `stride` bytes each, with its top-left corner at (left, top) of
// the client area. Valid until the next call on the same FilmSource. From
// AviFrameToDraw, `bits` is null when `scaled` is given and the rows were
// not made (LastDrawn makes them).
struct DrawnFilmPicture {
    int frame = -1;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int stride = 0;
    const std::uint8_t* bits = nullptr;
    // The same picture scaled to the placement last given to ScaleFor, made
    // ahead with it; null when it was not.
    const ScaledPart* scaled = nullptr;
};

// One film held between AviOpen and AviClose; empty when nothing is open.
class FilmSource {
public:
    FilmSource();
    ~FilmSource();
    FilmSource(const FilmSource&) = delete;
    FilmSource& operator=(const FilmSource&) = delete;
    // A film opened aside takes the place of the one held (which is closed).
    FilmSource(FilmSource&&) noexcept;
    FilmSource& operator=(FilmSource&&) noexcept;

    bool IsOpen() const { return m_reader != nullptr; }
    // The streams held (only a film of exactly one is drawn).
    int StreamCount() const { return m_streamCount; }
    // The picture of the last AviPaint that drew one, its rows made (on this
    // thread, when AviFrameToDraw left them unmade); null when none since
    // the film was opened, or when they cannot be had.
    const DrawnFilmPicture* LastDrawn() const;
    // The frame rate of the open film (constant, 0 when it is not known).
    FrameRateInfo FrameRate() const;
    // The film's timestamps cannot be trusted: its frames are its pictures
    // in the order they are decoded.
    bool NumbersByOutput() const;
    // Once per film, why it stopped showing pictures (a picture larger than
    // the film declares, beyond the memory planned for it): true and the
    // text the first time it is asked after that happened.
    bool TakeStopMessage(std::string& text);
    // Told (true) when a step or a jump has waited about 0.2 s for the film
    // to be read that far, and (false) when the wait is over; on the
    // caller's thread.
    void SetWaitNotice(std::function<void(bool)> notice);
    // The size of the film's pictures, upright; false when the film gives no
    // picture to draw (nothing open, or not exactly one stream).
    bool PictureSize(int& width, int& height) const;
    // The frames of the open film (-1 while not known, or nothing is open),
    // those known so far (a film's table may still be read), and the time of
    // frame `frame` from the first, in seconds (-1 unknown).
    int FrameCount() const;
    int FramesKnown() const;
    double FrameSeconds(int frame) const;
    // Pictures read ahead are also scaled to `at`, the placement the view
    // draws them with, before they are asked for (scale 0: they are drawn
    // as they are, nothing is scaled ahead).
    void ScaleFor(const PicturePlacement& at);
    // Pictures the read-ahead has scaled (tests).
    int ScaledAhead() const;
    // Waits until the film's read-ahead has nothing left to do (benchmarks
    // and tests that must not time or count what it does meanwhile).
    void WaitForReadAhead();

private:
    friend void AviOpen(FilmSource&, const std::string&, MessageSink&);
    friend bool AviOpenVideo(FilmSource&, const std::string&, MessageSink&);
    friend void AviClose(FilmSource&);
    friend void AviPaint(FilmSource&, Canvas&, const Rect&, int);
    friend const DrawnFilmPicture* AviFrame(FilmSource&, int);
    friend const DrawnFilmPicture* AviFrameToDraw(FilmSource&, int);

    std::unique_ptr<FilmReader> m_reader;  // the open file, null when empty
    int m_streamCount = 0;
    bool m_prepared = false;  // stream 0 has a decoder
    bool m_stopTold = false;
    PicturePlacement m_placement{0.0, 0.0, 0.0, Rect{}};
    // Its rows are made when first asked for: the picture itself stays.
    mutable DrawnFilmPicture m_drawn;
};

// Opens the film at `path` (as the user chose it); reports failures itself.
void AviOpen(FilmSource& film, const std::string& path, MessageSink& messages);
// Opens a film in any container FFmpeg demuxes with exactly one video stream
// (MP4, MOV, M4V, MKV, AVI, ...); its other streams are left aside. Reports a
// film that cannot be opened or decoded ("Unable to open %s") and returns
// false; nothing is held then.
bool AviOpenVideo(FilmSource& film, const std::string& path, MessageSink& messages);
// Releases everything; safe when nothing is open.
void AviClose(FilmSource& film);
// Picture `frame` at its own size, as the view draws it through its
// transform (left and top 0); null when AviPaint would draw nothing. It is
// the picture LastDrawn gives from then on.
const DrawnFilmPicture* AviFrame(FilmSource& film, int frame);
// The same as the view draws it at the placement last given to ScaleFor:
// when the read-ahead made it scaled there (`scaled`), its rows may be left
// unmade (`bits` null) until LastDrawn or AviFrame asks for them.
const DrawnFilmPicture* AviFrameToDraw(FilmSource& film, int frame);
// Draws `frame` centred in a client area of `client` (left and top 0), or
// nothing when the film has not exactly one stream or the frame is missing.
void AviPaint(FilmSource& film, Canvas& canvas, const Rect& client, int frame);
