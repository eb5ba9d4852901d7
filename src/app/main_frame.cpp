/*
 * Builds the main window around one view and keeps the parts beside it in step with that view.
 * Menu entries, toolbar buttons and shortcuts meet in OnCommand, which runs one of the frame's own
 * handlers or passes the id to the view, and then, except on exit, calls AfterHandler to repaint
 * and update the rest. Handlers run inside the view widget reach similar updates through its
 * HandlerDone signal. Menu and toolbar share one QAction per command id, kept in m_actions. Film
 * messages are collected in m_filmMessages by a timer and after commands, and feed both the status
 * bar notice and the log window.
 */
#include "app/main_frame.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <vector>

#include "app/command_tables.h"
#include "app/film_log_window.h"
#include "app/kinematics_window.h"
#include "app/print_service.h"
#include "app/qt_platform.h"
#include "app/status_pane.h"
#include "app/timeline_bar.h"
#include "app/toolbar_images.h"
#include "app/view_widget.h"
#include "image/film_log.h"
#include "view/commands.h"
#include "view/view.h"

namespace {
// Applied as both minimum and maximum height, and only while the toolbar is horizontal.
constexpr int kToolbarHeight = 30;
const QSize kButtonSize(23, 22);
}  // namespace

CMainFrame::CMainFrame(ProfileStore& profile, QWidget* parent) : CPersistentFrame(profile, parent) {
    setWindowTitle(QString::fromUtf8(kWindowTitle));
}

CMainFrame::~CMainFrame() {
    // The view first: it destroys its panels and writes the profile.
    m_view.reset();
    // The view was built on a reference to the platform, so the platform may go only after it.
    m_platform.reset();
}

// Returns 0 on success and -1 when the toolbar cannot be built. In that case no view exists yet,
// which is one reason why the other methods test m_view before using it.
int CMainFrame::OnCreate() {
    setAcceptDrops(true);
    // The rebar: created at the top, never given a band.
    m_wndReBar = new QWidget(this);
    m_wndReBar->setObjectName("ReBar");
    SetControlId(m_wndReBar, kReBarControlId);
    m_wndReBar->setFixedHeight(0);

    // The menu comes before the toolbar: it creates the shared actions with their texts, and the
    // toolbar then finds them by id and adds the pictures.
    BuildMenu();
    if (!BuildToolBar()) {
        qWarning("Failed to create toolbar");
        return -1;
    }
    BuildStatusBar();

    // The view, and the film's timeline under it.
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_viewWidget = new CViewWidget(central);
    m_timeline = new CTimelineBar(central);
    column->addWidget(m_viewWidget, 1);
    column->addWidget(m_timeline);
    setCentralWidget(central);
    m_printing = std::make_unique<PrintService>(*this);
    // The platform is made first because the view's constructor takes it by reference; the widget
    // gets the view last, once both exist.
    m_platform = std::make_unique<QtPlatform>(*this, m_profile);
    m_view = std::make_unique<CVorView>(*m_platform);
    m_viewWidget->SetView(m_view.get());
    // Slots run in the order they are connected, so whoever listens to ActionDone finds the
    // buttons and the kinematics plots already updated.
    connect(m_viewWidget, &CViewWidget::HandlerDone, this, &CMainFrame::UpdateCommandUi);
    connect(m_viewWidget, &CViewWidget::HandlerDone, this, &CMainFrame::RefreshKinematics);
    connect(m_viewWidget, &CViewWidget::HandlerDone, this, &CMainFrame::ActionDone);
    connect(m_viewWidget, &CViewWidget::ViewChanged, this, &CMainFrame::ViewMoved);
    // Choosing a frame on the timeline calls the view directly, without passing through the view
    // widget, so the frame has to do the repaint and the updates itself.
    connect(m_timeline, &CTimelineBar::FrameChosen, this, [this](int frame) {
        if (!m_view)
            return;
        m_view->GoToFrame(frame);
        AfterHandler();
    });

    // The decoder's helpers log while the window waits for nothing.
    m_filmLogTimer = new QTimer(this);
    m_filmLogTimer->setInterval(400);
    connect(m_filmLogTimer, &QTimer::timeout, this, &CMainFrame::PollFilmLog);
    m_filmLogTimer->start();

    // The recent-file entries and button states are set once here, so they are right before the
    // first command runs.
    BuildAccelerators();
    UpdateRecentFiles();
    UpdateCommandUi();
    m_viewWidget->setFocus();
    return 0;
}

