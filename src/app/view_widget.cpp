#include "app/view_widget.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "app/parallel_bands.h"
#include "app/qt_canvas.h"
#include "base/picture_budget.h"
#include "view/view.h"

namespace {
// Mouse key-state flags as the view's handlers take them.
constexpr unsigned kLeftButton = 0x1;
constexpr unsigned kRightButton = 0x2;
constexpr unsigned kShiftKey = 0x4;
constexpr unsigned kControlKey = 0x8;
constexpr unsigned kMiddleButton = 0x10;

// A held picture at least this big is converted into the backing store
// alone, its surface pixels fetched back only when needed: writing both
// costs a second pass over every row of each new picture.
constexpr qint64 kMirroredPixels = 512 * 512;

qint64 PixelsOf(const QRegion& region) {
    qint64 n = 0;
    for (const QRect& r : region)
        n += static_cast<qint64>(r.width()) * r.height();
    return n;
}
}  // namespace

CViewWidget::CViewWidget(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    m_hBar = new QScrollBar(Qt::Horizontal, this);
    m_vBar = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* bar : {m_hBar, m_vBar}) {
        bar->setFocusPolicy(Qt::NoFocus);  // the keys stay with the view
        bar->setCursor(Qt::ArrowCursor);
        bar->hide();
    }
    m_barCorner = new QWidget(this);
    m_barCorner->setAutoFillBackground(true);
    m_barCorner->hide();
    connect(m_hBar, &QScrollBar::valueChanged, this,
            [this](int v) { ScrollBarMoved(Qt::Horizontal, v); });
    connect(m_vBar, &QScrollBar::valueChanged, this,
            [this](int v) { ScrollBarMoved(Qt::Vertical, v); });
    m_mirror.fetch = [this](const QRegion& part) { FetchMirrored(part); };
}

const QImage& CViewWidget::Surface() {
    FetchMirrored(m_mirror.area);
    return m_surface;
}

QImage* CViewWidget::MirrorStore() const {
    // On these platforms the backing store is one image whose pixels stay
    // from paint to paint (elsewhere it may be several buffers taking turns).
    static const bool kept = [] {
        const QString platform = QGuiApplication::platformName();
        return platform == QLatin1String("xcb") || platform == QLatin1String("offscreen");
    }();
    QBackingStore* store = kept ? backingStore() : nullptr;
    return store != nullptr ? dynamic_cast<QImage*>(store->paintDevice()) : nullptr;
}

void CViewWidget::FetchMirrored(const QRegion& part) {
    const QRegion fetched = part & m_mirror.area;
    if (fetched.isEmpty())
        return;
    m_mirror.area -= fetched;
    const QImage* store = MirrorStore();
    if (store == nullptr || store->constBits() != m_mirrorBits || store->size() != m_mirrorSize ||
        store->bytesPerLine() != m_mirrorBpl || mapTo(window(), QPoint(0, 0)) != m_mirrorOffset) {
        // The backing store was made again or the view moved in it: the
        // view paints those pixels again.
        for (const QRect& r : fetched)
            m_repaint.Add(Rect{r.left(), r.top(), r.right(), r.bottom()}, true);
        if (!m_painting)
            QMetaObject::invokeMethod(
                this, [this] { PaintPending(); }, Qt::QueuedConnection);
        return;
    }
    struct Band {
        int x, y, width, rows;
    };
    constexpr int kRowsPerBand = 64;
    std::vector<Band> bands;
    for (const QRect& r : fetched) {
        for (int y = r.top(); y <= r.bottom(); y += kRowsPerBand)
            bands.push_back({r.left(), y, r.width(), std::min(kRowsPerBand, r.bottom() - y + 1)});
    }
    uchar* const surface = m_surface.bits();
    const qsizetype bpl = m_surface.bytesPerLine();
    const uchar* const from = m_mirrorBits;
    const QPoint offset = m_mirrorOffset;
    RunBands(static_cast<int>(bands.size()), [&](int i) {
        const Band& b = bands[static_cast<std::size_t>(i)];
        for (int y = b.y; y < b.y + b.rows; ++y) {
            std::memcpy(surface + static_cast<std::ptrdiff_t>(y) * bpl + b.x * 4,
                        from + static_cast<std::ptrdiff_t>(y + offset.y()) * m_mirrorBpl +
                            (b.x + offset.x()) * 4,
                        static_cast<std::size_t>(b.width) * 4);
        }
    });
}

