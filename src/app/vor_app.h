// CVorApp: starts the program. It sets the dialog colours, loads Qt's
// Spanish translations, opens the profile, makes the one document, frame and
// view, shows the frame (placed from the profile), offers the session a kill
// or a crash interrupted, and opens the picture or film named on the command
// line, if any.
//
// Recovery: after every action the whole session goes to a recovery file
// beside the profile, written from a thread of its own (coalescing, each
// write whole: see CoalescingFileWriter); a normal exit removes it. One
// program per profile keeps it: a second one running at the same time keeps
// none.
#pragma once

#include <QString>
#include <QStringList>
#include <QTranslator>
#include <functional>
#include <memory>
#include <string>

#include "app/ini_profile.h"
#include "app/vor_doc.h"
#include "files/coalescing_writer.h"
#include "view/session_state.h"

class CMainFrame;

class CVorApp {
public:
    // `profilePath` empty: the per-user configuration folder's INI file.
    explicit CVorApp(const QString& profilePath = QString());
    ~CVorApp();

    // `arguments` as the command line gives them (the program first).
    bool InitInstance(const QStringList& arguments);
    // A file named on the command line, made absolute where the window reads
    // the absolute path as it reads the given one: the recovery file and
    // "Recientes" then find it again from any folder. A relative path whose
    // folders would change what it is read as ("avi" in a folder's name)
    // stays as given.
    static QString CommandLinePath(const QString& given);
    // Closes and destroys the frame (the profile is written on closing).
    int ExitInstance();

    CMainFrame* MainFrame() const { return m_frame.get(); }
    IniProfile& Profile() { return m_profile; }

    // The recovery file: beside the profile.
    QString RecoveryPath() const;
    // The most a recovery file may hold to be read: far above any session's
    // text (a larger one, or no regular file, is taken as damaged).
    static constexpr qint64 kRecoveryBudget = qint64(64) << 20;
    // Where a recovery file that could not be restored is moved to, so that
    // the next one does not overwrite it: the first free of
    // "<recovery>.dañado", "<recovery>.dañado-2", ...
    static QString KeptAsidePath(const QString& recovery, int n);
    // Moves the file (the recovery file, a profile that is none) to the first
    // free kept-aside name, never over one that exists; the name taken, or
    // empty when it could not be moved.
    static QString MoveAside(const QString& recovery);
    // Whether this program keeps the recovery file (no other one does).
    bool KeepsRecovery() const { return m_recovery != nullptr; }
    // Returns once the session of the last action is on disk.
    void WaitSessionSaved();
    // Called with every session text just before it goes to the writer.
    std::function<void(const std::string&)> beforeSessionSaved;

    // Installs the Spanish translations of Qt's own dialogs once per process.
    static void LoadQtTranslations();
    // The light grey of every dialog, with black text.
    static void SetDialogBkColor();

private:
    // Takes the recovery file for this program and offers what an
    // interrupted run left there; true when a session was taken back.
    bool StartRecovery();
    void SaveSession();
    void StopRecovery();

    IniProfile m_profile;
    int m_recoveryLock = -1;  // held while this program keeps the recovery file
    std::unique_ptr<CoalescingFileWriter> m_recovery;
    SessionTextMemo m_sessionMemo;  // only the fields an action changed are written out again
    bool m_sessionSaveQueued = false;
    CVorDoc m_doc;
    std::unique_ptr<CMainFrame> m_frame;
};