// Returns the one action for a command id, creating it on first use. On later calls `text` is
// ignored, so the first caller decides the label. The id is also stored as the action's data,
// where UpdateMenu reads it back.
QAction* CMainFrame::ActionFor(int id, const QString& text) {
    if (QAction* a = m_actions.value(id, nullptr))
        return a;
    auto* a = new QAction(text, this);
    a->setData(id);
    a->setIconVisibleInMenu(false);
    const std::string prompt = CommandPrompt(id);
    if (!prompt.empty())
        a->setStatusTip(QString::fromStdString(prompt));
    const std::string tip = CommandTooltip(id);
    a->setToolTip(QString::fromStdString(tip));
    if (id == cmd::kViewStatusBar || id == cmd::kViewToolbar)
        a->setCheckable(true);
    // `triggered` comes from a user's activation, not from setChecked, so UpdateMenu can set the
    // check marks without running the command again.
    connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    m_actions.insert(id, a);
    return a;
}

// Turns the flat menu table into nested menus with a stack. For Popup A, Popup B, Item, End, Item,
// End, the first item lands in B and the second in A. The table must be balanced, with items and
// separators inside a popup, because back() and pop_back() need a non-empty stack.
void CMainFrame::BuildMenu() {
    QMenuBar* bar = menuBar();
    std::vector<QMenu*> open;  // the popups being filled, innermost last
    for (const MenuEntry& e : MainMenuTable()) {
        switch (e.kind) {
            case MenuEntry::Popup: {
                const QString title = QString::fromUtf8(e.text);
                QMenu* menu = open.empty() ? bar->addMenu(title) : open.back()->addMenu(title);
                // Check marks and enabled states are worked out each time the popup opens, so
                // commands need not update the menus when they finish.
                connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
                open.push_back(menu);
                break;
            }
            case MenuEntry::End:
                open.pop_back();
                break;
            case MenuEntry::Separator:
                open.back()->addSeparator();
                break;
            case MenuEntry::Item:
                open.back()->addAction(ActionFor(e.id, QString::fromUtf8(e.text)));
                break;
        }
    }
}

// Returns false before creating any widget when the picture strip does not fit the number of
// buttons; OnCreate then gives up.
bool CMainFrame::BuildToolBar() {
    const QImage strip = ToolbarStrip();
    if (!ToolbarStripFits(strip, ToolbarButtonCount()))
        return false;
    m_wndToolBar = new QToolBar(QString::fromUtf8(kToolbarCaption), this);
    m_wndToolBar->setObjectName("ToolBar");
    SetControlId(m_wndToolBar, kToolbarControlId);
    m_wndToolBar->setIconSize(QSize(kToolbarImageSize, kToolbarImageSize));
    m_wndToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_wndToolBar->setMovable(true);
    m_wndToolBar->setFloatable(true);
    // The program's icon: the stick figure of "Cg 21", larger.
    setWindowIcon(QIcon(QPixmap::fromImage(
        ToolbarImage(strip, 10).scaled(32, 32, Qt::KeepAspectRatio, Qt::FastTransformation))));
    // Counts pictures, not table entries: a separator (id 0) takes none. For the ids 5, 0, 7 the
    // buttons get pictures 0 and 1.
    int image = 0;
    for (int id : kToolbarButtons) {
        if (id == 0) {
            m_wndToolBar->addSeparator();
            continue;
        }
        // A command on the toolbar and in the menu is one action; the menu
        // text comes from the menu table.
        QString text;
        // The text matters only for a command that has no action yet. One already made for the
        // menu keeps its label, and one missing from the menu table gets an empty text.
        for (const MenuEntry& e : MainMenuTable()) {
            if (e.kind == MenuEntry::Item && e.id == id) {
                text = QString::fromUtf8(e.text);
                break;
            }
        }
        QAction* a = ActionFor(id, text);
        a->setIcon(QIcon(QPixmap::fromImage(ToolbarImage(strip, image++))));
        m_wndToolBar->addAction(a);
        if (QWidget* button = m_wndToolBar->widgetForAction(a))
            button->setFixedSize(kButtonSize);
    }
    // A horizontal bar is held at a fixed height. Docked at a side it must be free to grow
    // downwards, so both limits are lifted again.
    auto fitHeight = [this](Qt::Orientation o) {
        if (o == Qt::Horizontal) {
            m_wndToolBar->setMinimumSize(0, kToolbarHeight);
            m_wndToolBar->setMaximumSize(QWIDGETSIZE_MAX, kToolbarHeight);
        } else {
            m_wndToolBar->setMinimumSize(0, 0);
            m_wndToolBar->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
    };
    connect(m_wndToolBar, &QToolBar::orientationChanged, this, fitHeight);
    // The signal fires only when the orientation changes, so the starting state has to be applied
    // by hand.
    fitHeight(Qt::Horizontal);
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);
    return true;
}

