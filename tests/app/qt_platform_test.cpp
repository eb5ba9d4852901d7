// The Qt platform's own pieces: file-dialog filters, Spanish texts in Qt's
// dialogs, the dialogs' grey, the INI profile.
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUrl>
#include <sys/stat.h>
#include <functional>
#include <memory>

#include "app/app_fixture.h"
#include "app/ini_profile.h"
#include "app/kinematics_window.h"
#include "app/print_service.h"
#include "app/qt_platform.h"
#include "support/modal_dialog.h"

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
    // translate() returns the source text when no installed translator knows it, so a missing
    // Spanish text would show here as "Cancel".
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancelar");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), "Aceptar");
    QDialog dialog(&frame);
    dialog.show();
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_EQ(dialog.palette().color(QPalette::WindowText), QColor(Qt::black));

    // A message box of the view: one button, in Spanish, the program's caption.
    QString caption, button;
    // The handler is set up before the command because the command does not return until the box
    // is closed. The values it stores are compared afterwards.
    WhenModalOpens<QMessageBox>([&](QMessageBox& box) {
        caption = box.windowTitle();
        EXPECT_EQ(box.buttons().size(), 1);
        button = box.buttons().first()->text();
        box.accept();
    });
    frame.OnCommand(cmd::kHelp);  // "Ayuda"
    EXPECT_EQ(caption, "KVX. Kinovex. ver. 2.1");
    // The ampersand only marks the button's shortcut letter, and a style or platform may add one,
    // so it is taken out before comparing.
    EXPECT_EQ(button.remove('&'), "Aceptar");
}

TEST_F(AppTest, IniProfileReadsIntsAsTheirLeadingNumberAndMissingKeysAsDefaults) {
    IniProfile profile(TempPath("other.ini"));
    EXPECT_EQ(profile.GetProfileInt("Window size", "CG", 7), 7);
    EXPECT_EQ(profile.GetProfileString("Window size", "Rect", "none"), "none");
    profile.WriteProfileString("Window size", "CG", "1 hombre");
    // The same entry is read in two ways: as an int "1 hombre" gives 1, the number it starts with,
    // and as a string it comes back whole, as the last check shows.
    EXPECT_EQ(profile.GetProfileInt("Window size", "CG", 0), 1);
    profile.WriteProfileInt("Window size", "tool", 0);
    // A second profile on the same path, opened while the first still exists, must already see
    // what was written. The default asked for below is 1, so a 0 can only be the stored value.
    IniProfile again(TempPath("other.ini"));
    EXPECT_EQ(again.GetProfileInt("Window size", "tool", 1), 0);
    EXPECT_EQ(again.GetProfileString("Window size", "CG", ""), "1 hombre");
}

// A file in the profile's place that is no profile of the program (one past
// the budget, a pipe nobody writes to) is never read: it is kept aside
// whole, and the profile starts afresh in its place.
TEST_F(AppTest, AProfileThatIsNoneIsKeptAsideUnreadAndTheProfileStartsAfresh) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        qint64 size;  // of what is kept aside; -1 for a pipe
    };
    const Case cases[] = {
        {"too-large.ini",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             QByteArray bytes("[Window%20size]\nCG=1\n");
             // The two lines above take 21 bytes, so the padding is the budget plus 1 less 21, and
             // the file ends exactly one byte over the limit. The valid CG=1 at its start would
             // give 1 below if the file were read.
             bytes.append(QByteArray(IniProfile::kBudgetBytes + 1 - bytes.size(), ';'));
             ASSERT_EQ(file.write(bytes), bytes.size());
         },
         IniProfile::kBudgetBytes + 1},
        {"pipe.ini",
         [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path), 0600), 0); },
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = TempPath(c.name);
        // The file or pipe has to be in place before the profile is constructed, since the
        // constructor is what meets it. Opening a pipe for reading normally blocks until somebody
        // writes, so a profile that tried it would hang here.
        c.make(path);
        IniProfile profile(path);
        EXPECT_EQ(profile.FileName(), path);
        // 7 is the default passed in, not a stored value: it shows that the CG=1 of the oversized
        // file was not taken over.
        EXPECT_EQ(profile.GetProfileInt("Window size", "CG", 7), 7);
        const QFileInfo aside(profile.KeptAside());
        ASSERT_FALSE(profile.KeptAside().isEmpty());
        // The pipe has no size to compare, so it is only checked not to be a regular file. The
        // oversized file must keep its full length, which shows it was moved aside uncut.
        if (c.size < 0)
            EXPECT_FALSE(aside.isFile());
        else
            EXPECT_EQ(aside.size(), c.size);
        profile.WriteProfileInt("Window size", "tool", 0);
        // Reopening the path shows that the new file is an ordinary profile: nothing is set aside
        // this time, the 0 wins over the default 1, and under 100 bytes means none of the old
        // padding came along.
        IniProfile again(path);
        EXPECT_TRUE(again.KeptAside().isEmpty());
        EXPECT_EQ(again.GetProfileInt("Window size", "tool", 1), 0);
        EXPECT_LT(QFileInfo(path).size(), 100);
    }
    // The largest profile allowed is read.
    const QString path = TempPath("largest.ini");
    {
        // The inner block closes the file, so that its bytes are written out before the profile
        // opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes("[Window%20size]\nCG=1\n");
        // Blank lines fill the file to exactly the budget. The limit is inclusive: this size is
        // read and gives CG as 1, while one byte more was refused above.
        bytes.append(QByteArray(IniProfile::kBudgetBytes - bytes.size(), '\n'));
        ASSERT_EQ(file.write(bytes), IniProfile::kBudgetBytes);
    }
    IniProfile largest(path);
    EXPECT_TRUE(largest.KeptAside().isEmpty());
    EXPECT_EQ(largest.GetProfileInt("Window size", "CG", 7), 1);
}

