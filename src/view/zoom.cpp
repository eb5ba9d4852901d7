// The view transform: fit on open and on resize, zoom (wheel about the
// pointer, "Ampliar" and "Reducir" about the centre), "Ajustar a la ventana",
// "Tamaño real" and the middle-button pan. Only the transform changes; every
// stored point stays where it is on the picture.
//
// The one thing to know: with no picture open the transform is the identity
// and none of these does anything, so a view without a picture behaves as
// one that never zoomed.
#include <algorithm>
#include <cmath>

#include "image/avi_source.h"
#include "view/view.h"

bool CVorView::ShownPictureSize(int& w, int& h) const {
    w = h = 0;
    if (m_sourceKind == SourceKind::Film)
        return m_film.PictureSize(w, h);
    if ((m_sourceKind == SourceKind::Jpeg || m_sourceKind == SourceKind::Bmp) && m_pixels &&
        m_imageWidth > 0 && m_imageHeight > 0) {
        w = m_imageWidth;
        h = m_imageHeight;
        return true;
    }
    return false;
}

PictureKind CVorView::ShownPictureKind() const {
    return m_sourceKind == SourceKind::Film ? PictureKind::Film : PictureKind::Still;
}

Point CVorView::DefaultOrigin() const {
    int w = 0, h = 0;
    return ShownPictureSize(w, h) ? Point{0, h} : Point{0, m_screenRect.bottom};
}

void CVorView::FitView() {
    int w = 0, h = 0;
    ShownPictureSize(w, h);
    m_viewTransform = FitTransform(w, h, m_platform.ClientRect(), ShownPictureKind());
    m_userZoom = false;
}

void CVorView::PictureChanged(bool opened) {
    int w = 0, h = 0;
    const bool shown = ShownPictureSize(w, h);
    if (!shown) {
        m_viewTransform = ViewTransform{};
        m_userZoom = false;
    } else if (opened || w != m_viewPictureWidth || h != m_viewPictureHeight) {
        FitView();
    }
    m_viewPictureWidth = w;
    m_viewPictureHeight = h;
    if (!m_originChosen)
        m_origin = DefaultOrigin();
    if (!shown)
        m_scaledPicture.Release();
}

void CVorView::OnSize() {
    int w = 0, h = 0;
    if (ShownPictureSize(w, h)) {
        if (!m_userZoom) {
            FitView();
        } else {
            // The chosen zoom stays, held to the new client area.
            m_viewTransform =
                PanBy(m_viewTransform, 0, 0, w, h, m_platform.ClientRect(), ShownPictureKind());
        }
    }
    FullRedraw(true);
}

void CVorView::SetTransform(const ViewTransform& t, bool chosen) {
    if (chosen)
        m_userZoom = true;
    if (t == m_viewTransform)
        return;
    m_viewTransform = t;
    FullRedraw(true);
}

void CVorView::ZoomBy(double factor, double aboutX, double aboutY) {
    int w = 0, h = 0;
    if (!ShownPictureSize(w, h))
        return;
    SetTransform(ZoomAbout(m_viewTransform, m_viewTransform.scale * factor, aboutX, aboutY, w, h,
                           m_platform.ClientRect(), ShownPictureKind()),
                 true);
}

void CVorView::BringIntoView(Point p) {
    int w = 0, h = 0;
    if (!ShownPictureSize(w, h))
        return;
    const Rect client = m_platform.ClientRect();
    const Point c = m_viewTransform.ToClient(p);
    // A point within an eighth of the view from its edge is hard to click on.
    const int mx = client.Width() / 8;
    const int my = client.Height() / 8;
    if (c.x >= client.left + mx && c.x < client.right - mx && c.y >= client.top + my &&
        c.y < client.bottom - my) {
        return;
    }
    const double dx = (client.left + client.right) / 2.0 - c.x;
    const double dy = (client.top + client.bottom) / 2.0 - c.y;
    SetTransform(PanBy(m_viewTransform, dx, dy, w, h, client, ShownPictureKind()), false);
}

void CVorView::OnZoomIn() {
    const Rect client = m_platform.ClientRect();
    ZoomBy(kZoomStep, client.Width() / 2.0, client.Height() / 2.0);
}

void CVorView::OnZoomOut() {
    const Rect client = m_platform.ClientRect();
    ZoomBy(1.0 / kZoomStep, client.Width() / 2.0, client.Height() / 2.0);
}

void CVorView::OnFitWindow() {
    int w = 0, h = 0;
    if (!ShownPictureSize(w, h))
        return;
    const ViewTransform before = m_viewTransform;
    FitView();
    if (!(before == m_viewTransform))
        FullRedraw(true);
}

void CVorView::OnActualSize() {
    int w = 0, h = 0;
    if (!ShownPictureSize(w, h))
        return;
    SetTransform(ActualSizeTransform(w, h, m_platform.ClientRect(), ShownPictureKind()), true);
}

void CVorView::OnMouseWheel(int notches, Point client) {
    if (notches == 0)
        return;
    // The pointer's own pixel stays under it: zoom about its centre.
    ZoomBy(std::pow(kZoomStep, std::clamp(notches, -64, 64)), client.x + 0.5, client.y + 0.5);
}

void CVorView::PanView(double dx, double dy) {
    int w = 0, h = 0;
    if (!ShownPictureSize(w, h))
        return;
    SetTransform(PanBy(m_viewTransform, dx, dy, w, h, m_platform.ClientRect(), ShownPictureKind()),
                 false);
}
