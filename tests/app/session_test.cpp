// The session in the real window: the unsaved-work question when the window
// closes, the messages of failed opens, "Recientes" and the dialogs' folders.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <functional>

#include <sys/stat.h>

#include "app/app_fixture.h"
#include "support/modal_dialog.h"
#include "view/commands.h"

namespace {

// Once the question is open, records its texts and presses the button whose
// text is `press`.
void PressInQuestion(const QString& press, QString& text, QStringList& buttons) {
    WhenModalOpens<QMessageBox>([&, press](QMessageBox& box) {
        text = box.text();
        for (QAbstractButton* b : box.buttons()) {
            buttons << b->text();
            if (b->text() == press)
                b->click();
        }
    });
}

}  // namespace

TEST_F(AppTest, ClosingWithUnsavedWorkAsksAndCancelarKeepsTheWindow) {
    CMainFrame& frame = Start();
    // Nothing to save: the window closes without a question.
    EXPECT_TRUE(frame.close());
    Stop();

    CMainFrame& again = Start();
    again.OnCommand(cmd::kDigitize21);
    QTest::mouseClick(&Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 130));
    ASSERT_EQ(View().m_figures[0][0], (Point{120, 130}));

    QString text;
    QStringList buttons;
    PressInQuestion("Cancelar", text, buttons);
    EXPECT_FALSE(again.close());
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(text, QString::fromUtf8("¿Desea guardar los cambios?"));
    buttons.sort();  // the order on screen is the style's
    EXPECT_EQ(buttons, QStringList({"Cancelar", "No", QString::fromUtf8("Sí")}));

    buttons.clear();
    PressInQuestion("No", text, buttons);
    EXPECT_TRUE(again.close());
    EXPECT_FALSE(again.isVisible());
}

TEST_F(AppTest, AFailedOpenSaysWhyInABoxOwnedByTheWindow) {
    CMainFrame& frame = Start();
    const QString path = TempPath("texto.jpg");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no es una imagen\n");
    }
    QWidget* owner = nullptr;
    QString text;
    WhenModalOpens<QMessageBox>([&](QMessageBox& box) {
        owner = box.parentWidget();
        text = box.text();
        box.accept();
    });
    frame.OpenDroppedPath(path);
    EXPECT_EQ(owner, &frame);
    EXPECT_TRUE(
        text.startsWith(QString::fromUtf8("No se ha podido leer la imagen JPEG :\n") + path))
        << text.toStdString();
}

namespace {

// The visible items of the "Recientes" submenu of the top-level menu `title`,
// as the menu shows them when it opens.
QStringList RecentItems(CMainFrame& frame, const QString& title) {
    QStringList items;
    for (QAction* top : frame.menuBar()->actions()) {
        if (top->text() != title)
            continue;
        for (QAction* a : top->menu()->actions()) {
            if (a->menu() == nullptr || a->text() != "Recientes")
                continue;
            QMetaObject::invokeMethod(a->menu(), "aboutToShow");
            for (QAction* item : a->menu()->actions()) {
                if (item->isVisible())
                    items << item->text() + (item->isEnabled() ? "" : " (off)");
            }
        }
    }
    return items;
}

}  // namespace

