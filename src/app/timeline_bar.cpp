/*
 * Keeps a slider and a label in step with the view's film, and reports the user's own moves of the
 * slider as FrameChosen. Sync is the path from the view to the widgets; valueChanged is the path
 * back, and m_syncing closes it while Sync writes. The slider moves its handle under a click
 * before Qt handles the press, so one press both jumps and starts a drag.
 */
#include "app/timeline_bar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

#include "view/view.h"

CTimelineSlider::CTimelineSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

void CTimelineSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        if (!handle.contains(event->position().toPoint())) {
            const QRect groove =
                style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
            // The handle's left edge can travel the groove less one handle width, and the click is
            // meant for the handle's middle. With a groove 210 wide at x 0 and a handle of 10, a
            // click at 105 gives 100 of 200, the middle.
            const int span = std::max(1, groove.width() - handle.width());
            const int at =
                static_cast<int>(event->position().x()) - groove.x() - handle.width() / 2;
            setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), at, span));
            // The handle is under the pointer now: the press goes on as a drag.
        }
    }
    QSlider::mousePressEvent(event);
}

CTimelineBar::CTimelineBar(QWidget* parent) : QWidget(parent) {
    setObjectName("Timeline");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    m_slider = new CTimelineSlider(this);
    m_slider->setObjectName("TimelineSlider");
    m_slider->setFocusPolicy(Qt::NoFocus);  // the keys stay with the view
    m_slider->setPageStep(10);
    m_label = new QLabel(this);
    m_label->setObjectName("TimelineText");
    m_label->setMinimumWidth(m_label->fontMetrics().horizontalAdvance("00000  0000.000 s") + 8);
    layout->addWidget(m_slider, 1);
    layout->addWidget(m_label);
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (!m_syncing)
            emit FrameChosen(value);
    });
    hide();
}

void CTimelineBar::Sync(const CVorView& view) {
    const bool film = view.m_sourceKind == SourceKind::Film && view.m_film.IsOpen();
    setVisible(film);
    if (!film)
        return;
    // setRange and setValue can emit valueChanged; without the flag a sync would pass for a choice
    // of the user.
    m_syncing = true;
    // While a film's table is still read, the frames known so far.
    const int last = view.LastFrame() >= 0 ? view.LastFrame() : view.m_film.FramesKnown() - 1;
    // A shown frame past the last known one widens the range, so setValue does not cut it.
    m_slider->setRange(0, std::max({last, view.m_videoFrame, 0}));
    m_slider->setValue(view.m_videoFrame);
    m_syncing = false;
    const double seconds = view.m_film.FrameSeconds(view.m_videoFrame);
    m_label->setText(seconds >= 0 ? QString::asprintf("%d  %.3f s", view.m_videoFrame, seconds)
                                  : QString::number(view.m_videoFrame));
}
