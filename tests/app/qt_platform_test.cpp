// The Qt platform's own pieces: file-dialog filters, Spanish texts in Qt's
// dialogs, the dialogs' grey, the INI profile.
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "app/ini_profile.h"
#include "app/qt_platform.h"
#include "app_fixture.h"

TEST(QtPlatformFilters, FilterPairsBecomeQtNameFilters) {
    struct Case {
        const char* filter;
        QStringList expected;
    };
    const Case cases[] = {
        {"Coor. (*.txt)|*.txt||", {"Coor. (*.txt)"}},
        {"Coor. (*.###)|*.###||", {"Coor. (*.###)"}},
        {"Datos|*.dat|Todos (*.*)|*.*||", {"Datos (*.dat)", "Todos (*.*)"}},
        {"", {}},
        {"Sin patron||", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtPlatform::NameFilters(c.filter), c.expected) << c.filter;
    EXPECT_EQ(QtPlatform::GraphicNameFilters(),
              QStringList({QString::fromUtf8("Archivos gráficos (*.avi *.bmp *.jpg)"),
                           "Animaciones (*.avi)",
                           QString::fromUtf8("Imágenes Estáticas (*.bmp *.jpg)")}));
    EXPECT_STREQ(QtPlatform::kGraphicDialogTitle, "Abrir AVI");
}

TEST_F(AppTest, QtsOwnDialogsSpeakSpanishAndDialogsAreLightGrey) {
    CMainFrame& frame = Start();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancelar");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), "Aceptar");
    QDialog dialog(&frame);
    dialog.show();
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_EQ(dialog.palette().color(QPalette::WindowText), QColor(Qt::black));

    // A message box of the view: one button, in Spanish, the program's caption.
    QString caption, button;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        ASSERT_EQ(box->buttons().size(), 1);
        button = box->buttons().first()->text();
        box->accept();
    });
    frame.OnCommand(57669);  // "Ayuda"
    EXPECT_EQ(caption, "KVX. Kinovex. ver. 2.1");
    EXPECT_EQ(button.remove('&'), "Aceptar");
}

TEST_F(AppTest, IniProfileReadsIntsAsTheirLeadingNumberAndMissingKeysAsDefaults) {
    IniProfile profile(TempPath("other.ini"));
    EXPECT_EQ(profile.GetProfileInt("Window size", "CG", 7), 7);
    EXPECT_EQ(profile.GetProfileString("Window size", "Rect", "none"), "none");
    profile.WriteProfileString("Window size", "CG", "1 hombre");
    EXPECT_EQ(profile.GetProfileInt("Window size", "CG", 0), 1);
    profile.WriteProfileInt("Window size", "tool", 0);
    IniProfile again(TempPath("other.ini"));
    EXPECT_EQ(again.GetProfileInt("Window size", "tool", 1), 0);
    EXPECT_EQ(again.GetProfileString("Window size", "CG", ""), "1 hombre");
}