TEST_F(AppTest, RecientesShowsTheFilesInBothMenusAcrossRunsAndReopensThem) {
    const QString data = QString::fromUtf8(KVX_TEST_DATA_DIR);
    {
        CMainFrame& frame = Start();
        EXPECT_EQ(RecentItems(frame, "Images"), QStringList({"(ninguno) (off)"}));
        frame.OpenDroppedPath(data + "/salto007.bmp");
        frame.OpenDroppedPath(data + "/salto.mp4");
        const QStringList expected = {"&1 salto.mp4  (" + data + ")",
                                      "&2 salto007.bmp  (" + data + ")"};
        EXPECT_EQ(RecentItems(frame, "Images"), expected);
        EXPECT_EQ(RecentItems(frame, "Digitalizacion"), expected);
        Stop();
    }
    CMainFrame& frame = Start();
    EXPECT_EQ(RecentItems(frame, "Images").size(), 2);
    frame.CommandAction(cmd::kRecentFirst + 1)->trigger();  // the picture
    EXPECT_EQ(View().m_sourceKind, SourceKind::Bmp);
    EXPECT_TRUE(View().m_pixels);
    EXPECT_EQ(RecentItems(frame, "Images").first(), "&1 salto007.bmp  (" + data + ")");

    // The graphic dialog starts in the folder of the last picture chosen in it.
    View().m_platform.WriteProfileString("Folders", "Grafico", data.toStdString());
    QString directory;
    WhenModalOpens<QFileDialog>([&](QFileDialog& dialog) {
        directory = dialog.directory().absolutePath();
        dialog.reject();
    });
    frame.OnCommand(cmd::kOpenGraphic);
    EXPECT_EQ(directory, QDir(data).absolutePath());
}

TEST_F(AppTest, RecoveryFileFollowsTheWorkAndGoesAtANormalEnd) {
    CMainFrame& frame = Start();
    ASSERT_TRUE(m_app->KeepsRecovery());
    const QString recovery = m_app->RecoveryPath();
    EXPECT_EQ(QFileInfo(recovery).absolutePath(), QFileInfo(ProfilePath()).absolutePath());
    frame.OnCommand(cmd::kDigitize21);
    QTest::mouseClick(&Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 60));
    m_app->WaitSessionSaved();
    QFile file(recovery);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string text = file.readAll().toStdString();
    file.close();
    EXPECT_NE(text.find("m_nextLandmark 1\n"), std::string::npos);

    // A second program on the same profile keeps none and offers nothing.
    {
        CVorApp second(ProfilePath());
        ASSERT_TRUE(second.InitInstance({"kinovex"}));
        EXPECT_FALSE(second.KeepsRecovery());
        second.ExitInstance();
    }
    EXPECT_TRUE(QFile::exists(recovery));
    Stop();
    EXPECT_FALSE(QFile::exists(recovery));

    // Left by a killed run: offered at the next start; "No" starts afresh.
    {
        QFile left(recovery);
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.write(QByteArray::fromStdString(text));
    }
    QString title;
    WhenModalOpens<QMessageBox>([&](QMessageBox& box) {
        title = box.windowTitle();
        for (QAbstractButton* b : box.buttons()) {
            if (b->text() == "No")
                b->click();
        }
    });
    Start();
    EXPECT_EQ(title, QString::fromUtf8("Recuperar la sesión interrumpida"));
    EXPECT_EQ(View().m_figures[0][0], (Point{0, 0}));
    EXPECT_EQ(View().m_idleDigitize21, 1);
    // Accepted, the session comes back as it was.
    Stop();
    {
        QFile left(recovery);
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.write(QByteArray::fromStdString(text));
    }
    WhenModalOpens<QMessageBox>([&](QMessageBox& box) {
        for (QAbstractButton* b : box.buttons()) {
            if (b->text() == QString::fromUtf8("Sí"))
                b->click();
        }
    });
    Start();
    EXPECT_EQ(View().m_figures[0][0], (Point{50, 60}));
    EXPECT_EQ(View().m_idleDigitize21, 0);
    EXPECT_TRUE(View().IsModified());
}