void CViewWidget::PlaceScrollBars() {
    const int h = m_hBar->sizeHint().height();
    const int w = m_vBar->sizeHint().width();
    // isHidden tells whether the bar itself was hidden, even while this widget is not on screen
    // yet; isVisible would then be false for both bars. With both shown, each stops short of the
    // corner square.
    const bool both = !m_hBar->isHidden() && !m_vBar->isHidden();
    m_hBar->setGeometry(0, height() - h, width() - (both ? w : 0), h);
    m_vBar->setGeometry(width() - w, 0, w, height() - (both ? h : 0));
    m_barCorner->setGeometry(width() - w, height() - h, w, h);
    m_barCorner->setVisible(both);
}

QRegion CViewWidget::BarsArea() const {
    QRegion covered;
    const QWidget* parts[] = {m_hBar, m_vBar, m_barCorner};
    for (const QWidget* w : parts) {
        if (!w->isHidden())
            covered += w->geometry();
    }
    return covered;
}

void CViewWidget::SyncScrollBars() {
    int w = 0, h = 0;
    const bool picture = m_view != nullptr && m_view->ShownPictureSize(w, h);
    const ViewTransform t = m_view != nullptr ? m_view->m_viewTransform : ViewTransform{};
    // The value is how far the picture's edge lies beyond the view's.
    const int hRange = picture ? static_cast<int>(std::ceil(w * t.scale - width())) : 0;
    const int vRange = picture ? static_cast<int>(std::ceil(h * t.scale - height())) : 0;
    m_syncingBars = true;
    m_hBar->setVisible(hRange > 0);
    m_vBar->setVisible(vRange > 0);
    if (hRange > 0) {
        m_hBar->setRange(0, hRange);
        m_hBar->setPageStep(std::max(1, width()));
        m_hBar->setSingleStep(std::max(1, width() / 20));
        m_hBar->setValue(static_cast<int>(std::lround(-t.x)));
    }
    if (vRange > 0) {
        m_vBar->setRange(0, vRange);
        m_vBar->setPageStep(std::max(1, height()));
        m_vBar->setSingleStep(std::max(1, height() / 20));
        m_vBar->setValue(static_cast<int>(std::lround(-t.y)));
    }
    m_syncingBars = false;
    PlaceScrollBars();
    // The bars are painted over what the backing store holds for the view.
    FetchMirrored(m_mirror.area & BarsArea());
}

void CViewWidget::ScrollBarMoved(Qt::Orientation orientation, int value) {
    if (m_syncingBars || m_view == nullptr)
        return;
    const ViewTransform& t = m_view->m_viewTransform;
    // PanView is given a shift, not a position. With t.x at -200 and the bar moved to 250, the
    // shift is -250 + 200 = -50.
    if (orientation == Qt::Horizontal)
        m_view->PanView(-value - t.x, 0);
    else
        m_view->PanView(0, -value - t.y);
    PaintPending();
}

void CViewWidget::PaintPending() {
    if (m_view == nullptr || m_painting || m_surface.isNull())
        return;
    m_painting = true;
    const bool settled = m_repaint.PaintPending([this](const RepaintArea& area) {
        // Rectangles include their right and bottom edges.
        QRegion region;
        for (const Rect& r : area.rects) {
            region += QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)).normalized() &
                      m_surface.rect();
        }
        if (!region.isEmpty()) {
            QPainter painter(&m_surface);
            painter.setClipRegion(region);
            ScreenCanvas canvas(painter, &m_stamps, &m_held, &m_mirror);
            m_view->OnDraw(canvas);
        }
        // What the scroll bars cover is not shown: asking for it would paint
        // the bars again at every paint, over a picture that does not show.
        const QRegion shown = region - BarsArea();
        if (m_held.Empty()) {
            update(shown);
        } else {
            // The picture's rows are the view's: they are converted while
            // they are sure to be as drawn, now. Within a resize of the
            // window its backing store may not have the new size yet: a
            // paint made at once would leave its rows where the window then
            // paints nothing (under the dock's texts), so the surface takes
            // them and the screen has them at the next paint.
            if (m_resizing)
                update(shown);
            else
                repaint(shown);
            m_held.Realize(m_surface);
        }
        if (m_resizePending) {
            // The window changed size while a message box of the paint was open.
            m_resizePending = false;
            ResizeSurface(size());
            m_view->OnSize();
            m_repaint.Add(ClientRect(), true);
        }
    });
    m_painting = false;
    SyncScrollBars();
    if (!settled)
        qWarning("the view's paint kept asking for another paint");
}

