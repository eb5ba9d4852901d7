// One pane of the status bar: a sunken box of a set width with one line of
// plain text (leading blanks kept). Setting the text repaints the pane and
// nothing else: the bar's layout does not change with the text.
#pragma once

#include <QFrame>
#include <QString>

class StatusPane : public QFrame {
    Q_OBJECT
public:
    // `width` 0: the pane that stretches.
    StatusPane(int width, QWidget* parent);

    void setText(const QString& text);
    QString text() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_width;
    QString m_text;
};