void CMainFrame::BuildStatusBar() {
    m_wndStatusBar = new QStatusBar(this);
    m_wndStatusBar->setObjectName("StatusBar");
    SetControlId(m_wndStatusBar, kStatusBarControlId);
    // The film log's notice, between pane 0 and pane 1; shown only while
    // the film opened last has messages.
    m_filmLogNotice = new QToolButton(m_wndStatusBar);
    m_filmLogNotice->setObjectName("FilmLogNotice");
    m_filmLogNotice->setAutoRaise(true);
    m_filmLogNotice->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_filmLogNotice->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    m_filmLogNotice->setToolTip(QString::fromUtf8("Ver el registro del video"));
    m_filmLogNotice->hide();
    connect(m_filmLogNotice, &QToolButton::clicked, this, &CMainFrame::OnFilmLog);
    // Permanent widgets appear in the order they are added, so the notice goes in just before pane
    // 1. Pane 0 is the only one with a stretch factor and takes the spare width.
    for (int i = 0; i < kStatusPaneCount; ++i) {
        if (i == 1)
            m_wndStatusBar->addPermanentWidget(m_filmLogNotice);
        auto* pane = new StatusPane(kStatusPaneWidths[i], QString::fromUtf8(kStatusPaneWidest[i]),
                                    m_wndStatusBar);
        pane->setObjectName(QString("Pane%1").arg(i));
        if (i == 0)
            m_wndStatusBar->addWidget(pane, 1);
        else
            m_wndStatusBar->addPermanentWidget(pane);
        m_panes[i] = pane;
    }
    // The notice is no taller than the panes: the bar keeps its height
    // whether it shows or not.
    const int paneHeight = m_panes[0]->sizeHint().height();
    // The icon is kept 6 pixels smaller than the pane to leave room for the button's edge: a pane
    // 22 high gives a 16 by 16 icon.
    m_filmLogNotice->setIconSize(QSize(paneHeight - 6, paneHeight - 6));
    m_filmLogNotice->setMaximumHeight(paneHeight);
    setStatusBar(m_wndStatusBar);
}

void CMainFrame::BuildAccelerators() {
    for (const Accelerator& a : kAccelerators) {
        // The table names the keys "+" and "-" as "Plus" and "Minus".
        QString key = QString::fromLatin1(a.key);
        // QKeySequence expects the sign itself, so "Ctrl+Plus" becomes "Ctrl++".
        key.replace("Plus", "+").replace("Minus", "-");
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(true);
        const int id = a.command;
        connect(shortcut, &QShortcut::activated, this, [this, id] { OnCommand(id); });
    }
}

