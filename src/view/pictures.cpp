// The picture commands: "Abrir Grafico", "Cerrar Grafico", "Avance" and
// "Retroceso", and the loading of still pictures into the view.
//
// The one thing to know: m_imagePath is the lower-cased path and decides the
// type ("avi", "jpg", "bmp" anywhere in it); m_imageOpenPath is the same path
// with the case the user chose, stepped by the same rules, and is the name
// files are opened under.
#include <utility>

#include "base/regular_file.h"
#include "image/avi_source.h"
#include "image/bmp_reader.h"
#include "image/jpeg_reader.h"
#include "image/picture_paths.h"
#include "view/open_messages.h"
#include "view/view.h"

namespace {

// The film module's open-failure message, "Unable to open %s".
constexpr const char* kFilmCantOpenPrefix = "Unable to open ";

// Both forms of the path move to the next or previous member; paths shorter
// than the number and extension are left as they are.
void StepSequence(std::string& lowerPath, std::string& openPath, bool forward) {
    if (forward) {
        lowerPath = NextSequencePath(lowerPath);
        openPath = NextSequencePath(openPath);
    } else {
        lowerPath = PreviousSequencePath(lowerPath);
        openPath = PreviousSequencePath(openPath);
    }
}

}  // namespace

// Hands the picture held to the next load (which reuses its block when the
// new picture has the same size) and counts a new picture.
void CVorView::RecyclePicture() {
    const std::size_t bytes = m_pixels ? static_cast<std::size_t>(m_imageWidth) *
                                             static_cast<std::size_t>(m_imageHeight) * 3
                                       : 0;
    m_recycledPixels.Keep(std::move(m_pixels), bytes);
    ++m_pictureVersion;
}

void CVorView::LoadBmpPicture(const std::string& path) {
    RecyclePicture();
    BmpReader reader;
    // The view's layout straight from the reader: the same bytes as ReadBmp
    // followed by SwapRedBlue and FlipRows.
    m_pixels =
        reader.ReadBmpAsDib(path, m_imageWidth, m_imageHeight, m_platform, &m_recycledPixels);
    m_recycledPixels.Release();
    if (!m_pixels)
        ForgetPictureSize();
}

bool CVorView::LoadJpegPicture() {
    RecyclePicture();
    // ReadJpeg, SwapRedBlue and FlipRows in one decode, scaled as it is
    // decoded to the transform it will most likely be shown at (a picture of
    // another size is fitted anew, and then scaled when it is drawn).
    std::string libraryError;
    m_stillScaling.ScaleTo(ScaledPicture::Scales(m_viewTransform)
                               ? ScaledPicture::Placement(m_viewTransform, m_platform.ClientRect())
                               : PicturePlacement{0.0, 0.0, 0.0, Rect{}});
    m_stillScaledVersion = m_pictureVersion;
    m_pixels = ReadJpegAsDib(m_imageOpenPath, m_imageWidth, m_imageHeight, m_platform,
                             &m_recycledPixels, &libraryError, &m_stillScaling);
    m_recycledPixels.Release();
    if (!m_pixels) {
        ForgetPictureSize();
        // The reader says nothing when the library refused the file.
        if (!libraryError.empty())
            m_platform.MessageBox(UnreadableJpegMessage(m_imageOpenPath, libraryError));
    }
    return m_pixels != nullptr;
}

void CVorView::ForgetPictureSize() {
    // A refused file leaves no size behind.
    m_imageWidth = 0;
    m_imageHeight = 0;
}

void CVorView::OnOpenGraphic() {
    AviClose(m_film);
    m_sourceKind = SourceKind::None;

    std::string chosen;
    const bool confirmed =
        m_platform.OpenGraphicDialog(chosen, LastDialogFolder(m_platform, DialogFolder::Graphic));
    if (confirmed)
        RememberDialogFolder(m_platform, DialogFolder::Graphic, chosen);
    if (OpenGraphicChosen(confirmed, chosen))
        m_recentFiles.Add(RecentKind::Graphic, chosen);
}

