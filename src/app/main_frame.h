// CMainFrame: the main window. It holds the (empty) rebar, the toolbar of 38
// entries, the six-pane status bar, the menu and the accelerators, built from
// the tables of command_tables.h and view/commands.h, and the one view. Every
// command, whether from the menu, the toolbar or a key, goes through
// OnCommand; the view's pending paint runs right after it.
#pragma once

#include <QAction>
#include <QMap>
#include <QStatusBar>
#include <QToolBar>
#include <memory>
#include <string>

#include "app/persistent_frame.h"
#include "view/film_messages.h"

class CFilmLogWindow;
class CKinematicsWindow;
class QTimer;
class QToolButton;
class CTimelineBar;
class CViewWidget;
class CVorView;
class QtPlatform;
class QMenu;
class PrintService;
class StatusPane;

class CMainFrame : public CPersistentFrame {
    Q_OBJECT
public:
    explicit CMainFrame(ProfileStore& profile, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Builds the bars, the menu, the accelerators and the view: 0 on
    // success, -1 when the window cannot be made.
    int OnCreate();

    void OnCommand(int id);
    // Enables the toolbar's buttons by the view's rule (the menus update
    // themselves when they open).
    void UpdateCommandUi();

    void OnViewStatusBar();
    bool OnUpdateViewStatusBar(bool current) const;
    void OnViewToolbar();
    bool OnUpdateViewToolbar(bool current) const;

    void SetPaneText(int pane, const std::string& text);
    QString PaneText(int pane) const;

    CViewWidget* ViewWidget() const { return m_viewWidget; }
    CTimelineBar* Timeline() const { return m_timeline; }
    CVorView* View() const { return m_view.get(); }
    QtPlatform* Platform() const { return m_platform.get(); }
    PrintService& Printing() { return *m_printing; }
    QAction* CommandAction(int id) const { return m_actions.value(id, nullptr); }
    QToolBar* ToolBar() const { return m_wndToolBar; }
    QStatusBar* StatusBar() const { return m_wndStatusBar; }
    QWidget* ReBar() const { return m_wndReBar; }
    StatusPane* Pane(int pane) const;
    // The "Cinemática" window, null until the command first opens it.
    CKinematicsWindow* KinematicsWindow() const { return m_kinematics; }

    // "Registro del video", null until first opened; the status bar's notice
    // of the current film's messages, hidden while it has none.
    CFilmLogWindow* FilmLogWindow() const { return m_filmLog; }
    QToolButton* FilmLogNotice() const { return m_filmLogNotice; }
    const FilmMessages& FilmLogMessages() const { return m_filmMessages; }
    // The view is about to open the film at `path`.
    void FilmOpening(const std::string& path);
    // Takes what the film log received since (the decoder logs from its own
    // threads too: a timer calls this as well as every handler).
    void PollFilmLog();

    // A file dropped on the window (or named on the command line): films by
    // their extension through "Abrir Video", anything else by the rules of
    // "Abrir Grafico".
    void OpenDroppedPath(const QString& path);

    // The program ends without the unsaved-work question (the application
    // closing after its event loop, or a test tearing down).
    void CloseWithoutAsking();

    // After a handler of the view: paints what it asked for, updates the
    // toolbar and reports the action done.
    void AfterHandler();

signals:
    // Every command id issued, before it runs (menu, toolbar, accelerator).
    void CommandIssued(int id);
    // After every handler (command, key, click, drop), once its paint is done.
    void ActionDone();
    // The view moved (zoom, pan, resize): the picture shown is the same.
    void ViewMoved();

protected:
    // Closing asks about unsaved work first; "Cancelar" or a failed save
    // keeps the window open.
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QAction* ActionFor(int id, const QString& text);
    void BuildMenu();
    // False when the toolbar's images cannot be made.
    bool BuildToolBar();
    void BuildStatusBar();
    void BuildAccelerators();
    void UpdateMenu(QMenu* menu);
    // The "Recientes" items: the files of the view's list.
    void UpdateRecentFiles();
    // "Cinemática": the plots window docked beside the view, shown and raised.
    void OnKinematics();
    // The plots follow the analysis while their window is shown.
    void RefreshKinematics();
    // "Registro del video": docked under the view, shown and raised.
    void OnFilmLog();
    void UpdateFilmLogUi();

    QStatusBar* m_wndStatusBar = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    QWidget* m_wndReBar = nullptr;
    StatusPane* m_panes[6] = {};
    CViewWidget* m_viewWidget = nullptr;
    CKinematicsWindow* m_kinematics = nullptr;
    CTimelineBar* m_timeline = nullptr;
    FilmMessages m_filmMessages;
    CFilmLogWindow* m_filmLog = nullptr;
    QToolButton* m_filmLogNotice = nullptr;
    QTimer* m_filmLogTimer = nullptr;
    std::uint64_t m_filmLogPicture = 0;  // the view's picture when the film was opened
    int m_filmLogNoticeTexts = 0;        // the count the notice shows
    QMap<int, QAction*> m_actions;
    bool m_closeAsked = false;  // a close went past the question: never ask again
    // Destroyed before the widgets: the view closes its panels and writes
    // the profile through the platform.
    std::unique_ptr<PrintService> m_printing;
    std::unique_ptr<QtPlatform> m_platform;
    std::unique_ptr<CVorView> m_view;
};