// Gives null for an index out of range, which SetPaneText ignores and PaneText answers with an
// empty string.
StatusPane* CMainFrame::Pane(int pane) const {
    return pane >= 0 && pane < kStatusPaneCount ? m_panes[pane] : nullptr;
}

// Text that arrives before the status bar exists is dropped, not kept for later.
void CMainFrame::SetPaneText(int pane, const std::string& text) {
    if (m_wndStatusBar == nullptr)
        return;
    if (StatusPane* p = Pane(pane))
        p->setText(QString::fromStdString(text));
}

QString CMainFrame::PaneText(int pane) const {
    StatusPane* p = Pane(pane);
    return p ? p->text() : QString();
}

// Fills the fixed range of recent-file actions from the view's list. With two entries, the first
// two actions show files and the rest are hidden; with none, only the first stays visible. Ids
// without an action in the menu are skipped.
void CMainFrame::UpdateRecentFiles() {
    const std::vector<RecentFile> none;
    const std::vector<RecentFile>& entries = m_view ? m_view->m_recentFiles.Entries() : none;
    for (int i = 0; i <= cmd::kRecentLast - cmd::kRecentFirst; ++i) {
        QAction* a = m_actions.value(cmd::kRecentFirst + i, nullptr);
        if (a == nullptr)
            continue;
        if (i >= static_cast<int>(entries.size())) {
            // An empty list shows one disabled line, so the submenu is not blank.
            a->setVisible(i == 0);
            a->setText(QString::fromUtf8("(ninguno)"));
            a->setToolTip(QString());
            continue;
        }
        // "&1 salto.mp4  (/home/ana/videos)": the name, then the folder elided.
        const QString path = QString::fromStdString(entries[static_cast<std::size_t>(i)].path);
        // A path without a slash is all name. With the slash at position 0, as in "/salto.mp4",
        // the name is cut out but no folder is shown.
        const qsizetype slash = path.lastIndexOf('/');
        QString name = slash < 0 ? path : path.mid(slash + 1);
        // A single "&" marks the shortcut letter in a menu text, so those in the file name are
        // doubled: "a&b.mp4" in the first place becomes "&1 a&&b.mp4".
        QString text = QString("&%1 ").arg(i + 1) + name.replace('&', "&&");
        if (slash > 0) {
            // The folder is shortened before its "&" signs are doubled, so the width is measured
            // on the text as it is displayed and a doubled pair cannot be split.
            QString folder = QFontMetrics(QApplication::font("QMenu"))
                                 .elidedText(path.left(slash), Qt::ElideMiddle, 320);
            text += "  (" + folder.replace('&', "&&") + ")";
        }
        a->setText(text);
        a->setToolTip(path);
        a->setVisible(true);
    }
}

// Brings one popup up to date as it opens. Submenus are skipped because each has its own
// aboutToShow connection.
void CMainFrame::UpdateMenu(QMenu* menu) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || a->menu() != nullptr)
            continue;
        const int id = a->data().toInt();
        // Meeting the first recent-file action refreshes the whole range, so this runs once per
        // opening and not for each entry.
        if (id == cmd::kRecentFirst)
            UpdateRecentFiles();
        if (id == cmd::kViewStatusBar)
            a->setChecked(OnUpdateViewStatusBar(a->isChecked()));
        else if (id == cmd::kViewToolbar)
            a->setChecked(OnUpdateViewToolbar(a->isChecked()));
        else if (m_view)
            a->setEnabled(m_view->IsCommandEnabled(id));
    }
}

// Updates the timeline and the toolbar actions only. Commands found solely in the menus wait for
// UpdateMenu.
void CMainFrame::UpdateCommandUi() {
    if (!m_view)
        return;
    if (m_timeline)
        m_timeline->Sync(*m_view);
    for (int id : kToolbarButtons) {
        if (id == 0)
            continue;
        if (QAction* a = m_actions.value(id, nullptr))
            a->setEnabled(m_view->IsCommandEnabled(id));
    }
}