Rect CViewWidget::ClientRect() const {
    return Rect{0, 0, width(), height()};
}

void CViewWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (!CopyToBackingStore(painter, event->region())) {
        FetchMirrored(m_mirror.area);
        m_held.Realize(m_surface);
        for (const QRect& r : event->region())
            painter.drawImage(r.topLeft(), m_surface, r);
    }
    ++m_screenPaints;
}

bool CViewWidget::CopyToBackingStore(QPainter& painter, const QRegion& region) {
    // When the window's backing store is an image of 32-bit pixels under
    // the raster engine, the surface's rows are copied into it in bands on
    // the thread pool. Anything else (another engine, a scaled screen) goes
    // through QPainter.
    QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster)
        return false;
    auto* target = dynamic_cast<QImage*>(engine->paintDevice());
    if (target == nullptr || target->devicePixelRatio() != 1.0 || devicePixelRatioF() != 1.0)
        return false;
    const QImage::Format f = target->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) ||
        t.dy() != std::floor(t.dy()))
        return false;
    const QPoint offset(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
    // Whether this paint is into the backing store the mirrored pixels lie
    // in; a paint anywhere else (a grab) takes them back first.
    const bool intoStore = target == MirrorStore() && offset == mapTo(window(), QPoint(0, 0));
    const bool sameStore = intoStore && target->constBits() == m_mirrorBits &&
                           target->size() == m_mirrorSize &&
                           target->bytesPerLine() == m_mirrorBpl && offset == m_mirrorOffset;
    if (!sameStore)
        FetchMirrored(m_mirror.area);
    // Where a held picture shows, each row is converted into the surface and
    // copied on while it is in the cache, or, for a big picture painted into
    // the backing store, converted into it alone; elsewhere the surface is
    // copied, but for the pixels the backing store holds already.
    struct Band {
        int x, y, width, rows;
        bool convert;
    };
    constexpr int kRowsPerBand = 64;
    std::vector<Band> bands;
    const QRegion shown = region & m_surface.rect() & target->rect().translated(-offset);
    QRegion converted = shown & m_held.area;
    // What the scroll bars cover goes to the surface alone.
    const QRegion mirrored = intoStore ? converted - BarsArea() : QRegion();
    const bool mirroring = PixelsOf(mirrored) >= kMirroredPixels;
    if (mirroring) {
        converted = mirrored;
        if (!sameStore) {
            m_mirror.area = QRegion();
            m_mirrorBits = target->constBits();
            m_mirrorSize = target->size();
            m_mirrorBpl = target->bytesPerLine();
            m_mirrorOffset = offset;
        }
    }
    auto addBands = [&](const QRegion& part, bool convert) {
        for (const QRect& src : part) {
            for (int y = src.top(); y <= src.bottom(); y += kRowsPerBand)
                bands.push_back({src.left(), y, src.width(),
                                 std::min(kRowsPerBand, src.bottom() - y + 1), convert});
        }
    };
    addBands(converted, true);
    addBands(shown - converted - m_mirror.area, false);
    const qsizetype bpl = m_surface.bytesPerLine();
    uchar* surface = converted.isEmpty() ? nullptr : m_surface.bits();
    const uchar* surfaceRows = m_surface.constBits();
    const HeldPicture& held = m_held;
    // The target's pixels are taken here, once: a call on the image from the
    // bands may detach it (a write to its counters from every thread).
    uchar* const targetBits = target->bits();
    const qsizetype targetBpl = target->bytesPerLine();
    uchar* const targetOrigin =
        targetBits + static_cast<std::ptrdiff_t>(offset.y()) * targetBpl + offset.x() * 4;
    RunBands(static_cast<int>(bands.size()), [&](int i) {
        const Band& b = bands[static_cast<std::size_t>(i)];
        if (b.convert && mirroring) {
            for (int y = b.y; y < b.y + b.rows; ++y)
                ScreenCanvas::ConvertRow(targetOrigin, targetBpl, held.at, held.height, held.bits,
                                         held.stride, y, b.x, b.width, true);
            return;
        }
        for (int y = b.y; y < b.y + b.rows; ++y) {
            if (b.convert) {
                ScreenCanvas::ConvertRow(surface, bpl, held.at, held.height, held.bits,
                                         held.stride, y, b.x, b.width);
            }
            std::memcpy(targetBits + static_cast<std::ptrdiff_t>(y + offset.y()) * targetBpl +
                            (b.x + offset.x()) * 4,
                        surfaceRows + static_cast<std::ptrdiff_t>(y) * bpl + b.x * 4,
                        static_cast<std::size_t>(b.width) * 4);
        }
    });
    m_held.area -= converted;
    if (mirroring)
        m_mirror.area += converted;
    return true;
}

