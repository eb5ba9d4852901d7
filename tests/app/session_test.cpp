// The session in the real window: the unsaved-work question when the window
// closes, the messages of failed opens, "Recientes" and the dialogs' folders.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>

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
    frame.CommandAction(57617)->trigger();  // the picture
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
    frame.OnCommand(32804);
    EXPECT_EQ(directory, QDir(data).absolutePath());
}