// A recovery file that cannot be taken back (a damaged text, one past the
// budget, no regular file) says so and is moved aside under a name of its
// own, never overwritten by the new run's session: each under the next free
// name, never over a file that has the name already. One that could not be
// read is not offered at all (a "No" would discard it unread).
TEST_F(AppTest, ARecoveryFileThatCannotBeRestoredIsKeptAside) {
    const QString recovery = m_dir.filePath("kinovex.recovery");
    struct Left {
        const char* what;
        std::function<bool()> make;
        qint64 size;
        bool offered;       // read, so the question is asked ("Sí" to it)
        bool nameTaken;     // a file has the next kept-aside name already
    };
    const QByteArray damaged = "KVX session 1\nm_cgSex x\nend\n";
    const auto write = [&](qint64 size) {
        QFile f(recovery);
        return f.open(QIODevice::WriteOnly) && f.write(damaged) == damaged.size() &&
               (size <= damaged.size() || f.resize(size));  // past the text: a hole
    };
    const Left cases[] = {
        {"a damaged text", [&] { return write(0); }, damaged.size(), true, false},
        {"a damaged text, its name taken", [&] { return write(0); }, damaged.size(), true, true},
        {"a text past the budget", [&] { return write(CVorApp::kRecoveryBudget + 1); },
         CVorApp::kRecoveryBudget + 1, false, false},
        {"a pipe", [&] { return ::mkfifo(QFile::encodeName(recovery).constData(), 0600) == 0; },
         -1, false, true},
    };
    const QByteArray other = "another file of that name\n";
    int n = 0;
    for (const Left& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        QString taken;
        if (c.nameTaken) {
            taken = CVorApp::KeptAsidePath(recovery, n++);
            QFile f(taken);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(other), other.size());
        }
        ASSERT_TRUE(c.make());
        bool asked = false;
        QString warning;
        const auto warned = [&](QMessageBox& box) {
            warning = box.text();
            box.accept();
        };
        WhenModalOpens<QMessageBox>([&](QMessageBox& box) {
            if (box.icon() != QMessageBox::Question) {
                warned(box);
                return;
            }
            asked = true;
            WhenModalOpens<QMessageBox>(warned);
            for (QAbstractButton* b : box.buttons()) {
                if (b->text() == QString::fromUtf8("Sí"))
                    b->click();
            }
        });
        Start();
        EXPECT_EQ(asked, c.offered);
        if (c.nameTaken) {
            QFile f(taken);
            ASSERT_TRUE(QFileInfo(taken).isFile());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), other);
        }
        const QString aside = CVorApp::KeptAsidePath(recovery, n);
        EXPECT_TRUE(warning.startsWith(QString::fromUtf8(
            "No se ha podido recuperar la sesión: el fichero de recuperación está dañado.")))
            << warning.toStdString();
        EXPECT_TRUE(warning.contains(aside)) << warning.toStdString();
        const QFileInfo kept(aside);
        if (c.size >= 0) {
            ASSERT_TRUE(kept.isFile());
            EXPECT_EQ(kept.size(), c.size);
            QFile f(aside);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.read(damaged.size()), damaged);
        } else {
            EXPECT_TRUE(kept.exists() && !kept.isFile());
        }
        // The new run keeps its own session in the usual place.
        ASSERT_TRUE(m_app->KeepsRecovery());
        EXPECT_EQ(View().m_figures[0][0], (Point{0, 0}));
        m_app->WaitSessionSaved();
        QFile now(recovery);
        ASSERT_TRUE(QFileInfo(recovery).isFile());
        ASSERT_TRUE(now.open(QIODevice::ReadOnly));
        EXPECT_TRUE(now.readLine().startsWith("KVX session 1"));
        now.close();
        Stop();
        EXPECT_FALSE(QFile::exists(recovery));
    }
}

// Started on a file (the sample by scripts/run, a film from the file
// manager) after a killed run: the session taken back keeps the picture it
// was made on, its figures are not left over another one; one not taken
// leaves the file named to open.
TEST_F(AppTest, ARecoveredSessionKeepsItsPictureOverTheFileNamedAtStart) {
    const std::string film = QString(KVX_VIEW_FILM_DIR "/wide.mp4").toStdString();
    const QString named = KVX_SAMPLE_DIR "/salto003.jpg";
    CMainFrame& frame = Start({"kinovex", QString::fromStdString(film)});
    ASSERT_EQ(View().m_imageOpenPath, film);
    frame.OnCommand(cmd::kNextImage);
    const int frameShown = View().m_videoFrame;
    frame.OnCommand(cmd::kDigitize21);
    QTest::mouseClick(&Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 60));
    const Point clicked = View().m_figures[0][0];
    m_app->WaitSessionSaved();
    QFile file(m_app->RecoveryPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    file.close();
    Stop();
    for (const char* answer : {"Sí", "No"}) {
        SCOPED_TRACE(answer);
        {
            QFile left(m_dir.filePath("kinovex.recovery"));
            ASSERT_TRUE(left.open(QIODevice::WriteOnly));
            left.write(text);
        }
        QString question;
        QStringList buttons;
        PressInQuestion(QString::fromUtf8(answer), question, buttons);
        Start({"kinovex", named});
        ASSERT_TRUE(buttons.contains(QString::fromUtf8(answer)));
        if (std::string(answer) == "No") {
            EXPECT_EQ(View().m_imageOpenPath, named.toStdString());
            EXPECT_EQ(View().m_figures[0][0], (Point{0, 0}));
        } else {
            EXPECT_EQ(View().m_imageOpenPath, film);
            EXPECT_EQ(View().m_videoFrame, frameShown);
            EXPECT_EQ(View().m_figures[0][0], clicked);
            EXPECT_TRUE(View().IsModified());
        }
        Stop();
    }
}

