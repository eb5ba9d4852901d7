// The film module: one film a view holds between AviOpen and AviClose. Only
// films with exactly one stream are drawn.
#include "image/avi_source.h"

#include <memory>

#include "image/film_reader.h"

namespace {

void AviErrorBox(MessageSink& messages, const std::string& text) {
    messages.ShowMessage(text, MessageIcon::Exclamation, "");
}

}  // namespace

FilmSource::FilmSource() = default;
FilmSource::~FilmSource() = default;
FilmSource::FilmSource(FilmSource&&) noexcept = default;
FilmSource& FilmSource::operator=(FilmSource&&) noexcept = default;

void AviOpen(FilmSource& film, const std::string& path, MessageSink& messages) {
    if (film.m_reader)
        AviClose(film);  // at most one film at a time
    auto reader = std::make_unique<FilmReader>();
    const bool opened = reader->Open(path);
    const int streams = opened ? reader->StreamCount() : 0;
    // A film must give a picture: one whose first stream has none to decode
    // (no decoder, pictures beyond the picture budget, nothing decodable) is
    // refused like a file that is no film at all, and nothing is held.
    if (streams == 0 || !reader->PrepareFirstStream()) {
        AviErrorBox(messages, "Unable to open " + path);  // "Unable to open %s"
        return;
    }
    int count = streams;
    if (count > kMaxStreams) {
        count = kMaxStreams;
        AviErrorBox(messages, "Exceeded maximum number of streams");
    }
    film.m_streamCount = count;
    film.m_reader = std::move(reader);
    film.m_prepared = true;
    film.m_placement = PicturePlacement{0.0, 0.0, 0.0, Rect{}};  // the new reader's own
}

bool AviOpenVideo(FilmSource& film, const std::string& path, MessageSink& messages) {
    if (film.m_reader)
        AviClose(film);
    auto reader = std::make_unique<FilmReader>();
    if (!reader->Open(path, FilmContainers::Any) || !reader->PrepareFirstStream()) {
        AviErrorBox(messages, "Unable to open " + path);  // "Unable to open %s"
        return false;
    }
    film.m_streamCount = reader->StreamCount();
    film.m_reader = std::move(reader);
    film.m_prepared = true;
    film.m_placement = PicturePlacement{0.0, 0.0, 0.0, Rect{}};  // the new reader's own
    return true;
}

FrameRateInfo FilmSource::FrameRate() const {
    return m_reader ? m_reader->FrameRate() : FrameRateInfo{};
}

bool FilmSource::NumbersByOutput() const {
    return m_reader && m_reader->NumbersByOutput();
}

void FilmSource::SetWaitNotice(std::function<void(bool)> notice) {
    if (m_reader)
        m_reader->SetWaitNotice(std::move(notice));
}

void FilmSource::WaitForReadAhead() {
    if (m_reader)
        m_reader->WaitUntilIdle();
}

bool FilmSource::TakeStopMessage(std::string& text) {
    if (!m_reader || m_stopTold)
        return false;
    text = m_reader->StopMessage();
    m_stopTold = !text.empty();
    return m_stopTold;
}

void AviClose(FilmSource& film) {
    film.m_reader.reset();
    film.m_stopTold = false;
    film.m_streamCount = 0;
    film.m_prepared = false;
    film.m_drawn = DrawnFilmPicture{};
    film.m_placement = PicturePlacement{0.0, 0.0, 0.0, Rect{}};
}

bool FilmSource::PictureSize(int& width, int& height) const {
    width = height = 0;
    if (m_streamCount != 1 || !m_reader || !m_prepared)
        return false;
    width = m_reader->DeclaredWidth();
    height = m_reader->DeclaredHeight();
    return width > 0 && height > 0;
}

void FilmSource::ScaleFor(const PicturePlacement& at) {
    if (at == m_placement)
        return;
    m_placement = at;
    if (m_reader)
        m_reader->ScaleFor(at);
}

int FilmSource::ScaledAhead() const {
    return m_reader ? m_reader->ScaleCount() : 0;
}

int FilmSource::FrameCount() const {
    return m_reader && m_prepared ? m_reader->FrameTotal() : -1;
}

int FilmSource::FramesKnown() const {
    return m_reader && m_prepared ? m_reader->FramesKnown() : -1;
}

double FilmSource::FrameSeconds(int frame) const {
    return m_reader && m_prepared ? m_reader->FrameSeconds(frame) : -1.0;
}

namespace {

// Picture `frame` into `drawn` (left as it was when there is none).
const DrawnFilmPicture* FrameOf(FilmReader& reader, int frame, bool rows,
                                const PicturePlacement& placement, DrawnFilmPicture& drawn) {
    const FilmPicture* picture = reader.Frame(frame, rows);
    const ScaledPart* scaled =
        picture != nullptr && placement.scale > 0 ? reader.ShownScaled(placement) : nullptr;
    // Rows left unmade are made now unless the scaled picture stands in.
    if (picture != nullptr && picture->bits == nullptr && scaled == nullptr)
        picture = reader.Frame(frame);
    if (picture == nullptr)
        return nullptr;
    drawn = DrawnFilmPicture{
        frame, 0, 0, picture->width, picture->height, picture->stride, picture->bits, scaled};
    return &drawn;
}

}  // namespace

const DrawnFilmPicture* FilmSource::LastDrawn() const {
    if (m_drawn.frame < 0 || !m_reader)
        return nullptr;
    if (m_drawn.bits == nullptr) {
        // Left unmade by AviFrameToDraw: the reader still shows the picture.
        const FilmPicture* picture = m_reader->Frame(m_drawn.frame);
        if (picture == nullptr || picture->bits == nullptr)
            return nullptr;
        m_drawn.width = picture->width;
        m_drawn.height = picture->height;
        m_drawn.stride = picture->stride;
        m_drawn.bits = picture->bits;
    }
    return &m_drawn;
}

const DrawnFilmPicture* AviFrame(FilmSource& film, int frame) {
    if (film.m_streamCount != 1 || !film.m_reader || !film.m_prepared || frame < 0)
        return nullptr;
    return FrameOf(*film.m_reader, frame, true, film.m_placement, film.m_drawn);
}

const DrawnFilmPicture* AviFrameToDraw(FilmSource& film, int frame) {
    if (film.m_streamCount != 1 || !film.m_reader || !film.m_prepared || frame < 0)
        return nullptr;
    return FrameOf(*film.m_reader, frame, false, film.m_placement, film.m_drawn);
}

void AviPaint(FilmSource& film, Canvas& canvas, const Rect& client, int frame) {
    if (film.m_streamCount != 1 || !film.m_reader || !film.m_prepared)
        return;
    const int w = film.m_reader->DeclaredWidth();
    const int h = film.m_reader->DeclaredHeight();
    if (frame < 0)
        return;  // before the stream's first frame
    const FilmPicture* picture = film.m_reader->Frame(frame);
    if (picture == nullptr)
        return;
    // Natural size, centred; the products are taken as unsigned.
    const unsigned scaledWidth = static_cast<unsigned>(w * kZoomQuarters);
    const int left = client.right / 2 - static_cast<int>(scaledWidth / 8);
    const int top = client.bottom / 2 - h / 2;
    canvas.DrawPicture(left, top, picture->width, picture->height, picture->bits, picture->stride);
    film.m_drawn = DrawnFilmPicture{
        frame, left, top, picture->width, picture->height, picture->stride, picture->bits};
}