namespace {

QString PdfText(const QString& pdf) {
    // The "-" sends the text to standard output. A tool that is missing or takes over 30 seconds
    // fails the expectation, but the function still returns whatever was read.
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST_F(AppTest, GraphicOpenDialogIsTitledAbrirAviWithItsFiltersAndOpensTheChosenPicture) {
    CMainFrame& frame = Start();
    // A sequence member in a folder whose path names no picture type.
    QString folder;
    std::unique_ptr<QTemporaryDir> dir;
    // Temporary folder names have random letters, which could spell a picture type by chance. The
    // loop draws a new folder until none appears in any case, so the type stands only in the
    // file's own name. Assigning the new pointer deletes the rejected folder.
    do {
        dir = std::make_unique<QTemporaryDir>();
        folder = dir->path();
    } while (folder.toLower().contains("avi") || folder.toLower().contains("jpg") ||
             folder.toLower().contains("bmp"));
    // BMP keeps colours without loss, so the pixel read from the surface later can be compared
    // exactly.
    QImage picture(64, 48, QImage::Format_RGB888);
    picture.fill(QColor(10, 200, 30));
    const QString path = folder + "/salto001.bmp";
    ASSERT_TRUE(picture.save(path, "BMP"));

    WhenModalOpens<QFileDialog>([&](QFileDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Abrir AVI");
        EXPECT_EQ(d.nameFilters(), QtPlatform::GraphicNameFilters());
        EXPECT_EQ(d.selectedNameFilter(), QtPlatform::GraphicNameFilters().first());
        EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFile);
        d.selectFile(path);
        // QFileDialog declares accept() as protected, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(&d, "accept");
    });
    frame.OnCommand(cmd::kOpenGraphic);  // "Abrir Grafico"
    EXPECT_EQ(View().m_sourceKind, SourceKind::Bmp);
    EXPECT_EQ(View().m_imageWidth, 64);
    const QImage& s = Widget().Surface();
    EXPECT_EQ(s.pixel(s.width() / 2, s.height() / 2), qRgb(10, 200, 30));
    EXPECT_TRUE(frame.PaneText(5).endsWith("salto001.bmp"));
}

TEST_F(AppTest, AbrirVideoOpensAPhoneFilmThroughItsDialogAndADropOpensOneToo) {
    CMainFrame& frame = Start();
    const QString film = QString(KVX_TEST_DATA_DIR) + "/salto.mp4";
    WhenModalOpens<QFileDialog>([&](QFileDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Abrir Video");
        EXPECT_EQ(d.nameFilters(), QtPlatform::VideoNameFilters());
        EXPECT_EQ(d.nameFilters().first(), "Videos (*.mp4 *.mov *.m4v *.mkv *.avi)");
        EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFile);
        d.selectFile(film);
        QMetaObject::invokeMethod(&d, "accept");
    });
    frame.OnCommand(cmd::kOpenVideo);  // "Abrir Video"
    EXPECT_EQ(View().m_sourceKind, SourceKind::Film);
    ASSERT_NE(View().m_film.LastDrawn(), nullptr);
    EXPECT_EQ(View().m_film.LastDrawn()->frame, 0);

