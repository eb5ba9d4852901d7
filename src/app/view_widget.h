// The widget that hosts CVorView. It owns the retained surface: an image the
// size of the view into which CVorView::OnDraw paints, clipped to what the
// handlers invalidated, right after each handler returns. Qt's paintEvent
// only copies the surface (a picture just drawn is converted into the
// surface and the screen in one pass by a paint made at once), so a point
// repaint changes only its square, capture cycles complete at the paint that
// follows a click, and a message box shown by OnDraw never opens inside Qt's
// paint event.
#pragma once

#include <QImage>
#include <QScrollBar>
#include <QWidget>

#include "app/qt_canvas.h"
#include "view/repaint_queue.h"

class CVorView;

class CViewWidget : public QWidget {
    Q_OBJECT
public:
    explicit CViewWidget(QWidget* parent = nullptr);

    void SetView(CVorView* view) { m_view = view; }

    // What the view invalidated, in client pixels.
    RepaintQueue& Repaint() { return m_repaint; }
    // Runs OnDraw on the surface for what is invalid, then schedules the
    // copy to the screen. Called after every handler. A paint that keeps
    // asking for another is reported as a warning and left pending.
    void PaintPending();

    // The surface with every pixel as shown (what was left in the backing
    // store fetched first).
    const QImage& Surface();
    // Whether the last resize was refused a surface of the new size (beyond
    // the picture budget, or out of memory): the old one stays, reported as a
    // warning.
    bool SurfaceRefused() const { return m_surfaceRefused; }
    // The scroll bars over the view's right and bottom edges, shown while the
    // picture is larger than the view at its zoom; moving them pans.
    QScrollBar* HorizontalBar() const { return m_hBar; }
    QScrollBar* VerticalBar() const { return m_vBar; }
    // Puts the scroll bars where the view transform is.
    void SyncScrollBars();
    // The client rectangle (left and top 0).
    Rect ClientRect() const;
    // Paints copied to the screen so far.
    int ScreenPaints() const { return m_screenPaints; }

signals:
    // After each mouse handler (the frame updates its toolbar).
    void HandlerDone();
    // The view transform may have changed (zoom, pan, resize): the frame
    // updates its scroll bars.
    void ViewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // The wheel zooms about the pointer; a middle-button drag pans.
    void wheelEvent(QWheelEvent* event) override;

private:
    void ResizeSurface(const QSize& size);
    // Copies the region of the surface into the window's backing store
    // directly when it is a plain 32-bit image; false when it is not.
    bool CopyToBackingStore(QPainter& painter, const QRegion& region);
    static unsigned KeyFlags(const QMouseEvent* event);

    CVorView* m_view = nullptr;
    QImage m_surface;
    RepaintQueue m_repaint;
    MarkerStamps m_stamps;  // kept from paint to paint
    // The picture the last OnDraw left unconverted: converted on its way to
    // the screen by the paint that follows at once, within PaintPending.
    HeldPicture m_held;
    // Where a big held picture was converted into the window's backing store
    // alone: those surface pixels are fetched back from it when something is
    // drawn over them or the surface is read, and forgotten when the view
    // paints them whole again (the next picture). `m_mirrorStore` is the
    // backing store's image as it was then (its pixels, size, row length)
    // and `m_mirrorOffset` the view's place in it; the pixels are fetched
    // only from that same image.
    MirroredArea m_mirror;
    const uchar* m_mirrorBits = nullptr;
    QSize m_mirrorSize;
    qsizetype m_mirrorBpl = 0;
    QPoint m_mirrorOffset;
    // The window's backing store image when the view may leave pixels in
    // it (a platform whose backing store is one image kept from paint to
    // paint); null otherwise.
    QImage* MirrorStore() const;
    // Fetches `part` of the mirrored area back into the surface; where the
    // backing store no longer holds it, the view paints it again.
    void FetchMirrored(const QRegion& part);
    bool m_painting = false;
    bool m_resizePending = false;
    bool m_resizing = false;  // within resizeEvent: no paint to the screen at once
    bool m_surfaceRefused = false;
    int m_screenPaints = 0;
    bool m_panning = false;
    QPoint m_panFrom;
    int m_wheelRest = 0;  // wheel movement short of a notch (touchpads)
    QScrollBar* m_hBar = nullptr;
    QScrollBar* m_vBar = nullptr;
    QWidget* m_barCorner = nullptr;  // the square where both bars meet
    bool m_syncingBars = false;
    void PlaceScrollBars();
    // The view's pixels the scroll bars and their corner lie over.
    QRegion BarsArea() const;
    void ScrollBarMoved(Qt::Orientation orientation, int value);
};
