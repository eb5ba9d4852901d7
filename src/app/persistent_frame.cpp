/*
 * Carries the window's placement and its two bars' visibility from one run to the next. Move and
 * resize events keep m_normalGeometry current while the window is in its normal state; a return
 * from a special state applies it, and an accepted close writes it to the profile. The first
 * ActivateFrame replaces it with the stored rectangle. The bars must exist and carry their control
 * ids by then, or their stored visibility is skipped.
 */
#include "app/persistent_frame.h"

#include <QCloseEvent>
#include <QVariant>
#include <QWindowStateChangeEvent>
#include <cstdio>

#include "app/command_tables.h"
#include "base/c_locale.h"

namespace {
constexpr const char* kControlIdProperty = "kvxControlId";
}

CPersistentFrame::CPersistentFrame(ProfileStore& profile, QWidget* parent)
    : QMainWindow(parent), m_profile(profile) {}

void CPersistentFrame::SetControlId(QWidget* widget, int id) {
    widget->setProperty(kControlIdProperty, id);
}

QWidget* CPersistentFrame::FindControl(int id) const {
    const QList<QWidget*> all = findChildren<QWidget*>();
    for (QWidget* w : all) {
        const QVariant v = w->property(kControlIdProperty);
        // An untagged widget yields an invalid variant whose toInt() is 0, so without isValid() a
        // search for id 0 would match it.
        if (v.isValid() && v.toInt() == id)
            return w;
    }
    return nullptr;
}

std::string CPersistentFrame::FormatRect(const Rect& r) {
    char text[64];
    // Numbers from -999 to 9999 take exactly four characters, which puts the fields at the fixed
    // offsets ParseRect reads: 10, 10, 500, 400 becomes "0010 0010 0500 0400".
    std::snprintf(text, sizeof text, "%04d %04d %04d %04d", r.left, r.top, r.right, r.bottom);
    return text;
}

Rect CPersistentFrame::ParseRect(const std::string& text) {
    // A field past the end of a short text counts as 0: "0010 0010" gives 10, 10, 0, 0.
    auto at = [&](std::size_t pos) { return pos < text.size() ? CAtoi(text.substr(pos)) : 0; };
    return Rect{at(0), at(5), at(10), at(15)};
}

Rect CPersistentFrame::StoredPlacement(const std::string& text) {
    if (text.empty())
        return s_defaultRect;
    const Rect r = ParseRect(text);
    constexpr int kFar = 1 << 16;  // beyond every desktop's corner
    for (int v : {r.left, r.top, r.right, r.bottom}) {
        if (v < -kFar || v > kFar)
            return s_defaultRect;
    }
    return r;
}

Rect CPersistentFrame::NormalRect() const {
    const QRect g = m_normalGeometry;
    // QRect::right() is left + width - 1, so the exclusive edge is summed here: left 10 and width
    // 490 give 500, not 499.
    return Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void CPersistentFrame::RememberNormalGeometry() {
    const Qt::WindowStates special =
        Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;
    // Without this test the maximized size would overwrite the rectangle to restore to.
    if (isVisible() && !(windowState() & special))
        m_normalGeometry = geometry();
}

void CPersistentFrame::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    RememberNormalGeometry();
}

void CPersistentFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    RememberNormalGeometry();
}

void CPersistentFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    const Qt::WindowStates special =
        Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;
    // Restored: back to the remembered rectangle.
    if ((change->oldState() & special) && !(windowState() & special) &&
        m_normalGeometry.isValid()) {
        // Going from maximized to minimized doesn't get here, as the new state is still special.
        setGeometry(m_normalGeometry);
    }
}

void CPersistentFrame::ActivateFrame(ShowCommand show) {
    if (m_firstActivation) {
        m_firstActivation = false;
        const std::string text = m_profile.GetProfileString(m_profileSection, m_keyRect, "");
        const Rect r = StoredPlacement(text);
        show = ShowCommand::Maximized;

        // A missing key counts as 1, so the bars show on a first run.
        const int tool = m_profile.GetProfileInt(m_profileSection, m_keyTool, 1);
        if (QWidget* bar = FindControl(kToolbarControlId))
            bar->setVisible(tool != 0);
        const int status = m_profile.GetProfileInt(m_profileSection, m_keyStatus, 1);
        if (QWidget* bar = FindControl(kStatusBarControlId))
            bar->setVisible(status != 0);

        // The placement: restored to r, shown maximized. Applied as stored,
        // without comparing it with the screen.
        m_normalGeometry = QRect(r.left, r.top, r.Width(), r.Height());
        // m_normalGeometry is set directly beforehand because RememberNormalGeometry ignores
        // events while the window is hidden.
        setGeometry(m_normalGeometry);
    }
    if (show == ShowCommand::Maximized)
        showMaximized();
    else
        this->show();
    activateWindow();
}

void CPersistentFrame::OnDestroy() {
    if (m_destroyed)
        return;
    m_destroyed = true;
    m_profile.WriteProfileString(m_profileSection, m_keyRect, FormatRect(NormalRect()));
    // Fixed values, whatever the window's state; ActivateFrame reads neither key.
    m_profile.WriteProfileInt(m_profileSection, m_keyIcon, 0);
    m_profile.WriteProfileInt(m_profileSection, m_keyMax, 1);
    // isHidden, not isVisible: the window itself may already be closed.
    if (QWidget* bar = FindControl(kToolbarControlId))
        m_profile.WriteProfileInt(m_profileSection, m_keyTool, bar->isHidden() ? 0 : 1);
    if (QWidget* bar = FindControl(kStatusBarControlId))
        m_profile.WriteProfileInt(m_profileSection, m_keyStatus, bar->isHidden() ? 0 : 1);
}

void CPersistentFrame::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // A refused close writes nothing and leaves m_destroyed false, so a later accepted one still
    // saves.
    if (event->isAccepted())
        OnDestroy();
}