namespace {

// The one local file of a drop, or "" when the drop holds anything else.
QString DroppedLocalFile(const QMimeData* data) {
    // Several files at once count as no file, since there is only one view to open them in.
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1)
        return QString();
    const QUrl url = data->urls().first();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

}  // namespace

// Asks about unsaved work once. If SaveModified returns false the event is ignored and the window
// stays open, with m_closeAsked still false so that the next attempt asks again.
void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!m_closeAsked && m_view) {
        const bool goOn = m_view->SaveModified();
        AfterHandler();  // "Sí" ran "Grabar", which asked for a repaint
        if (!goOn) {
            event->ignore();
            return;
        }
    }
    m_closeAsked = true;
    CPersistentFrame::closeEvent(event);
}

// Setting the flag first makes closeEvent skip the question.
void CMainFrame::CloseWithoutAsking() {
    m_closeAsked = true;
    close();
}

// Qt delivers the drop only if the enter event was accepted, so files that cannot be opened are
// turned away here.
void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedLocalFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QString path = DroppedLocalFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    OpenDroppedPath(path);
}

void CMainFrame::OpenDroppedPath(const QString& path) {
    if (!m_view)
        return;
    m_view->OpenPath(path.toStdString());
    AfterHandler();
}

// The common ending for work started by the frame and not by the view widget. The pending paint
// comes first, and ActionDone last, so its listeners see the window fully updated.
void CMainFrame::AfterHandler() {
    if (m_viewWidget)
        m_viewWidget->PaintPending();
    UpdateCommandUi();
    RefreshKinematics();
    PollFilmLog();
    emit ActionDone();
}

// The window is created at the first request and then kept. It refreshes unconditionally here,
// because RefreshKinematics skips it while it is hidden and its plots may be out of date.
void CMainFrame::OnKinematics() {
    if (!m_view)
        return;
    if (m_kinematics == nullptr) {
        m_kinematics = new CKinematicsWindow(*m_view, this);
        addDockWidget(Qt::RightDockWidgetArea, m_kinematics);
    }
    m_kinematics->show();
    m_kinematics->raise();
    m_kinematics->Refresh();
}

void CMainFrame::RefreshKinematics() {
    if (m_kinematics != nullptr && m_kinematics->isVisible())
        m_kinematics->RefreshIfChanged();
}

// The order matters: waiting lines are collected before BeginFilm, or they would be counted under
// the new film.
void CMainFrame::FilmOpening(const std::string& path) {
    PollFilmLog();  // what came before is about the film shown until now
    m_filmMessages.BeginFilm(path);
    // Remembers which picture was showing before the film opens. If opening fails and the version
    // is still the same, UpdateFilmLogUi goes on showing the notice.
    m_filmLogPicture = m_view ? m_view->m_pictureVersion : 0;
    UpdateFilmLogUi();
}

// The notice is updated even when no lines came, since a change of picture alone can make it
// appear or disappear.
void CMainFrame::PollFilmLog() {
    const std::vector<std::string> lines = TakeFilmLog();
    if (!lines.empty())
        m_filmMessages.Add(lines);
    UpdateFilmLogUi();
}

void CMainFrame::UpdateFilmLogUi() {
    if (m_filmLogNotice != nullptr) {
        // The notice is about the film opened last: shown while that film is
        // (or, when it could not be opened, while the picture from before
        // is still the one shown), gone once a still picture replaces it.
        const FilmMessages::Film* film = m_filmMessages.Current();
        const bool about = m_view && (m_view->m_sourceKind == SourceKind::Film ||
                                      m_view->m_pictureVersion == m_filmLogPicture);
        const int texts = film != nullptr && about ? film->Texts() : 0;
        // The label is rewritten only when the count changes, as this runs on every timer tick.
        if (texts > 0 && m_filmLogNoticeTexts != texts) {
            m_filmLogNotice->setText(texts == 1 ? QString::fromUtf8("1 aviso del video")
                                                : QString::fromUtf8("%1 avisos del video")
                                                      .arg(texts));
        }
        m_filmLogNoticeTexts = texts;
        // Acts only when the state differs: hidden with 3 messages shows it, visible with 0 hides
        // it, anything else does nothing. isHidden is used because isVisible would also be false
        // whenever the status bar itself is hidden.
        if (m_filmLogNotice->isHidden() == (texts > 0))
            m_filmLogNotice->setVisible(texts > 0);
    }
    // The log knows which messages it shows; a hidden one catches up when
    // it is shown.
    if (m_filmLog != nullptr && m_filmLog->isVisible())
        m_filmLog->Refresh();
}

