// The picture commands: "Abrir Grafico", "Cerrar Grafico", "Avance" and
// "Retroceso", and the loading of still pictures into the view.
//
// The one thing to know: m_imagePath is the lower-cased path and decides the
// type (by its extension ".avi", ".jpg" or ".bmp", else by those texts
// anywhere in it); m_imageOpenPath is the same path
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

// Members read ahead of the one shown, in the direction of the last step.
constexpr int kMembersAhead = 4;

// How a step reads a member: by one reader only, or (a path naming both
// types, or neither) not from the read-ahead.
bool MemberKind(const std::string& lowerPath, StillKind& kind) {
    const bool jpeg = PathNamesJpeg(lowerPath);
    if (jpeg == PathNamesBmp(lowerPath))
        return false;
    kind = jpeg ? StillKind::Jpeg : StillKind::Bmp;
    return true;
}

}  // namespace

bool CVorView::TakeReadAhead() {
    StillKind kind = StillKind::Jpeg;
    if (!MemberKind(m_imagePath, kind))
        return false;
    StillPicture taken;
    if (!m_stillAhead.Take(m_imageOpenPath, kind, taken))
        return false;
    // The picture left: held for a step back to it when it came from the
    // read-ahead (its file's stamp is known), else its block is reused.
    if (m_pixels && m_shownFromAhead) {
        StillPicture left;
        left.pixels = std::move(m_pixels);
        left.width = m_imageWidth;
        left.height = m_imageHeight;
        left.scaledAt = m_aheadShown.scaledAt;
        left.scaled = std::move(m_aheadShown.scaled);
        m_stillAhead.Keep(m_aheadShownPath, m_aheadShownKind, m_aheadShownStamp, std::move(left));
    } else if (m_pixels) {
        m_stillAhead.Recycle(std::move(m_pixels), static_cast<std::size_t>(m_imageWidth) *
                                                      static_cast<std::size_t>(m_imageHeight) * 3);
    }
    m_pixels = std::move(taken.pixels);
    m_imageWidth = taken.width;
    m_imageHeight = taken.height;
    ++m_pictureVersion;
    m_aheadShown = std::move(taken);
    m_aheadScaledVersion = m_pictureVersion;
    m_shownFromAhead = true;
    m_aheadShownPath = m_imageOpenPath;
    m_aheadShownKind = kind;
    m_aheadShownStamp = m_stillAhead.TakenStamp();
    return true;
}

void CVorView::ReadAheadFrom(bool forward) {
    StillKind kind = StillKind::Jpeg;
    if (!m_pixels || (m_sourceKind != SourceKind::Jpeg && m_sourceKind != SourceKind::Bmp) ||
        !MemberKind(m_imagePath, kind)) {
        StopReadAhead();
        return;
    }
    std::vector<StillReadAhead::Member> members;
    auto add = [&](const std::string& lower, const std::string& open) {
        StillKind k = StillKind::Jpeg;
        if (open != m_imageOpenPath && MemberKind(lower, k))
            members.push_back(StillReadAhead::Member{open, k});
    };
    std::string lower = m_imagePath;
    std::string open = m_imageOpenPath;
    for (int i = 0; i < kMembersAhead; ++i) {
        StepSequence(lower, open, forward);
        add(lower, open);
    }
    // The member a step the other way reaches (most often the one just left).
    lower = m_imagePath;
    open = m_imageOpenPath;
    StepSequence(lower, open, !forward);
    add(lower, open);
    m_stillAhead.Want(members,
                      ScaledPicture::Scales(m_viewTransform)
                          ? ScaledPicture::Placement(m_viewTransform, m_platform.ClientRect())
                          : PicturePlacement{0.0, 0.0, 0.0, Rect{}});
}

void CVorView::StopReadAhead() {
    m_stillAhead.Stop();
    m_shownFromAhead = false;
    m_aheadShown = StillPicture{};
}

// Hands the picture held to the next load (which reuses its block when the
// new picture has the same size) and counts a new picture.
void CVorView::RecyclePicture() {
    const std::size_t bytes = m_pixels ? static_cast<std::size_t>(m_imageWidth) *
                                             static_cast<std::size_t>(m_imageHeight) * 3
                                       : 0;
    m_recycledPixels.Keep(std::move(m_pixels), bytes);
    ++m_pictureVersion;
    m_shownFromAhead = false;
    m_aheadShown = StillPicture{};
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
    StopReadAhead();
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
    StopReadAhead();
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
    ReadAheadFrom(true);
    FullRedraw(true);
    return confirmed && (PathNamesJpeg(m_imagePath) || PathNamesBmp(m_imagePath)) &&
           m_pixels != nullptr;
}

void CVorView::OnCloseGraphic() {
    AviClose(m_film);
    StopReadAhead();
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
        if (!StepStill(true))
            return;  // no redraw: the reader has said why
    }
    FullRedraw(true);
}

void CVorView::OnPreviousImage() {
    m_follow.shownProposal = -1;  // the user steps on
    if (m_sourceKind == SourceKind::Film) {
        if (m_videoFrame > 0)
            --m_videoFrame;
    } else {
        if (!StepStill(false))
            return;  // no redraw: the reader has said why
    }
    FullRedraw(true);
}

bool CVorView::StepStill(bool forward) {
    StepSequence(m_imagePath, m_imageOpenPath, forward);
    if (!TakeReadAhead()) {
        if (PathNamesJpeg(m_imagePath) && !LoadJpegPicture()) {
            PictureChanged(false);
            return false;
        }
        if (PathNamesBmp(m_imagePath))
            LoadBmpPicture(m_imageOpenPath);
    }
    PictureChanged(false);
    ReadAheadFrom(forward);
    return true;
}

void CVorView::ReopenSource(SourceKind kind, const std::string& openPath, int frame,
                            bool filmByVideo, bool pictureHeld) {
    // Opened again as it was first opened, messages and all.
    // The frame kept is held to the frames the film reaches now.
    if (kind == SourceKind::Film && filmByVideo) {
        if (OpenVideoChosen(openPath))
            m_videoFrame = FrameWithinReach(frame);
        return;
    }
    AviClose(m_film);
    StopReadAhead();
    m_sourceKind = SourceKind::None;
    if (kind != SourceKind::None) {
        OpenGraphicChosen(true, openPath);
        if (kind == SourceKind::Film)
            m_videoFrame = FrameWithinReach(frame);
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
