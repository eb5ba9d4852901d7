// The film module on any file opened by "Abrir Video", in any container
// (MP4, MOV, MKV, AVI, ...): open, step forward and back, jump ahead and
// back, past the end and to the start, close; then the next film opens.
// The container is found from the file's contents, as the program finds it.
#include "fuzz_support.h"
#include "image/avi_source.h"
#include "image/frame_rate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TemporaryInput input(data, size, ".mp4");
    if (!input.ok())
        return 0;
    NullMessageSink messages;
    FilmSource film;
    TouchingCanvas canvas;
    const Rect client{0, 0, 640, 480};
    if (AviOpenVideo(film, input.path(), messages)) {
        for (const int frame : {0, 1, 2, 3, 2, 1, 0, 30, 4, 500, 5, 0})
            AviPaint(film, canvas, client, frame);
        std::string stopped;
        film.TakeStopMessage(stopped);
        (void)film.FrameRate();
    }
    AviClose(film);
    // Opened again, as after a second "Abrir Video" of the same file.
    if (AviOpenVideo(film, input.path(), messages))
        AviPaint(film, canvas, client, 1);
    AviClose(film);
    return 0;
}