// A file named on the command line relative to the folder the program was
// started in is opened, remembered and recovered by its absolute path, unless
// its folders' names would make the window read it as something else.
TEST_F(AppTest, ACommandLinePathIsKeptAbsoluteWhereItReadsTheSame) {
    const QDir root(m_dir.path());
    for (const char* name : {"avi", "jpg", "bmp"}) {
        if (root.path().toLower().contains(name))
            GTEST_SKIP() << "the temporary folder's own name reads as a picture";
    }
    ASSERT_TRUE(root.mkpath("videos") && root.mkpath("avi_fotos") && root.mkpath("serie007"));
    ASSERT_TRUE(
        QFile::copy(QString(KVX_VIEW_FILM_DIR) + "/wide.mp4", root.filePath("videos/salto.mp4")));
    ASSERT_TRUE(
        QFile::copy(KVX_SAMPLE_DIR "/salto001.jpg", root.filePath("avi_fotos/salto001.jpg")));
    const QString before = QDir::currentPath();
    // Back to the folder the tests run in, however this test ends.
    const auto restore = qScopeGuard([&] { QDir::setCurrent(before); });
    struct Case {
        const char* folder;  // started in, below the temporary folder
        const char* given;
        const char* opened;  // "" for the given path kept
    };
    const Case cases[] = {
        {"videos", "salto.mp4", "videos/salto.mp4"},
        {".", "videos/../videos/salto.mp4", "videos/salto.mp4"},
        // A picture is read by its extension, whatever its folder holds;
        // a name of any other ending would be read by the folder's "avi".
        {"avi_fotos", "salto001.jpg", "avi_fotos/salto001.jpg"},
        {"avi_fotos", "salto001.jpeg", ""},
        // Steps change the name's own number only: digits in a folder do
        // not matter, but a name too short to have a number would borrow
        // the folder's and step to another picture.
        {"serie007", "salto007.jpg", "serie007/salto007.jpg"},
        {"serie007", "a.jpg", ""},
        {"serie007", "salto008.jpg", "serie007/salto008.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        ASSERT_TRUE(QDir::setCurrent(root.filePath(c.folder)));
        const QString expected = *c.opened ? QDir::cleanPath(root.filePath(c.opened)) : c.given;
        EXPECT_EQ(CVorApp::CommandLinePath(c.given), expected);
    }
    // Started in the films' folder on a film named alone: the view holds the
    // whole path, so the recovery and "Recientes" find it from anywhere.
    ASSERT_TRUE(QDir::setCurrent(root.filePath("videos")));
    Start({"kinovex", "salto.mp4"});
    QDir::setCurrent(before);
    EXPECT_EQ(View().m_sourceKind, SourceKind::Film);
    EXPECT_EQ(QString::fromStdString(View().m_imageOpenPath), root.filePath("videos/salto.mp4"));
    ASSERT_FALSE(View().m_recentFiles.Entries().empty());
    EXPECT_EQ(QString::fromStdString(View().m_recentFiles.Entries().front().path),
              root.filePath("videos/salto.mp4"));
}