// Collects waiting lines first, so the window opens with the latest messages. Like the kinematics
// window, it is created once and reused.
void CMainFrame::OnFilmLog() {
    PollFilmLog();
    if (m_filmLog == nullptr) {
        m_filmLog = new CFilmLogWindow(m_filmMessages, this);
        // Clearing empties the shared messages, so the notice in the status bar has to be updated
        // together with the window.
        connect(m_filmLog, &CFilmLogWindow::ClearRequested, this, [this] {
            m_filmMessages.Clear();
            UpdateFilmLogUi();
        });
        addDockWidget(Qt::BottomDockWidgetArea, m_filmLog);
        // A few lines high: the picture keeps most of the window.
        resizeDocks({m_filmLog}, {std::max(120, height() / 4)}, Qt::Vertical);
    }
    m_filmLog->show();
    m_filmLog->raise();
    m_filmLog->Refresh();
}

// CommandIssued goes out before the command runs, and ActionDone after it through AfterHandler.
// Ids the frame does not handle itself go to the view.
void CMainFrame::OnCommand(int id) {
    emit CommandIssued(id);
    switch (id) {
        case cmd::kViewStatusBar:
            OnViewStatusBar();
            break;
        case cmd::kViewToolbar:
            OnViewToolbar();
            break;
        case cmd::kFilePrint:
            m_printing->OnFilePrint();
            break;
        case cmd::kFilePrintPreview:
            m_printing->OnFilePrintPreview();
            break;
        case cmd::kFilePrintSetup:
            m_printing->OnFilePrintSetup();
            break;
        case cmd::kKinematics:
            OnKinematics();
            break;
        case cmd::kFilmLog:
            OnFilmLog();
            break;
        // Leaves without AfterHandler: closeEvent calls it itself when it has asked about unsaved
        // work.
        case cmd::kAppExit:
            close();
            return;
        case cmd::kFileNew:
            // A new document re-uses the one view, which is told to update.
            if (m_view)
                m_view->OnUpdate();
            break;
        case cmd::kFileOpen:
        case cmd::kFileSave:
        case cmd::kEditCopy:
        case cmd::kEditCut:
        case cmd::kEditPaste:
        case cmd::kEditUndo:
        case cmd::kNextPane:
        case cmd::kPrevPane:
            break;  // the document holds nothing: nothing to open, save or edit
        default:
            if (m_view)
                m_view->OnCommand(id);
            break;
    }
    AfterHandler();
}

// isHidden tells whether the bar itself was hidden, whatever the state of its parents, so the
// toggle also works while the main window is not on screen.
void CMainFrame::OnViewStatusBar() {
    QWidget* bar = FindControl(kStatusBarControlId);
    if (bar == nullptr)
        return;
    bar->setVisible(bar->isHidden());
}

// Returns the check mark for the menu; when the bar cannot be found, the mark stays as it was.
bool CMainFrame::OnUpdateViewStatusBar(bool current) const {
    QWidget* bar = FindControl(kStatusBarControlId);
    return bar ? !bar->isHidden() : current;
}

// The toolbar is looked up by its control id and toggled in the same way as the status bar.
void CMainFrame::OnViewToolbar() {
    QWidget* bar = FindControl(kToolbarControlId);
    if (bar == nullptr)
        return;
    bar->setVisible(bar->isHidden());
}

bool CMainFrame::OnUpdateViewToolbar(bool current) const {
    QWidget* bar = FindControl(kToolbarControlId);
    return bar ? !bar->isHidden() : current;
}
