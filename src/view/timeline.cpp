// The film's timeline: the frames a film reaches, going to a frame (the
// slider under the view, "Ir a fotograma", Home and End) and the frame's
// text in pane 5.
//
// The one thing to know: films opened with "Abrir Video" reach exactly their
// own frames, 0 to the last; films opened with "Abrir Grafico" keep their
// rule of frames 0 to 500, whatever the film holds.
#include <algorithm>
#include <limits>
#include <string>

#include "base/c_locale.h"
#include "image/avi_source.h"
#include "view/display_text.h"
#include "view/view.h"

namespace {

constexpr int kLastGraphicFrame = 500;
constexpr const char* kLastFrameMark = " (\xC3\xBAltimo)";  // " (último)"

}  // namespace

int CVorView::LastFrame() const {
    if (m_sourceKind != SourceKind::Film)
        return -1;
    const int count = m_film.FrameCount();
    if (m_filmByVideo)
        return count > 0 ? count - 1 : -1;
    return count > 0 ? std::min(kLastGraphicFrame, count - 1) : kLastGraphicFrame;
}

bool CVorView::AtLastFrame() const {
    return m_filmByVideo && m_videoFrame == LastFrame();
}

void CVorView::StepFilmForward() {
    if (m_filmByVideo) {
        const int last = LastFrame();
        if (last < 0 ? m_videoFrame < std::numeric_limits<int>::max() : m_videoFrame < last)
            ++m_videoFrame;
    } else if (m_videoFrame != kLastGraphicFrame) {
        ++m_videoFrame;
    }
}

int CVorView::FrameWithinReach(int frame) const {
    const int last = m_filmByVideo ? LastFrame() : kLastGraphicFrame;
    const int target = std::max(0, frame);
    return last >= 0 ? std::min(target, last) : target;
}

void CVorView::GoToFrame(int frame) {
    if (m_sourceKind != SourceKind::Film)
        return;
    const int target = FrameWithinReach(frame);
    if (target == m_videoFrame)
        return;
    m_videoFrame = target;
    FullRedraw(true);
}

void CVorView::OnFirstFrame() {
    GoToFrame(0);
}

void CVorView::OnLastFrame() {
    const int last = LastFrame();
    if (last >= 0)
        GoToFrame(last);
}

void CVorView::OnGoToFrame() {
    if (m_sourceKind != SourceKind::Film)
        return;
    CGoToFrameDlg dlg;
    dlg.m_frameText = std::to_string(m_videoFrame);
    if (m_platform.DoModal(dlg) != DialogResult::Ok)
        return;
    GoToFrame(CAtoi(dlg.m_frameText));
}

std::string CVorView::FramePaneText() const {
    // The name as the user has it (m_imagePath is lower-cased for the type).
    const std::string name = LastChars(m_imageOpenPath, 15);
    if (!m_filmByVideo)
        return FormatCLocale("...%s : %3d", name.c_str(), m_videoFrame);
    const double seconds = m_film.FrameSeconds(m_videoFrame);
    std::string text =
        seconds >= 0 ? FormatCLocale("...%s : %3d  %.3f s", name.c_str(), m_videoFrame, seconds)
                     : FormatCLocale("...%s : %3d", name.c_str(), m_videoFrame);
    if (AtLastFrame())
        text += kLastFrameMark;
    return text;
}
