// One pane of the status bar: a sunken box with one line of plain text
// (leading blanks kept). A pane is as wide as its table width or its widest
// text, whichever is wider: the widest text it is made for (measured in the
// font it shows) or a wider one set later. Setting a text repaints the pane
// only; the bar is laid out again only when a text is wider than any before,
// so stepping through a film does not move the panes. Each new text is
// measured once; the widest one's width is kept until the font or style
// changes.
#pragma once

#include <QFrame>
#include <QString>

class StatusPane : public QFrame {
    Q_OBJECT
public:
    // `width` 0: the pane that stretches. `widest`: the longest text the
    // pane is made for ("" when the table width is enough).
    StatusPane(int width, const QString& widest, QWidget* parent);

    void setText(const QString& text);
    QString text() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The pane width that shows `text` whole.
    int WidthFor(const QString& text) const;
    // WidthFor(m_widest), measured once per font and style.
    int WidestWidth() const;
    // The bar is laid out again for the pane's new width.
    void FitWidth();

    int m_width;
    QString m_widest;  // the widest text so far, the one made for first
    mutable int m_widestWidth = -1;  // its width; -1 until measured
    QString m_text;
};
