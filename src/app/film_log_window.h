// "Registro del video": the decoder's warnings and errors about the films
// opened, docked under the view. It shows the FilmMessages the main frame
// collects; it never opens by itself (the status bar's notice says when
// there is something to read).
#pragma once

#include <QDockWidget>
#include <cstdint>

class FilmMessages;
class QPlainTextEdit;

class CFilmLogWindow : public QDockWidget {
    Q_OBJECT
public:
    CFilmLogWindow(const FilmMessages& messages, QWidget* parent);

    // Shows the messages again when they changed since last shown.
    void Refresh();
    QString Text() const;

signals:
    void ClearRequested();

protected:
    // Shown again (by the menu or by its own toggle): what came meanwhile.
    void showEvent(QShowEvent* event) override;

private:
    const FilmMessages& m_messages;
    QPlainTextEdit* m_text = nullptr;
    std::uint64_t m_shown = ~std::uint64_t{0};
};
