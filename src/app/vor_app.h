// CVorApp: starts the program. It sets the dialog colours, loads Qt's
// Spanish translations, opens the profile, makes the one document, frame and
// view, shows the frame (placed from the profile) and opens the picture or
// film named on the command line, if any.
#pragma once

#include <QString>
#include <QStringList>
#include <QTranslator>
#include <memory>

#include "app/ini_profile.h"
#include "app/vor_doc.h"

class CMainFrame;

class CVorApp {
public:
    // `profilePath` empty: the per-user configuration folder's INI file.
    explicit CVorApp(const QString& profilePath = QString());
    ~CVorApp();

    // `arguments` as the command line gives them (the program first).
    bool InitInstance(const QStringList& arguments);
    // Closes and destroys the frame (the profile is written on closing).
    int ExitInstance();

    CMainFrame* MainFrame() const { return m_frame.get(); }
    IniProfile& Profile() { return m_profile; }

    // Installs the Spanish translations of Qt's own dialogs once per process.
    static void LoadQtTranslations();
    // The light grey of every dialog, with black text.
    static void SetDialogBkColor();

private:
    IniProfile m_profile;
    CVorDoc m_doc;
    std::unique_ptr<CMainFrame> m_frame;
};
