#include "app/vor_app.h"

#include <QApplication>
#include <QDialog>
#include <QLibraryInfo>
#include <QPalette>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <cerrno>
#include <cstdio>

#include "app/command_tables.h"
#include "app/main_frame.h"
#include "app/view_widget.h"
#include "image/picture_paths.h"
#include "view/session_state.h"
#include "view/view.h"

namespace {

// How the window reads a path: by its extension when that is ".avi",
// ".jpg" or ".bmp", else by the texts "avi", "jpg" and "bmp" it holds
// anywhere, folders included.
std::array<bool, 3> PathReading(const std::string& path) {
    return {PathNamesFilm(path), PathNamesJpeg(path), PathNamesBmp(path)};
}

// The characters a step through a numbered sequence rebuilds: the number
// and the extension at the end of the path.
constexpr std::size_t kSequenceTail = 7;

}  // namespace

QString CVorApp::CommandLinePath(const QString& given) {
    const QFileInfo info(given);
    if (given.isEmpty() || !info.isRelative())
        return given;
    const std::string path = given.toStdString();
    const QString absolute = QDir::cleanPath(info.absoluteFilePath());
    const std::string whole = absolute.toStdString();
    // Steps must reach the same members from both: the whole path ends in
    // the name's own number and extension, and a name too short to have
    // them does not borrow them from the folders put before it.
    if (path.size() < kSequenceTail) {
        if (whole.size() >= kSequenceTail)
            return given;
    } else if (whole.size() < kSequenceTail ||
               whole.compare(whole.size() - kSequenceTail, kSequenceTail, path,
                             path.size() - kSequenceTail, kSequenceTail) != 0) {
        return given;
    }
    return PathReading(path) == PathReading(whole) ? absolute : given;
}

CVorApp::CVorApp(const QString& profilePath) : m_profile(profilePath) {}

CVorApp::~CVorApp() {
    // After an earlier ExitInstance this finds the frame and the writer null and the lock at -1,
    // and does nothing.
    ExitInstance();
}

void CVorApp::LoadQtTranslations() {
    static QTranslator* translator = nullptr;
    // Tried once per process: a failed load is not tried again, and Qt's own texts stay
    // untranslated.
    if (translator != nullptr)
        return;
    translator = new QTranslator(qApp);
    if (translator->load("qtbase_es", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

void CVorApp::SetDialogBkColor() {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 192));
    palette.setColor(QPalette::WindowText, Qt::black);
    QApplication::setPalette(palette, "QDialog");
}

bool CVorApp::InitInstance(const QStringList& arguments) {
    SetDialogBkColor();
    LoadQtTranslations();
    m_doc.OnNewDocument();
    m_frame = std::make_unique<CMainFrame>(m_profile);
    if (m_frame->OnCreate() != 0) {
        m_frame.reset();
        return false;
    }
    m_frame->ActivateFrame();
    if (!m_profile.KeptAside().isEmpty())
        QMessageBox::warning(
            m_frame.get(), QString::fromUtf8(kAppTitle),
            QString::fromUtf8("El fichero de configuración %1 no es de Kinovex: "
                              "se ha guardado aparte como %2 y se empieza con la "
                              "configuración inicial.")
                .arg(QDir::toNativeSeparators(m_profile.FileName()),
                     QDir::toNativeSeparators(m_profile.KeptAside())));
    // A session taken back holds the picture its figures were made on; the
    // file named at start would leave them over another one.
    const bool recoveredPicture = StartRecovery() && !m_frame->View()->m_imageOpenPath.empty();
    if (!recoveredPicture && arguments.size() > 1 && !arguments.at(1).isEmpty()) {
        m_frame->OpenDroppedPath(CommandLinePath(arguments.at(1)));
    }
    return true;
}

int CVorApp::ExitInstance() {
    if (m_frame) {
        m_frame->CloseWithoutAsking();
        m_frame->OnDestroy();
        m_frame.reset();
    }
    StopRecovery();
    return 0;
}

QString CVorApp::RecoveryPath() const {
    return QFileInfo(m_profile.FileName()).absolutePath() + "/kinovex.recovery";
}

QString CVorApp::KeptAsidePath(const QString& recovery, int n) {
    return recovery + QString::fromUtf8(".dañado") + (n > 1 ? QString("-%1").arg(n) : QString());
}

QString CVorApp::MoveAside(const QString& recovery) {
    const QByteArray from = QFile::encodeName(recovery);
    for (int n = 1; n <= 1000; ++n) {
        const QString candidate = KeptAsidePath(recovery, n);
        const QByteArray to = QFile::encodeName(candidate);
        // Never over a file that took the name meanwhile: the kernel checks
        // and moves in one step.
        int moved = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(),
                                RENAME_NOREPLACE);
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without that check: a new link fails as well
            // where the name is taken.
            moved = ::link(from.constData(), to.constData());
            if (moved == 0 && ::unlink(from.constData()) != 0) {
                const int err = errno;
                ::unlink(to.constData());
                errno = err;
                moved = -1;
            }
        }
        if (moved == 0)
            return candidate;
        if (errno != EEXIST)
            break;
    }
    return {};
}