bool CVorView::OpenGraphicChosen(bool confirmed, const std::string& chosen) {
    if (confirmed) {
        m_imageOpenPath = chosen;
        m_imagePath = LowerCasePath(chosen);
    }
    if (confirmed && PathNamesFilm(m_imagePath)) {
        // Only a regular file is opened as a film: a pipe would block.
        if (IsRegularFile(chosen)) {
            m_platform.FilmOpening(chosen);
            AviOpen(m_film, chosen, m_platform);
        } else
            m_platform.MessageBox(kFilmCantOpenPrefix + chosen, MessageIcon::Exclamation);
        // A film of several streams (pictures and sound) is held but never
        // drawn: say so rather than show a blank view. Past the stream limit
        // the module has said so itself.
        const int streams = m_film.StreamCount();
        if (streams > 1 && streams < kMaxStreams)
            m_platform.MessageBox(FilmNotDrawnMessage(chosen, streams), MessageIcon::Exclamation);
        m_sourceKind = SourceKind::Film;
        m_filmByVideo = false;
        m_videoFrame = 0;
        m_pixels.reset();
        m_alignedPixels.Release();
        ++m_pictureVersion;
        PictureChanged(true);
        m_platform.InvalidateRect(m_screenRect, true);
        return m_film.IsOpen();
    }
    // Cancelled, or a still picture: the remembered path is (re)loaded.
    m_videoFrame = 0;
    if (confirmed && !PathNamesJpeg(m_imagePath) && !PathNamesBmp(m_imagePath))
        m_platform.MessageBox(NotAGraphicMessage(chosen));
    if (PathNamesJpeg(m_imagePath)) {
        m_sourceKind = SourceKind::Jpeg;
        LoadJpegPicture();
    }
    if (PathNamesBmp(m_imagePath)) {
        m_sourceKind = SourceKind::Bmp;
        LoadBmpPicture(m_imageOpenPath);
    }
    PictureChanged(true);
    FullRedraw(true);
    return confirmed && (PathNamesJpeg(m_imagePath) || PathNamesBmp(m_imagePath)) &&
           m_pixels != nullptr;
}

void CVorView::OnCloseGraphic() {
    AviClose(m_film);
    m_videoFrame = 0;
    m_pixels.reset();
    m_alignedPixels.Release();
    m_sourceKind = SourceKind::None;
    PictureChanged(false);
    m_platform.InvalidateRect(m_screenRect, true);
}

void CVorView::OnNextImage() {
    m_follow.shownProposal = -1;  // the user steps on
    if (m_sourceKind == SourceKind::Film) {
        StepFilmForward();
    } else {
        StepSequence(m_imagePath, m_imageOpenPath, true);
        if (PathNamesJpeg(m_imagePath) && !LoadJpegPicture()) {
            PictureChanged(false);
            return;  // no redraw: the reader has said why
        }
        if (PathNamesBmp(m_imagePath))
            LoadBmpPicture(m_imageOpenPath);
        PictureChanged(false);
    }
    FullRedraw(true);
}

void CVorView::OnPreviousImage() {
    m_follow.shownProposal = -1;  // the user steps on
    if (m_sourceKind == SourceKind::Film) {
        if (m_videoFrame != 0)
            --m_videoFrame;
    } else {
        StepSequence(m_imagePath, m_imageOpenPath, false);
        if (PathNamesJpeg(m_imagePath) && !LoadJpegPicture()) {
            PictureChanged(false);
            return;  // no redraw: the reader has said why
        }
        if (PathNamesBmp(m_imagePath))
            LoadBmpPicture(m_imageOpenPath);
        PictureChanged(false);
    }
    FullRedraw(true);
}

void CVorView::ReopenSource(SourceKind kind, const std::string& openPath, int frame,
                            bool filmByVideo, bool pictureHeld) {
    // Opened again as it was first opened, messages and all.
    if (kind == SourceKind::Film && filmByVideo) {
        if (OpenVideoChosen(openPath))
            m_videoFrame = frame;
        return;
    }
    AviClose(m_film);
    m_sourceKind = SourceKind::None;
    if (kind != SourceKind::None) {
        OpenGraphicChosen(true, openPath);
        if (kind == SourceKind::Film)
            m_videoFrame = frame;
        return;
    }
    // No source kind, and maybe the still picture an open that failed left
    // on show: read again by the graphic rules, without a word.
    m_imageOpenPath = openPath;
    m_imagePath = LowerCasePath(openPath);
    m_pixels.reset();
    m_alignedPixels.Release();
    if (pictureHeld && PathNamesJpeg(m_imagePath))
        LoadJpegPicture();
    if (pictureHeld && PathNamesBmp(m_imagePath))
        LoadBmpPicture(m_imageOpenPath);
    PictureChanged(true);
}
