// What CVorView needs of the window system, and nothing more. The Qt shell
// implements it on real windows; tests and the replay runner use a scripted
// implementation that queues dialog answers and records what the user sees.
#pragma once

#include <ctime>
#include <string>

#include "base/geometry.h"
#include "base/profile_store.h"
#include "base/message_sink.h"

class CScaleDlg;
class CConfirmDlg;
class CFigureVisibilityDlg;
class CFlightTimesDlg;
class CFrameRateDlg;
class CSettingsDlg;
class CAboutDlg;
class CTakeoffDataDlg;
class CMeasureResultsDlg;

enum class DialogResult { Ok, Cancel };

// A common file dialog ("OpenFile" / "SaveFile" in replay scripts).
struct FileDialogOptions {
    bool open = true;         // open dialog, else save dialog
    std::string defaultExt;   // "" = none
    std::string initialName;  // ""
    std::string filter;       // "Label (*.x)|*.x||" form
    friend bool operator==(const FileDialogOptions&, const FileDialogOptions&) = default;
};

class Platform : public MessageSink, public ProfileStore {
public:
    // Modal message box with one OK button.
    void MessageBox(const std::string& text, MessageIcon icon = MessageIcon::None) {
        ShowMessage(text, icon, "");
    }

    // Modal dialogs: members go to the controls at opening and come back
    // only on Ok.
    virtual DialogResult DoModal(CScaleDlg& dlg) = 0;
    virtual DialogResult DoModal(CConfirmDlg& dlg) = 0;
    virtual DialogResult DoModal(CFigureVisibilityDlg& dlg) = 0;
    virtual DialogResult DoModal(CFlightTimesDlg& dlg) = 0;
    virtual DialogResult DoModal(CFrameRateDlg& dlg) = 0;
    virtual DialogResult DoModal(CSettingsDlg& dlg) = 0;
    virtual DialogResult DoModal(CAboutDlg& dlg) = 0;

    // Returns the chosen path, "" when cancelled.
    virtual std::string FileDialog(const FileDialogOptions& options) = 0;
    // The graphic-open dialog ("Abrir AVI"): true and the path when confirmed.
    virtual bool OpenGraphicDialog(std::string& path) = 0;
    // Colour picker opened with `initial`; true and the colour on Ok.
    virtual bool ChooseColor(ColorRef initial, ColorRef& chosen) = 0;

    // Status bar pane text, shown at once. Does nothing without a status bar.
    virtual void SetPaneText(int pane, const std::string& text) = 0;
    virtual void SetCrossCursor() = 0;

    // Invalidation: the region is painted (OnDraw) right after the handler.
    virtual void InvalidateRect(const Rect& r, bool erase) = 0;
    // The whole client area.
    virtual void InvalidateAll(bool erase) = 0;
    // The view's client rectangle (left and top 0).
    virtual Rect ClientRect() = 0;

    // The two modeless panels.
    virtual bool PanelExists(const CTakeoffDataDlg& panel) = 0;
    virtual void CreatePanel(CTakeoffDataDlg& panel) = 0;
    virtual void ShowPanel(CTakeoffDataDlg& panel, bool show) = 0;
    // UpdateData: false = members to controls, true = controls to members.
    virtual void UpdateData(CTakeoffDataDlg& panel, bool saveAndValidate) = 0;
    virtual void DestroyPanel(CTakeoffDataDlg& panel) = 0;
    virtual bool PanelExists(const CMeasureResultsDlg& panel) = 0;
    virtual void CreatePanel(CMeasureResultsDlg& panel) = 0;
    virtual void ShowPanel(CMeasureResultsDlg& panel, bool show) = 0;
    virtual void UpdateData(CMeasureResultsDlg& panel, bool saveAndValidate) = 0;
    virtual void DestroyPanel(CMeasureResultsDlg& panel) = 0;

    // The desktop rectangle and the current local time.
    virtual Rect DesktopRect() = 0;
    virtual std::tm LocalTime() = 0;
};
