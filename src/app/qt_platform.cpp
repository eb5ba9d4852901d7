/*
 * Turns the view's requests into Qt calls. Dialogs run modally over the main frame and hand back
 * plain strings, enums or flags, while profile, pane and panel calls pass straight through to the
 * objects that do the work. The view widget is asked of the frame on each call and may be null, in
 * which case the request does nothing or answers an empty rectangle. DesktopRect and
 * InvalidateRect share the remembered screen rectangle: until DesktopRect has run it is empty, and
 * invalidations are passed on exactly as given.
 */
#include "app/qt_platform.h"

#include <QColorDialog>
#include <QDateTime>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <algorithm>
#include <ctime>

#include "app/command_tables.h"
#include "app/main_frame.h"
#include "app/view_widget.h"

const char* const QtPlatform::kGraphicDialogTitle = "Abrir AVI";

// Both references are kept, not copied, so the frame and the profile must outlive this object.
QtPlatform::QtPlatform(CMainFrame& frame, ProfileStore& profile)
    : m_frame(frame), m_profile(profile), m_panels(&frame) {}

void QtPlatform::ShowMessage(const std::string& text, MessageIcon icon,
                             const std::string& caption) {
    // An icon that is neither Stop nor Exclamation leaves the box without a picture.
    QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
    if (icon == MessageIcon::Stop)
        qtIcon = QMessageBox::Critical;
    else if (icon == MessageIcon::Exclamation)
        qtIcon = QMessageBox::Warning;
    QMessageBox box(qtIcon, QString::fromStdString(caption.empty() ? kAppTitle : caption),
                    QString::fromStdString(text), QMessageBox::Ok, &m_frame);
    // Otherwise Qt guesses the format, and a text holding something like a tag would be shown as
    // rich text with parts of it gone.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

int QtPlatform::GetProfileInt(const std::string& section, const std::string& key,
                              int defaultValue) {
    return m_profile.GetProfileInt(section, key, defaultValue);
}

void QtPlatform::WriteProfileInt(const std::string& section, const std::string& key, int value) {
    m_profile.WriteProfileInt(section, key, value);
}

std::string QtPlatform::GetProfileString(const std::string& section, const std::string& key,
                                         const std::string& defaultValue) {
    return m_profile.GetProfileString(section, key, defaultValue);
}

void QtPlatform::WriteProfileString(const std::string& section, const std::string& key,
                                    const std::string& value) {
    m_profile.WriteProfileString(section, key, value);
}

DialogResult QtPlatform::RunDialog(DialogData& dlg) {
    return RunQtDialog(&m_frame, dlg, m_profile);
}

// For example "Label (*.x)|*.x||" splits into "Label (*.x)", "*.x", "" and "". The first pair
// gives "Label (*.x)"; the second has an empty label and ends the loop. A last field without a
// partner is never read.
QStringList QtPlatform::NameFilters(const std::string& filter) {
    // Label and pattern alternate; an empty field ends the list.
    const QStringList fields = QString::fromStdString(filter).split('|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        QString label = fields[i].trimmed();
        const QString pattern = fields[i + 1].trimmed();
        if (label.isEmpty() || pattern.isEmpty())
            break;
        // Qt takes the patterns from the trailing parentheses: show the
        // label's own text once, then the patterns the dialog really uses.
        const qsizetype open = label.lastIndexOf('(');
        // A label that starts with its only parenthesis is kept whole, since cutting at position 0
        // would leave it empty.
        if (open > 0 && label.endsWith(')'))
            label = label.left(open).trimmed();
        QString patterns = pattern;
        // Patterns are separated by semicolons in the input but by spaces in Qt: "*.bmp;*.jpg"
        // becomes "*.bmp *.jpg".
        patterns.replace(';', ' ');
        out << label + " (" + patterns + ")";
    }
    return out;
}

// The first entry covers all the graphic types together and OpenGraphicDialog preselects it, so
// the order matters.
QStringList QtPlatform::GraphicNameFilters() {
    return NameFilters(
        "Archivos gráficos|*.avi;*.bmp;*.jpg|Animaciones|*.avi|Imágenes Estáticas|*.bmp;*.jpg||");
}

QStringList QtPlatform::VideoNameFilters() {
    return NameFilters(kOpenVideoFilter);
}

namespace {

// Qt's own file dialog opens at a size whose detail columns cut the size,
// type and date of each file ("87....KiB"): those columns take what their
// texts need, the name the rest of a dialog large enough for both.
void ShowWholeColumns(QFileDialog& dialog) {
    // The tree is found by the object name Qt gives it inside its own dialog, so callers must turn
    // the native dialog off first. If it isn't found, only the size is adjusted.
    if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = tree->header();
        // A stretching last section would compete with the name column for the spare width.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int c = 1; c < header->count(); ++c)
            header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
    // At least 820 x 480, more if the hint asks for it, but never beyond the screen's usable area:
    // with 800 x 600 available, a smaller hint ends as 800 x 480.
    QSize size = dialog.sizeHint().expandedTo(QSize(820, 480));
    if (const QScreen* screen = dialog.screen())
        size = size.boundedTo(screen->availableGeometry().size());
    dialog.resize(size);
}

}  // namespace

// Answers the chosen path, or an empty string when the user cancels.
std::string QtPlatform::FileDialog(const FileDialogOptions& options) {
    QFileDialog dialog(&m_frame, QString(), QString::fromStdString(options.folder));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // When saving, an existing name is accepted without a question from the dialog.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(options.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(options.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QStringList filters = NameFilters(options.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    // The suffix is added only to a name typed without one.
    if (!options.defaultExt.empty())
        dialog.setDefaultSuffix(QString::fromStdString(options.defaultExt));
    if (!options.initialName.empty())
        dialog.selectFile(QString::fromStdString(options.initialName));
    ShowWholeColumns(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return "";
    return dialog.selectedFiles().first().toStdString();
}

// `path` is written only when a file was accepted; on false it keeps its old value.
bool QtPlatform::OpenGraphicDialog(std::string& path, const std::string& folder) {
    QFileDialog dialog(&m_frame, QString::fromUtf8(kGraphicDialogTitle),
                       QString::fromStdString(folder));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(GraphicNameFilters());
    // The name must equal one of the filters just set; taking it from the same function guarantees
    // that.
    dialog.selectNameFilter(GraphicNameFilters().first());
    ShowWholeColumns(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = dialog.selectedFiles().first().toStdString();
    return true;
}

// Works as OpenGraphicDialog does, with the video title and filters.
bool QtPlatform::OpenVideoDialog(std::string& path, const std::string& folder) {
    QFileDialog dialog(&m_frame, QString::fromUtf8(kOpenVideoTitle),
                       QString::fromStdString(folder));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(VideoNameFilters());
    dialog.selectNameFilter(VideoNameFilters().first());
    ShowWholeColumns(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = dialog.selectedFiles().first().toStdString();
    return true;
}

SaveChangesAnswer QtPlatform::AskSaveChanges() {
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(kAppTitle),
                    QString::fromUtf8(kSaveChangesQuestion), QMessageBox::NoButton, &m_frame);
    box.setTextFormat(Qt::PlainText);
    // Own buttons instead of the standard ones keep the Spanish texts; the answer is then told by
    // comparing button pointers.
    QPushButton* yes = box.addButton(QString::fromUtf8("Sí"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QString::fromUtf8("No"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QString::fromUtf8("Cancelar"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    // Escape or closing the window counts as this button, so leaving the box undecided answers
    // Cancel.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == yes)
        return SaveChangesAnswer::Yes;
    if (box.clickedButton() == no)
        return SaveChangesAnswer::No;
    return SaveChangesAnswer::Cancel;
}

bool QtPlatform::ChooseColor(ColorRef initial, ColorRef& chosen) {
    const QColor c =
        QColorDialog::getColor(QColor(RedOf(initial), GreenOf(initial), BlueOf(initial)), &m_frame,
                               QString(), QColorDialog::DontUseNativeDialog);
    // Cancelling yields an invalid colour, and `chosen` stays untouched.
    if (!c.isValid())
        return false;
    chosen = MakeRgb(c.red(), c.green(), c.blue());
    return true;
}

void QtPlatform::SetPaneText(int pane, const std::string& text) {
    m_frame.SetPaneText(pane, text);
}

void QtPlatform::FilmOpening(const std::string& path) {
    m_frame.FilmOpening(path);
}

// An empty text takes the notice away again.
void QtPlatform::ShowWaitNotice(const std::string& text) {
    QStatusBar* bar = m_frame.StatusBar();
    if (bar == nullptr)
        return;
    // Over pane 0 (the status bar's one stretching pane), painted now: the
    // window's thread is waiting.
    if (text.empty())
        bar->clearMessage();
    else
        bar->showMessage(QString::fromStdString(text));
    bar->repaint();
}

void QtPlatform::SetCrossCursor() {
    CViewWidget* w = m_frame.ViewWidget();
    if (w != nullptr && w->cursor().shape() != Qt::CrossCursor)
        w->setCursor(Qt::CrossCursor);
}

// The paint fills its area with the background first: erasing is implied.
void QtPlatform::InvalidateRect(const Rect& r, bool erase) {
    CViewWidget* w = m_frame.ViewWidget();
    if (w == nullptr)
        return;
    // The view redraws everything by invalidating the screen's rectangle it
    // was given; a window larger than that screen (on a bigger monitor) has
    // client pixels beyond it, which are redrawn too. The paint clips to the
    // widget.
    const Rect client = w->ClientRect();
    // Needed beside the next test for a screen whose origin isn't 0,0: with a left edge of 100,
    // the same rectangle would fail `r.left <= 0`.
    const bool sameAsScreen = r.left == m_desktop.left && r.top == m_desktop.top &&
                              r.right == m_desktop.right && r.bottom == m_desktop.bottom;
    const bool coversScreen = r.left <= 0 && r.top <= 0 && r.right >= m_desktop.Width() &&
                              r.bottom >= m_desktop.Height();
    // The width test keeps an unset, empty screen rectangle from matching.
    if (m_desktop.Width() > 0 && (sameAsScreen || coversScreen)) {
        // With a 1920 x 1080 screen and a 2560 x 1400 client, a request for 0,0,1920,1080 grows to
        // 0,0,2560,1400. The minimum and maximum only ever enlarge the request.
        w->Repaint().Add(Rect{std::min(r.left, 0), std::min(r.top, 0),
                              std::max(r.right, client.right), std::max(r.bottom, client.bottom)},
                         erase);
        return;
    }
    w->Repaint().Add(r, erase);
}

void QtPlatform::InvalidateAll(bool erase) {
    if (CViewWidget* w = m_frame.ViewWidget())
        w->Repaint().Add(w->ClientRect(), erase);
}

Rect QtPlatform::ClientRect() {
    CViewWidget* w = m_frame.ViewWidget();
    return w == nullptr ? Rect{} : w->ClientRect();
}

bool QtPlatform::PanelExists(PanelId panel) {
    return m_panels.Exists(panel);
}

void QtPlatform::CreatePanel(PanelId panel, DialogData& data) {
    m_panels.Create(panel, data);
}

void QtPlatform::ShowPanel(PanelId panel, bool show) {
    m_panels.Show(panel, show);
}

void QtPlatform::UpdateData(PanelId panel, DialogData& data, bool saveAndValidate) {
    m_panels.UpdateData(panel, data, saveAndValidate);
}

void QtPlatform::DestroyPanel(PanelId panel) {
    m_panels.Destroy(panel);
}

// Also refreshes the rectangle InvalidateRect compares with, so a screen change is noticed only at
// the next call.
Rect QtPlatform::DesktopRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect g = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
    // Right and bottom are exclusive here, whereas QRect::right() is the last pixel: for a width
    // of 1920 from 0 it gives 1919, hence left plus width.
    m_desktop = Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    return m_desktop;
}

// localtime_r fills the caller's own structure, not the static buffer shared by users of
// localtime.
static std::tm LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return t;
}

std::tm QtPlatform::LocalTime() {
    return LocalTimeNow();
}
