#include "app/status_pane.h"

#include <QEvent>
#include <QPainter>

namespace {
// The text is drawn inside the frame, 2 pixels from its left and 1 from its
// right; one more keeps the last letter off the frame.
constexpr int kTextMargins = 4;
}  // namespace

StatusPane::StatusPane(int width, const QString& widest, QWidget* parent)
    : QFrame(parent), m_width(width), m_widest(widest) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The pane paints its own background: a new text repaints the pane
    // alone, not the bar and the window behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The width shown is the size hint (measured in the font the pane has
    // once shown); a bar too narrow for all panes narrows them.
    if (m_width > 0)
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

int StatusPane::WidthFor(const QString& text) const {
    if (text.isEmpty())
        return 0;
    return fontMetrics().horizontalAdvance(text) + 2 * frameWidth() + kTextMargins;
}

int StatusPane::WidestWidth() const {
    if (m_widestWidth < 0)
        m_widestWidth = WidthFor(m_widest);
    return m_widestWidth;
}

void StatusPane::FitWidth() {
    updateGeometry();
}

void StatusPane::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    if (m_width > 0) {
        // Only the new text is measured: the widest one's width is kept.
        const int width = WidthFor(text);
        if (width > WidestWidth()) {
            m_widest = text;
            m_widestWidth = width;
            FitWidth();
        }
    }
    update(contentsRect());
}

QSize StatusPane::sizeHint() const {
    const int h = fontMetrics().height() + 2 * frameWidth() + 2;
    return QSize(m_width > 0 ? std::max(m_width, WidestWidth()) : 1, h);
}

QSize StatusPane::minimumSizeHint() const {
    // A layout may squeeze the pane to width 0, but the height of a text line stays.
    return QSize(0, sizeHint().height());
}

void StatusPane::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_widestWidth = -1;  // measured again in the new font and frame
        FitWidth();
    }
}

void StatusPane::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    p.fillRect(contentsRect(), palette().brush(backgroundRole()));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(contentsRect().adjusted(2, 0, -1, 0),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}
