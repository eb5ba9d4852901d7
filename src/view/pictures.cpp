// The picture commands: "Abrir Grafico", "Cerrar Grafico", "Avance" and
// "Retroceso", and the loading of still pictures into the view.
//
// The one thing to know: m_imagePath is the lower-cased path and decides the
// type ("avi", "jpg", "bmp" anywhere in it); m_imageOpenPath is the same path
// with the case the user chose, stepped by the same rules, and is the name
// files are opened under.
#include <utility>

#include "image/avi_source.h"
#include "image/bmp_reader.h"
#include "image/jpeg_reader.h"
#include "image/picture_paths.h"
#include "view/view.h"

namespace {

constexpr int kLastReachableFrame = 500;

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

void CVorView::LoadBmpPicture(const std::string& path) {
    m_pixels.reset();
    BmpReader reader;
    // The view's layout straight from the reader: the same bytes as ReadBmp
    // followed by SwapRedBlue and FlipRows.
    PixelBlock block = reader.ReadBmpAsDib(path, m_imageWidth, m_imageHeight);
    if (block && reader.m_errorText == "OK") {
        m_pixels = std::move(block);
    } else {
        m_platform.MessageBox(reader.m_errorText);
    }
}

void CVorView::LoadJpegPicture() {
    m_pixels.reset();
    // ReadJpeg, SwapRedBlue and FlipRows in one decode.
    m_pixels = ReadJpegAsDib(m_imageOpenPath, m_imageWidth, m_imageHeight, m_platform);
}

void CVorView::OnOpenGraphic() {
    AviClose(m_film);
    m_sourceKind = 10;

    std::string chosen;
    const bool confirmed = m_platform.OpenGraphicDialog(chosen);
    OpenGraphicChosen(confirmed, chosen);
}

void CVorView::OpenGraphicChosen(bool confirmed, const std::string& chosen) {
    if (confirmed) {
        m_imageOpenPath = chosen;
        m_imagePath = LowerCasePath(chosen);
    }
    if (confirmed && PathNamesFilm(m_imagePath)) {
        AviOpen(m_film, chosen, m_platform);
        m_sourceKind = -1;
        m_videoFrame = 0;
        m_pixels.reset();
        m_platform.InvalidateRect(m_screenRect, true);
        return;
    }
    // Cancelled, or a still picture: the remembered path is (re)loaded.
    m_videoFrame = 0;
    if (PathNamesJpeg(m_imagePath)) {
        m_sourceKind = 0;
        LoadJpegPicture();
    }
    if (PathNamesBmp(m_imagePath)) {
        m_sourceKind = 1;
        LoadBmpPicture(m_imageOpenPath);
    }
    FullRedraw(true);
}

void CVorView::OnCloseGraphic() {
    AviClose(m_film);
    m_videoFrame = 0;
    m_pixels.reset();
    m_sourceKind = 10;
    m_platform.InvalidateRect(m_screenRect, true);
}

void CVorView::OnNextImage() {
    if (m_sourceKind == -1) {
        if (m_videoFrame != kLastReachableFrame)
            ++m_videoFrame;
    } else {
        StepSequence(m_imagePath, m_imageOpenPath, true);
        if (PathNamesJpeg(m_imagePath)) {
            m_pixels.reset();
            m_pixels = ReadJpegAsDib(m_imageOpenPath, m_imageWidth, m_imageHeight, m_platform);
            if (!m_pixels)
                return;  // no redraw: the reader has said why
        }
        if (PathNamesBmp(m_imagePath))
            LoadBmpPicture(m_imageOpenPath);
    }
    FullRedraw(true);
}

void CVorView::OnPreviousImage() {
    if (m_sourceKind == -1) {
        if (m_videoFrame != 0)
            --m_videoFrame;
    } else {
        StepSequence(m_imagePath, m_imageOpenPath, false);
        if (PathNamesJpeg(m_imagePath)) {
            m_pixels.reset();
            m_pixels = ReadJpegAsDib(m_imageOpenPath, m_imageWidth, m_imageHeight, m_platform);
            if (!m_pixels)
                return;
        }
        if (PathNamesBmp(m_imagePath))
            LoadBmpPicture(m_imageOpenPath);
    }
    FullRedraw(true);
}