    // Closing the film first makes the second half meaningful: a film found open after the drop
    // can only have come from the drop.
    frame.OnCommand(cmd::kCloseGraphic);  // "Cerrar Grafico"
    EXPECT_EQ(View().m_sourceKind, SourceKind::None);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(film)});
    // Both events only point to the mime data, so it has to outlive them. sendEvent delivers at
    // once, which lets the events live on the stack.
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame, &drop);
    EXPECT_EQ(View().m_sourceKind, SourceKind::Film);
    EXPECT_NE(View().m_film.LastDrawn(), nullptr);
}

TEST_F(AppTest, SaveDialogReplacesAnExistingFileWithoutAsking) {
    CMainFrame& frame = Start();
    const QString path = TempPath("figuras.txt");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents\n");
    }
    WhenModalOpens<QFileDialog>([&](QFileDialog& d) {
        EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptSave);
        // Without this option Qt would ask about the existing file in a further box when the
        // dialog is accepted.
        EXPECT_TRUE(d.testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_EQ(d.nameFilters(), QStringList({"Coor. (*.txt)"}));
        d.selectFile(path);
        QMetaObject::invokeMethod(&d, "accept");
    });
    frame.OnCommand(cmd::kSaveCoordinates);  // "Grabar" (Digitalizacion)
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_FALSE(saved.readAll().startsWith("old contents"));
}

TEST_F(AppTest, ImprimirPrintsThroughThePrintDialogAndPreviewShowsOnePage) {
    CMainFrame& frame = Start();
    View().m_printHeader = "Prueba de impresion";
    // This is the frame's own printer, held by reference. It is pointed at a PDF file before the
    // command runs, so accepting the dialog prints there without a real printer.
    QPrinter& printer = frame.Printing().Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = TempPath("imprimir.pdf");
    printer.setOutputFileName(pdf);

    WhenModalOpens<QPrintDialog>([](QPrintDialog& d) { d.accept(); });
    frame.OnCommand(cmd::kFilePrint);  // "Imprimir"
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains("Prueba de impresion")) << text.toStdString();
    EXPECT_TRUE(text.contains("Autores: Orvendel, Tamsiru.")) << text.toStdString();

    // Starts at -1, which no page count equals, so the check below also fails if the preview never
    // opened.
    int pages = -1;
    QString close;
    WhenModalOpens<QPrintPreviewDialog>([&](QPrintPreviewDialog& d) {
        QCoreApplication::processEvents();
        auto* widget = d.findChild<QPrintPreviewWidget*>();
        ASSERT_NE(widget, nullptr);
        // Has the preview generated now, so that the page count belongs to the current page and
        // not to an earlier state.
        widget->updatePreview();
        pages = widget->pageCount();
        d.reject();
    });
    frame.OnCommand(cmd::kFilePrintPreview);  // "Preview"
    EXPECT_EQ(pages, 1);

    bool setupShown = false;
    WhenModalOpens<QPageSetupDialog>([&](QPageSetupDialog& d) {
        setupShown = true;
        d.reject();
    });
    frame.OnCommand(cmd::kFilePrintSetup);  // "Print Setup"
    EXPECT_TRUE(setupShown);
}

TEST_F(AppTest, MessageOfAPaintOpensAfterTheClickOutsideQtsPaintEvent) {
    CMainFrame& frame = Start();
    // The action log one entry short of its warning.
    View().m_logEnabled = 1;
    View().m_logCount = 298;
    frame.OnCommand(cmd::kDistance);  // "Dis"
    CViewWidget& w = Widget();
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(100, 100));
    QString text;
    // Starts as true so that the test fails if no message box opens and the handler never runs.
    bool insidePaintEvent = true;
    WhenModalOpens<QMessageBox>([&](QMessageBox& box) {
        text = box.text();
        insidePaintEvent = w.testAttribute(Qt::WA_WState_InPaintEvent);
        // The view is painted on the screen from the surface meanwhile.
        w.repaint();
        box.accept();
    });
    // The second click completes the line from (100, 100) to (160, 180). Its midpoint is ((100 +
    // 160) / 2, (100 + 180) / 2) = (130, 140), the pixel checked for black at the end.
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(160, 180));
    EXPECT_EQ(text, "Debes de grabar el fichero log \n antes de continuar");
    EXPECT_FALSE(insidePaintEvent);
    EXPECT_TRUE(frame.PaneText(2).startsWith(" X=")) << frame.PaneText(2).toStdString();
    // The completed line was drawn by that paint.
    EXPECT_EQ(w.Surface().pixel(130, 140), qRgb(0, 0, 0));
}

