// The film module: one film for the whole program, held between AviOpen and
// AviClose. Only films with exactly one stream are drawn.
#include "image/avi_source.h"

#include <memory>

#include "image/film_reader.h"

namespace {

struct FilmModule {
    std::unique_ptr<FilmReader> reader;  // the open file, null when empty
    int streamCount = 0;
    bool prepared = false;  // slot 0 has a decoder
};

FilmModule& Module() {
    static FilmModule module;
    return module;
}

void AviErrorBox(MessageSink& messages, const std::string& text) {
    messages.ShowMessage(text, MessageIcon::Exclamation, "");
}

}  // namespace

void AviOpen(const std::string& path, MessageSink& messages) {
    FilmModule& m = Module();
    if (m.reader)
        AviClose();  // at most one film at a time
    auto reader = std::make_unique<FilmReader>();
    const bool opened = reader->Open(path);
    const int streams = opened ? reader->StreamCount() : 0;
    if (streams == 0) {
        AviErrorBox(messages, "Unable to open " + path);  // "Unable to open %s"
        return;
    }
    int count = streams;
    if (count > kMaxStreams) {
        count = kMaxStreams;
        AviErrorBox(messages, "Exceeded maximum number of streams");
    }
    m.streamCount = count;
    m.reader = std::move(reader);
    m.prepared = m.reader->PrepareFirstStream();
}

void AviClose() {
    FilmModule& m = Module();
    m.reader.reset();
    m.streamCount = 0;
    m.prepared = false;
}

void AviPaint(Canvas& canvas, const Rect& client, int frame) {
    FilmModule& m = Module();
    if (m.streamCount != 1 || !m.reader || !m.prepared)
        return;
    const int w = m.reader->DeclaredWidth();
    const int h = m.reader->DeclaredHeight();
    if (frame < 0)
        return;  // before the stream's first frame
    const FilmPicture* picture = m.reader->Frame(frame);
    if (picture == nullptr)
        return;
    // Natural size, centred; the products are taken as unsigned.
    const unsigned scaledWidth = static_cast<unsigned>(w * kZoomQuarters);
    const int left = client.right / 2 - static_cast<int>(scaledWidth / 8);
    const int top = client.bottom / 2 - h / 2;
    canvas.DrawPicture(left, top, picture->width, picture->height, picture->bits, picture->stride);
}
