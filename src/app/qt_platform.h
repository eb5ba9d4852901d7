// The Platform of the real window: message boxes, dialogs and panels, the
// file, graphic-open and colour dialogs, status panes, invalidation of the
// view widget, the profile (the application's INI file), the desktop and the
// local time.
#pragma once

#include <QString>
#include <QStringList>

#include "app/dialogs/qt_dialogs.h"
#include "view/platform.h"

class CMainFrame;

class QtPlatform : public Platform {
public:
    QtPlatform(CMainFrame& frame, ProfileStore& profile);

    void ShowMessage(const std::string& text, MessageIcon icon,
                     const std::string& caption) override;

    int GetProfileInt(const std::string& section, const std::string& key,
                      int defaultValue) override;
    void WriteProfileInt(const std::string& section, const std::string& key, int value) override;
    std::string GetProfileString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) override;
    void WriteProfileString(const std::string& section, const std::string& key,
                            const std::string& value) override;

    DialogResult RunDialog(DialogData& dlg) override;
    std::string FileDialog(const FileDialogOptions& options) override;
    bool OpenGraphicDialog(std::string& path, const std::string& folder) override;
    bool OpenVideoDialog(std::string& path, const std::string& folder) override;
    bool ChooseColor(ColorRef initial, ColorRef& chosen) override;
    SaveChangesAnswer AskSaveChanges() override;

    void SetPaneText(int pane, const std::string& text) override;
    void ShowWaitNotice(const std::string& text) override;
    void FilmOpening(const std::string& path) override;
    void SetCrossCursor() override;

    void InvalidateRect(const Rect& r, bool erase) override;
    void InvalidateAll(bool erase) override;
    Rect ClientRect() override;

    bool PanelExists(PanelId panel) override;
    void CreatePanel(PanelId panel, DialogData& data) override;
    void ShowPanel(PanelId panel, bool show) override;
    void UpdateData(PanelId panel, DialogData& data, bool saveAndValidate) override;
    void DestroyPanel(PanelId panel) override;

    Rect DesktopRect() override;
    std::tm LocalTime() override;

    QtPanels& Panels() { return m_panels; }

    // "Label (*.x)|*.x||" as Qt's name filters ("Label (*.x)").
    static QStringList NameFilters(const std::string& filter);
    // The graphic-open dialog's title and filters.
    static const char* const kGraphicDialogTitle;
    static QStringList GraphicNameFilters();
    static QStringList VideoNameFilters();

private:
    CMainFrame& m_frame;
    // What DesktopRect last answered: the view's full redraws invalidate it.
    Rect m_desktop{};
    ProfileStore& m_profile;
    QtPanels m_panels;
};
