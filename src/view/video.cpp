// "Abrir Video": films from phones and cameras (MP4, MOV, M4V, MKV, AVI) in
// any container FFmpeg reads with one video stream. Once open, a film is a
// film like one opened by "Abrir Grafico" (SourceKind::Film, the same stepping,
// painting, pane texts and closing); "Abrir Grafico" keeps its own rules.
//
// The one thing to know: the dialog comes first and a cancelled dialog
// changes nothing; the open source is replaced only by a film that opened.
#include <cctype>
#include <utility>

#include "base/c_locale.h"
#include "image/avi_source.h"
#include "image/frame_rate.h"
#include "image/picture_paths.h"
#include "view/view.h"

namespace {

constexpr const char* kVideoExtensions[] = {".mp4", ".mov", ".m4v", ".mkv", ".avi"};
// In pane 0 while a step waits for a long film to be read that far.
constexpr const char* kFilmReadingNotice = " Leyendo el video...";

}  // namespace

bool CVorView::IsVideoPath(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    std::string extension = path.substr(dot);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* known : kVideoExtensions) {
        if (extension == known)
            return true;
    }
    return false;
}

void CVorView::OnOpenVideo() {
    std::string chosen;
    if (!m_platform.OpenVideoDialog(chosen, LastDialogFolder(m_platform, DialogFolder::Video)))
        return;
    RememberDialogFolder(m_platform, DialogFolder::Video, chosen);
    if (OpenVideoChosen(chosen))
        m_recentFiles.Add(RecentKind::Video, chosen);
}

bool CVorView::OpenVideoChosen(const std::string& chosen) {
    // The film is opened aside first: one that cannot be opened leaves the
    // picture or film shown, its name and its frame as they were.
    FilmSource film;
    m_platform.FilmOpening(chosen);
    if (!AviOpenVideo(film, chosen, m_platform))
        return false;  // the module has said why
    AviClose(m_film);
    m_film = std::move(film);
    m_film.SetWaitNotice(
        [this](bool waiting) { m_platform.ShowWaitNotice(waiting ? kFilmReadingNotice : ""); });
    StopReadAhead();
    m_pixels.reset();
    m_alignedPixels.Release();
    m_videoFrame = 0;
    m_imageOpenPath = chosen;
    m_imagePath = LowerCasePath(chosen);
    m_sourceKind = SourceKind::Film;
    m_filmByVideo = true;
    const FrameRateInfo rate = m_film.FrameRate();
    if (rate.variable) {
        m_platform.MessageBox(
            FormatCLocale("El video tiene una frecuencia de fotogramas variable (media de "
                          "%.2f fotogramas por segundo).\nLas velocidades y el ajuste usan "
                          "los fotogramas por segundo de \"N Frames\".",
                          rate.meanRate));
    }
    if (m_film.NumbersByOutput()) {
        m_platform.MessageBox(
            "Las marcas de tiempo del video no son fiables: los fotogramas se numeran en el "
            "orden en que se decodifican.");
    }
    ++m_pictureVersion;
    PictureChanged(true);
    m_platform.InvalidateRect(m_screenRect, true);
    return true;
}

void CVorView::OpenPath(const std::string& path) {
    if (IsVideoPath(path)) {
        if (OpenVideoChosen(path))
            m_recentFiles.Add(RecentKind::Video, path);
        return;
    }
    AviClose(m_film);
    m_sourceKind = SourceKind::None;
    if (OpenGraphicChosen(true, path))
        m_recentFiles.Add(RecentKind::Graphic, path);
}

void CVorView::OnOpenRecent(int index) {
    if (index < 0 || index >= static_cast<int>(m_recentFiles.Entries().size()))
        return;
    // A copy: opening changes the list.
    const RecentFile entry = m_recentFiles.Entries()[static_cast<std::size_t>(index)];
    bool opened = false;
    switch (entry.kind) {
        case RecentKind::Graphic:
            // As "Abrir Grafico" does before its dialog.
            AviClose(m_film);
            m_sourceKind = SourceKind::None;
            opened = OpenGraphicChosen(true, entry.path);
            break;
        case RecentKind::Video:
            opened = OpenVideoChosen(entry.path);
            break;
        case RecentKind::Coordinates:
            if (!SaveModified())
                return;
            opened = LoadCoordinatesChosen(entry.path);
            FullRedraw();
            break;
    }
    // The file was said to fail by its reader; it leaves the list.
    if (opened)
        m_recentFiles.Add(entry.kind, entry.path);
    else
        m_recentFiles.Remove(entry);
}