// Each file dialog shows the size, type and date of every file whole, with
// room left for the names.
TEST_F(AppTest, FileDialogsShowTheDetailsOfEachFileWhole) {
    CMainFrame& frame = Start();
    frame.OnCommand(cmd::kDigitize21);  // work to save
    QTest::mouseClick(&Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 60));
    for (int command : {cmd::kOpenGraphic, cmd::kOpenVideo, cmd::kSaveCoordinates}) {
        SCOPED_TRACE(command);
        bool checked = false;
        WhenModalOpens<QFileDialog>([&](QFileDialog& d) {
            d.setViewMode(QFileDialog::Detail);
            // The commands bring different filters; this one lists every file of the folder, so
            // all the dialogs are measured on the same rows.
            d.setNameFilter(QStringLiteral("*"));
            d.setDirectory(QString(KVX_TEST_DATA_DIR));
            auto* tree = d.findChild<QTreeView*>(QStringLiteral("treeView"));
            ASSERT_NE(tree, nullptr);
            // The file system model fills its rows in the background, so the event loop has to run
            // until they arrive. Measuring earlier would compare the columns with an empty list.
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return tree->model()->rowCount(tree->rootIndex()) > 3; }));
            QCoreApplication::processEvents();
            const QHeaderView* header = tree->header();
            // What a column's texts need, as the view measures them.
            const QAbstractItemView* view = tree;
            // Column 0 holds the names and is left out: long names may be cut, and it only has to
            // keep the 200 pixels checked below.
            for (int c = 1; c < header->count(); ++c) {
                if (!header->isSectionHidden(c)) {
                    // The hint is asked through the base class because QTreeView makes this method
                    // protected.
                    EXPECT_GE(header->sectionSize(c), view->sizeHintForColumn(c)) << c;
                }
            }
            EXPECT_GE(header->sectionSize(0), 200);
            // Reached only if the tree was found, because a failed ASSERT leaves just the handler
            // and not the test.
            checked = true;
            d.reject();
        });
        frame.OnCommand(command);
        EXPECT_TRUE(checked);
    }
}

// "Guardar PNG…" of the plots window saves through the same dialog, in the
// folder results were last saved in.
TEST_F(AppTest, APlotIsSavedInTheFolderOfTheResults) {
    CMainFrame& frame = Start();
    const QString csv = TempPath("salto.csv");
    WhenModalOpens<QFileDialog>([&](QFileDialog& d) {
        d.selectFile(csv);
        QMetaObject::invokeMethod(&d, "accept");
    });
    // The export comes first because it sets the folder that the plot's dialog is expected to
    // start in.
    frame.OnCommand(cmd::kExportCsv);
    ASSERT_TRUE(QFile::exists(csv));
    frame.CommandAction(cmd::kKinematics)->trigger();
    ASSERT_NE(frame.KinematicsWindow(), nullptr);
    QPushButton* png = nullptr;
    for (QPushButton* b : frame.KinematicsWindow()->findChildren<QPushButton*>()) {
        if (b->text().startsWith("Guardar PNG"))
            png = b;
    }
    ASSERT_NE(png, nullptr);
    QString folder;
    WhenModalOpens<QFileDialog>([&](QFileDialog& d) {
        // Read before a file is selected, since selecting a full path can itself change the
        // dialog's folder.
        folder = d.directory().absolutePath();
        EXPECT_TRUE(d.testOption(QFileDialog::DontUseNativeDialog));
        // The name is given without an extension; the last check expects the saved file to have
        // gained ".png".
        d.selectFile(TempPath("curva"));
        QMetaObject::invokeMethod(&d, "accept");
    });
    png->click();
    EXPECT_EQ(folder, QDir(m_dir.path()).absolutePath());
    EXPECT_TRUE(QFile::exists(TempPath("curva.png")));
}
