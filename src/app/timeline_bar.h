// The film's timeline under the view: a slider over the frames the film
// reaches and the frame shown with its time. Dragging the slider or clicking
// it goes to that frame as exactly as a step does; shown only while a film
// is open.
#pragma once

#include <QLabel>
#include <QSlider>
#include <QWidget>

class CVorView;

class CTimelineSlider : public QSlider {
    Q_OBJECT
public:
    explicit CTimelineSlider(QWidget* parent = nullptr);

protected:
    // A click goes to the frame under it, not a page further.
    void mousePressEvent(QMouseEvent* event) override;
};

class CTimelineBar : public QWidget {
    Q_OBJECT
public:
    explicit CTimelineBar(QWidget* parent = nullptr);

    // Shows what the view holds: range, frame and time; hidden without a
    // film.
    void Sync(const CVorView& view);
    QSlider* Slider() const { return m_slider; }
    QString Text() const { return m_label->text(); }

signals:
    // The user moved the slider to `frame`.
    void FrameChosen(int frame);

private:
    CTimelineSlider* m_slider;
    QLabel* m_label;
    bool m_syncing = false;
};
