// The film module on any file written as .avi: open, step forward and back,
// jump ahead and back, close, as the picture commands drive it; then the
// same file opened as "Abrir Video" opens films, in any container.
#include "fuzz_support.h"
#include "image/avi_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TemporaryInput input(data, size, ".avi");
    if (!input.ok())
        return 0;
    NullMessageSink messages;
    FilmSource film;
    AviOpen(film, input.path(), messages);
    TouchingCanvas canvas;
    const Rect client{0, 0, 640, 480};
    for (const int frame : {0, 1, 2, 1, 0, 40, 3, 500, 2})
        AviPaint(film, canvas, client, frame);
    AviClose(film);
    AviClose(film);
    if (AviOpenVideo(film, input.path(), messages)) {
        for (const int frame : {0, 1, 2, 1, 0, 40, 3, 500, 2})
            AviPaint(film, canvas, client, frame);
    }
    AviClose(film);
    return 0;
}
