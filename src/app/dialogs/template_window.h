// A Qt dialog window built from a template: widgets placed in dialog units
// of the dialog font, created in template order (so Qt's focus chain is the
// tab order), and bound to the data class's members by the names its
// Exchange gives them.
#pragma once

#include <QDialog>
#include <QFont>
#include <QPalette>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <map>
#include <string>

#include "app/dialogs/dialog_templates.h"
#include "view/dialog_data.h"

class QButtonGroup;

// Dialog units to pixels for one font, rounded as the Windows dialog
// manager does: x * average character width / 4, y * character height / 8.
struct DialogUnits {
    int baseX = 0;  // average character width
    int baseY = 0;  // character height
    static DialogUnits Of(const QFont& font);
    int X(int du) const;
    int Y(int du) const;
    QRect Rect(int x, int y, int w, int h) const;
};

// "MS Sans Serif" 8 points, or what the font system substitutes for it.
QFont DialogFont();
// Light grey (192, 192, 192) behind black text; edits keep their own base.
QPalette DialogPalette(const QPalette& base);
// Icons 102 and 116 (32 x 32).
QPixmap DialogIcon(int icon);

// Widget properties set on every control, for code that finds controls.
inline constexpr const char* kControlIdProperty = "controlId";        // template id, -1 none
inline constexpr const char* kControlIndexProperty = "controlIndex";  // place in template

class TemplateWindow : public QDialog {
public:
    TemplateWindow(const DialogTemplate& t, QWidget* parent, Qt::WindowFlags flags);

    const DialogTemplate& Template() const { return m_template; }
    const DialogUnits& Units() const { return m_units; }

    // Members into the widgets (the initial copy, or UpdateData(false)).
    void ToControls(DialogData& data);
    // Widgets into the members (Ok, or UpdateData(true)).
    void FromControls(DialogData& data);

    // Focus to the first control that takes the Tab key.
    void FocusFirstTabStop();
    // Places the window at its template position over the client area of
    // `owner` (or of the screen), kept on the screen.
    void PlaceOver(QWidget* owner);

    // The widget bound to a text or check member; null when none.
    QWidget* BoundWidget(const std::string& member) const;
    // The radio buttons bound to `member`; null when none.
    QButtonGroup* BoundGroup(const std::string& member) const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QWidget* MakeControl(const ControlTemplate& c, int index);
    void KeepOnScreen();

    const DialogTemplate& m_template;
    DialogUnits m_units;
    std::map<std::string, QWidget*> m_bound;
    std::map<std::string, QButtonGroup*> m_groups;
    bool m_keepOnScreen = false;
};
