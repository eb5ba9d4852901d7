// What CVorView needs of the window system, and nothing more. The Qt shell
// implements it on real windows; tests and the replay runner use a scripted
// implementation that queues dialog answers and records what the user sees.
#pragma once

#include <ctime>
#include <string>

#include "base/geometry.h"
#include "base/message_sink.h"
#include "base/profile_store.h"

#include "view/dialogs.h"

enum class DialogResult { Ok, Cancel };

// The question asked before unsaved work would be lost ("SaveChanges" in
// replay scripts): "Sí" (Yes), "No" or "Cancelar".
enum class SaveChangesAnswer { Yes, No, Cancel };
inline constexpr const char* kSaveChangesQuestion = "¿Desea guardar los cambios?";

// The dialog of "Abrir Video": its title and its filter, in the
// "Label|patterns|...||" form; the first pair is selected.
inline constexpr const char* kOpenVideoTitle = "Abrir Video";
inline constexpr const char* kOpenVideoFilter =
    "Videos (*.mp4;*.mov;*.m4v;*.mkv;*.avi)|*.mp4;*.mov;*.m4v;*.mkv;*.avi|"
    "Videos MP4 y MOV (*.mp4;*.m4v;*.mov)|*.mp4;*.m4v;*.mov|"
    "Videos Matroska (*.mkv)|*.mkv|"
    "Animaciones AVI (*.avi)|*.avi||";

// A common file dialog ("OpenFile" / "SaveFile" in replay scripts).
struct FileDialogOptions {
    bool open = true;         // open dialog, else save dialog
    std::string defaultExt;   // "" = none
    std::string initialName;  // ""
    std::string filter;       // "Label (*.x)|*.x||" form
    std::string folder{};     // the folder it starts in; "" = the current one
    friend bool operator==(const FileDialogOptions&, const FileDialogOptions&) = default;
};

class Platform : public MessageSink, public ProfileStore {
public:
    // Modal message box with one OK button.
    void MessageBox(const std::string& text, MessageIcon icon = MessageIcon::None) {
        ShowMessage(text, icon, "");
    }

    // Modal dialogs: members go to the controls at opening (then the
    // dialog's OnInitDialog runs) and come back only on Ok.
    virtual DialogResult RunDialog(DialogData& dlg) = 0;
    DialogResult DoModal(CScaleDlg& dlg) { return RunDialog(dlg); }
    DialogResult DoModal(CConfirmDlg& dlg) { return RunDialog(dlg); }
    DialogResult DoModal(CFigureVisibilityDlg& dlg) { return RunDialog(dlg); }
    DialogResult DoModal(CFlightTimesDlg& dlg) { return RunDialog(dlg); }
    DialogResult DoModal(CFrameRateDlg& dlg) { return RunDialog(dlg); }
    DialogResult DoModal(CGoToFrameDlg& dlg) { return RunDialog(dlg); }
    DialogResult DoModal(CSettingsDlg& dlg) { return RunDialog(dlg); }
    DialogResult DoModal(CAboutDlg& dlg) { return RunDialog(dlg); }

    // Returns the chosen path, "" when cancelled.
    virtual std::string FileDialog(const FileDialogOptions& options) = 0;
    // The graphic-open dialog ("Abrir AVI"), starting in `folder` ("" = the
    // current one): true and the path when confirmed.
    virtual bool OpenGraphicDialog(std::string& path, const std::string& folder) = 0;
    // The dialog of "Abrir Video" (title kOpenVideoTitle, filter
    // kOpenVideoFilter, the path must exist), starting in `folder`: true and
    // the path when confirmed.
    virtual bool OpenVideoDialog(std::string& path, const std::string& folder) = 0;
    // A notice in place of pane 0, shown at once, while the user waits for
    // the film to be read that far; an empty text gives the pane back.
    virtual void ShowWaitNotice(const std::string& text) { (void)text; }
    // The film at `path` is about to be opened: what the decoder logs from
    // now on is about it (the window's "Registro del video").
    virtual void FilmOpening(const std::string& path) { (void)path; }
    // kSaveChangesQuestion with the buttons "Sí", "No" and "Cancelar".
    virtual SaveChangesAnswer AskSaveChanges() = 0;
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

    // The two modeless panels. A panel's window is created visible, with
    // the members copied into its controls; `data` lives as long as it.
    virtual bool PanelExists(PanelId panel) = 0;
    virtual void CreatePanel(PanelId panel, DialogData& data) = 0;
    virtual void ShowPanel(PanelId panel, bool show) = 0;
    // UpdateData: false = members to controls, true = controls to members.
    virtual void UpdateData(PanelId panel, DialogData& data, bool saveAndValidate) = 0;
    virtual void DestroyPanel(PanelId panel) = 0;

    // The desktop rectangle and the current local time.
    virtual Rect DesktopRect() = 0;
    virtual std::tm LocalTime() = 0;
};
