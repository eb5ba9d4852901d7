/*
 * Shows the text of a FilmMessages object, held by reference and so required to outlive the
 * window, in a read-only box. Refresh copies the text over when the object's version differs from
 * the one last shown; the constructor and every show event call it, and other code must call it
 * for changes while the dock is open. The button only emits ClearRequested, so emptying the
 * messages is up to whoever is connected.
 */
#include "app/film_log_window.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "view/film_messages.h"

CFilmLogWindow::CFilmLogWindow(const FilmMessages& messages, QWidget* parent)
    : QDockWidget(QString::fromUtf8("Registro del video"), parent), m_messages(messages) {
    setObjectName("FilmLogWindow");
    setAllowedAreas(Qt::BottomDockWidgetArea | Qt::RightDockWidgetArea);
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(4, 4, 4, 4);
    auto* note = new QLabel(
        QString::fromUtf8("Avisos y errores del decodificador sobre los videos abiertos. "
                          "Un video dañado puede mostrar fotogramas incompletos."),
        body);
    note->setWordWrap(true);
    m_text = new QPlainTextEdit(body);
    m_text->setObjectName("FilmLogText");
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* clear = new QPushButton(QString::fromUtf8("Vaciar"), body);
    clear->setObjectName("FilmLogClear");
    connect(clear, &QPushButton::clicked, this, &CFilmLogWindow::ClearRequested);
    auto* row = new QHBoxLayout;
    row->addWidget(note, 1);
    row->addWidget(clear, 0, Qt::AlignTop);
    column->addLayout(row);
    column->addWidget(m_text, 1);
    setWidget(body);
    Refresh();
}

void CFilmLogWindow::Refresh() {
    // m_shown starts with all 64 bits set, so the constructor's call fills the box even when the
    // version is still 0.
    if (m_shown == m_messages.Version())
        return;
    m_shown = m_messages.Version();
    const std::string text = m_messages.Text();
    // The placeholder goes into the box as ordinary text, so Text() returns it too.
    m_text->setPlainText(text.empty()
                             ? QString::fromUtf8("(sin mensajes)")
                             : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    // The newest messages are the last ones.
    m_text->verticalScrollBar()->setValue(m_text->verticalScrollBar()->maximum());
}

void CFilmLogWindow::showEvent(QShowEvent* event) {
    QDockWidget::showEvent(event);
    Refresh();
}

QString CFilmLogWindow::Text() const {
    return m_text->toPlainText();
}