bool CVorApp::StartRecovery() {
    const QString path = RecoveryPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The lock is the kernel's: a killed program's lock goes with it.
    const QByteArray lockPath = QFile::encodeName(path + ".lock");
    m_recoveryLock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_recoveryLock < 0)
        return false;
    if (::flock(m_recoveryLock, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_recoveryLock);  // another program keeps it
        m_recoveryLock = -1;
        return false;
    }
    bool restored = false;
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink()) {
        // Read only a regular file within the budget: a device or a FIFO
        // there would never end, a runaway file would fill the memory.
        std::string text;
        bool readable = false;
        if (info.isFile() && info.size() <= kRecoveryBudget) {
            QFile left(path);
            if (left.open(QIODevice::ReadOnly)) {
                // No more than it held, and one byte to tell: a file grown
                // since is taken as damaged (nor is a budget's worth of
                // memory set aside for a small one).
                const QByteArray bytes = left.read(info.size() + 1);
                readable = bytes.size() <= info.size();
                text = bytes.toStdString();
            }
        }
        // A file that could not be read is never offered: a "No" would
        // discard what was never looked at.
        bool keepAside = !readable;
        if (readable) {
            QMessageBox box(QMessageBox::Question,
                            QString::fromUtf8("Recuperar la sesión interrumpida"),
                            QString::fromUtf8("Kinovex no se cerró normalmente la última vez.\n"
                                              "¿Desea recuperar la sesión interrumpida?"),
                            QMessageBox::NoButton, m_frame.get());
            QPushButton* yes = box.addButton(QString::fromUtf8("Sí"), QMessageBox::YesRole);
            box.addButton(QString::fromUtf8("No"), QMessageBox::NoRole);
            box.setDefaultButton(yes);
            box.exec();
            if (box.clickedButton() == yes) {
                restored = RestoreSessionState(*m_frame->View(), text);
                keepAside = !restored;
            }
        }
        if (keepAside) {
            // The user's only copy of the interrupted work: moved aside
            // rather than overwritten by this run's session.
            const QString aside = MoveAside(path);
            QString message = QString::fromUtf8(
                "No se ha podido recuperar la sesión: "
                "el fichero de recuperación está dañado.");
            if (!aside.isEmpty())
                message += QString::fromUtf8("\nSe ha guardado aparte como %1.")
                               .arg(QDir::toNativeSeparators(aside));
            QMessageBox::warning(m_frame.get(), QString::fromUtf8(kAppTitle), message);
            if (aside.isEmpty()) {
                // It could not be moved: this run keeps no recovery
                // file rather than write over it.
                m_frame->AfterHandler();
                ::close(m_recoveryLock);
                m_recoveryLock = -1;
                return false;
            }
        }
        if (restored || keepAside)
            m_frame->AfterHandler();
    }
    m_recovery = std::make_unique<CoalescingFileWriter>(QFile::encodeName(path).toStdString());
    // What was offered and not taken goes; what was taken is written again.
    SaveSession();
    QObject::connect(m_frame.get(), &CMainFrame::ActionDone, m_frame.get(),
                     [this] { SaveSession(); });
    // A drag or a wheel moves the view many times a second: its session is
    // taken once the events in hand are handled.
    QObject::connect(m_frame.get(), &CMainFrame::ViewMoved, m_frame.get(), [this] {
        if (m_sessionSaveQueued)
            return;
        m_sessionSaveQueued = true;
        QTimer::singleShot(0, m_frame.get(), [this] {
            m_sessionSaveQueued = false;
            SaveSession();
        });
    });
    return restored;
}

void CVorApp::SaveSession() {
    if (!m_recovery || !m_frame || m_frame->View() == nullptr)
        return;
    std::string text = FormatSessionState(*m_frame->View(), &m_sessionMemo);
    if (beforeSessionSaved)
        beforeSessionSaved(text);
    m_recovery->Submit(std::move(text));
}

void CVorApp::WaitSessionSaved() {
    if (m_recovery)
        m_recovery->WaitIdle();
}

void CVorApp::StopRecovery() {
    // The writer stops before the lock is closed, so no other program can take the lock while this
    // one still has the file in hand.
    if (m_recovery) {
        m_recovery->StopAndRemove();
        m_recovery.reset();
    }
    if (m_recoveryLock >= 0) {
        ::close(m_recoveryLock);
        m_recoveryLock = -1;
    }
}