void CViewWidget::ResizeSurface(const QSize& size) {
    const QSize wanted = size.expandedTo(QSize(1, 1));
    QImage surface;
    if (FitsPictureBudget(wanted.width(), wanted.height(), 4))
        surface = QImage(wanted, QImage::Format_RGB32);
    m_surfaceRefused = surface.isNull();
    if (m_surfaceRefused) {
        // The surface we have stays: the view shows what fits in it.
        qWarning("the view's surface stays %dx%d: %dx%d pixels cannot be held", m_surface.width(),
                 m_surface.height(), wanted.width(), wanted.height());
        return;
    }
    surface.fill(Qt::white);
    m_surface = std::move(surface);
    m_mirror.area = QRegion();  // all of it is painted again
}

void CViewWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_painting) {
        m_resizePending = true;  // the surface is being painted on
        return;
    }
    ResizeSurface(size());
    if (m_view == nullptr)
        return;
    // The surface is new: the picture is fitted again (unless the user chose
    // a zoom) and everything is drawn again.
    m_resizing = true;
    m_view->OnSize();
    m_repaint.Add(ClientRect(), true);
    PaintPending();
    m_resizing = false;
    emit ViewChanged();
}

void CViewWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // What the backing store held for the view is no longer where it was.
    FetchMirrored(m_mirror.area);
}

unsigned CViewWidget::KeyFlags(const QMouseEvent* event) {
    unsigned flags = 0;
    // buttons() is the state after the event: on a release the released button is no longer in it.
    // Left with Shift gives 0x1 | 0x4 = 0x5.
    const Qt::MouseButtons b = event->buttons();
    if (b & Qt::LeftButton)
        flags |= kLeftButton;
    if (b & Qt::RightButton)
        flags |= kRightButton;
    if (b & Qt::MiddleButton)
        flags |= kMiddleButton;
    if (event->modifiers() & Qt::ShiftModifier)
        flags |= kShiftKey;
    if (event->modifiers() & Qt::ControlModifier)
        flags |= kControlKey;
    return flags;
}

void CViewWidget::mousePressEvent(QMouseEvent* event) {
    if (m_view == nullptr)
        return;
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::MiddleButton) {
        // A pan is handled here alone: the view gets no button event and HandlerDone is not
        // emitted.
        m_panning = true;
        m_panFrom = p;
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    if (event->button() == Qt::LeftButton)
        m_view->OnLButtonDown(KeyFlags(event), Point{p.x(), p.y()});
    else if (event->button() == Qt::RightButton)
        m_view->OnRButtonDown(KeyFlags(event), Point{p.x(), p.y()});
    else
        return;
    PaintPending();
    emit HandlerDone();
}

void CViewWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton && m_panning) {
        m_panning = false;
        setCursor(Qt::CrossCursor);
        return;
    }
    if (m_view == nullptr || event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    m_view->OnLButtonUp(KeyFlags(event), Point{p.x(), p.y()});
    PaintPending();
    emit HandlerDone();
}

void CViewWidget::mouseMoveEvent(QMouseEvent* event) {
    if (m_view == nullptr)
        return;
    const QPoint p = event->position().toPoint();
    // The button is tested as well as the flag, so after a release that never arrived, moves go to
    // the view again.
    if (m_panning && (event->buttons() & Qt::MiddleButton)) {
        const QPoint by = p - m_panFrom;
        m_panFrom = p;
        m_view->PanView(by.x(), by.y());
        PaintPending();
        emit ViewChanged();
        return;
    }
    m_view->OnMouseMove(KeyFlags(event), Point{p.x(), p.y()});
    PaintPending();
}

void CViewWidget::wheelEvent(QWheelEvent* event) {
    if (m_view == nullptr)
        return;
    // 120 units a notch; what a touchpad sends in smaller steps adds up.
    m_wheelRest += event->angleDelta().y();
    // Division cuts towards zero, so both directions work alike: three steps of 50 make 150, one
    // notch with 30 kept, and -150 gives -1 and keeps -30.
    const int notches = m_wheelRest / 120;
    m_wheelRest -= notches * 120;
    event->accept();
    if (notches == 0)
        return;
    const QPoint p = event->position().toPoint();
    m_view->OnMouseWheel(notches, Point{p.x(), p.y()});
    PaintPending();
    emit ViewChanged();
}
