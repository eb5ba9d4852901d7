// CPersistentFrame: a main window that remembers its restored rectangle and
// whether the toolbar and the status bar were shown, in the profile section
// "Window size". It always comes up maximized; the remembered rectangle is
// where it goes when the user restores it. Written once, when the window
// closes; read once, at the first activation.
#pragma once

#include <QMainWindow>
#include <string>

#include "base/geometry.h"
#include "base/profile_store.h"

class CPersistentFrame : public QMainWindow {
    Q_OBJECT
public:
    enum class ShowCommand { Normal, Maximized };

    explicit CPersistentFrame(ProfileStore& profile, QWidget* parent = nullptr);

    // The first call applies the profile and shows the window maximized
    // whatever `show` asks; later calls show it as asked.
    virtual void ActivateFrame(ShowCommand show = ShowCommand::Normal);
    // Writes the placement and the bars' visibility to the profile. Runs
    // once, when the window is closed or destroyed.
    void OnDestroy();

    // The descendant widget with control id `id` (the toolbar 2, the status
    // bar 101), or null.
    QWidget* FindControl(int id) const;
    static void SetControlId(QWidget* widget, int id);

    // "%04d %04d %04d %04d" of left, top, right, bottom; and back, reading
    // the numbers at characters 0, 5, 10 and 15 as atoi does.
    static std::string FormatRect(const Rect& r);
    static Rect ParseRect(const std::string& text);
    // The rectangle the window is restored to from the profile's text: the
    // default when there is none, or when a corner lies beyond any screen
    // (its sides would not fit an int).
    static Rect StoredPlacement(const std::string& text);

    // The restored rectangle (right and bottom exclusive, screen pixels).
    Rect NormalRect() const;
    QRect NormalGeometry() const { return m_normalGeometry; }

    const std::string m_profileSection = "Window size";
    const std::string m_keyRect = "Rect";
    const std::string m_keyIcon = "icon";
    const std::string m_keyMax = "max";
    const std::string m_keyTool = "tool";
    const std::string m_keyStatus = "status";
    bool m_firstActivation = true;
    static constexpr Rect s_defaultRect{10, 10, 500, 400};

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    ProfileStore& m_profile;

private:
    void RememberNormalGeometry();

    bool m_destroyed = false;
    // The restored geometry, kept here rather than asked of the window
    // system, which may not know it before the first restore.
    QRect m_normalGeometry;
};
