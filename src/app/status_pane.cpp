/*
 * Paints one line of text inside a framed box whose size hints depend on the font and the given
 * width, never on the text.
 */
#include "app/status_pane.h"

#include <QPainter>

StatusPane::StatusPane(int width, QWidget* parent) : QFrame(parent), m_width(width) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (m_width > 0)
        setMaximumWidth(m_width);
}

void StatusPane::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    update(contentsRect());
}

QSize StatusPane::sizeHint() const {
    const int h = fontMetrics().height() + 2 * frameWidth() + 2;
    return QSize(m_width > 0 ? m_width : 1, h);
}

QSize StatusPane::minimumSizeHint() const {
    // A layout may squeeze the pane to width 0, but the height of a text line stays.
    return QSize(0, sizeHint().height());
}

void StatusPane::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(contentsRect().adjusted(2, 0, -1, 0),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}
