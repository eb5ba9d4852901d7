// The main frame: placement and bars from the profile, the menu, the toolbar,
// the status panes and the accelerators.
#include <QFontInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>

#include "app/app_fixture.h"
#include "app/command_tables.h"
#include "app/persistent_frame.h"
#include "app/status_pane.h"
#include "app/toolbar_images.h"

namespace {

// Runs a real main frame through start, commands, keys and shutdown, and compares what it shows
// with fixed tables of texts, IDs and sizes. The AppTest cases get the frame from Start() and end
// a run with Stop(); the profile text is what one run leaves for the next, so the cases about
// stored settings stop the first frame before they read the file or start the second. Geometry and
// painting settle through the event loop, so the measurements that depend on them wait with
// qWaitFor first. The rectangle and strip cases use plain TEST because they call functions that
// need no window.
int CountSeparators(QToolBar* bar) {
    int n = 0;
    for (QAction* a : bar->actions())
        n += a->isSeparator() ? 1 : 0;
    return n;
}

// The menu as "Title{...}" with items "ID text" and "-" for separators;
// hidden items are left out.
void DescribeMenu(QMenu* menu, QStringList& out, const QString& indent) {
    // Walks the actions in menu order and calls itself for submenus with two more spaces of
    // indent, so nesting shows up in the compared text as well as order.
    for (QAction* a : menu->actions()) {
        if (!a->isVisible())
            continue;
        // Separators are told apart first, because they have neither a submenu nor an ID to print.
        if (a->isSeparator()) {
            out << indent + "-";
        } else if (a->menu() != nullptr) {
            out << indent + "[" + a->text() + "]";
            DescribeMenu(a->menu(), out, indent + "  ");
        } else {
            // An action that carries no data reads as ID 0, so an item whose ID was forgotten
            // appears as "0 text" and fails the comparison.
            out << indent + QString::number(a->data().toInt()) + " " + a->text();
        }
    }
}

}  // namespace

// Checks the state without any earlier run to restore from: maximized, with the rectangle to
// return to already in place behind the maximized window.
TEST_F(AppTest, FirstStartOpensMaximizedWithTheDefaultRestoreRectangleAndBothBars) {
    CMainFrame& frame = Start();
    // The state is a set of flags, so one bit is tested and others, such as the active flag, may
    // be set beside it.
    EXPECT_TRUE(frame.windowState() & Qt::WindowMaximized);
    // The two-point constructor takes inclusive corners: 10 to 499 is 490 wide and 10 to 399 is
    // 390 high, the same rectangle as QRect(10, 10, 490, 390) below.
    EXPECT_EQ(frame.NormalGeometry(), QRect(QPoint(10, 10), QPoint(499, 399)));
    EXPECT_TRUE(frame.ToolBar()->isVisible());
    EXPECT_TRUE(frame.StatusBar()->isVisible());
    EXPECT_EQ(frame.windowTitle(), "KVX Kinovex  ver. 2.1");

    frame.showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.geometry() == QRect(10, 10, 490, 390); }));
    // Repeats the condition just waited for because a timed-out wait reports only false, while
    // this prints the geometry actually reached.
    EXPECT_EQ(frame.geometry(), QRect(10, 10, 490, 390));
}

// The first run changes the restored rectangle and one bar, the file is read in between, and the
// second run must come up from it.
TEST_F(AppTest, ProfileKeepsTheRestoredRectangleAndTheHiddenStatusBarForTheNextRun) {
    {
        // The block keeps this reference from being used after Stop(), when the second run gets
        // its own frame.
        CMainFrame& frame = Start();
        frame.showNormal();
        // Set after showNormal(), so it is the restored rectangle that changes and not the size of
        // a maximized window.
        frame.setGeometry(QRect(100, 50, 800, 600));
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame.geometry() == QRect(100, 50, 800, 600); }));
        frame.OnCommand(cmd::kViewStatusBar);  // "Barra de estado"
        EXPECT_TRUE(frame.StatusBar()->isHidden());
        Stop();
    }
    const QString ini = ProfileText();
    // The INI format writes the space in the group name as %20.
    EXPECT_TRUE(ini.contains("[Window%20size]")) << ini.toStdString();
    // The profile holds corners, not a size: left 100 and width 800 give right 900, top 50 and
    // height 600 give bottom 650.
    EXPECT_TRUE(ini.contains("Rect=0100 0050 0900 0650")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("icon=0")) << ini.toStdString();
    // Expected although the run ended with the window restored; the next start is maximized again
    // and keeps the rectangle only as its normal geometry.
    EXPECT_TRUE(ini.contains("max=1")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("status=0")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("tool=1")) << ini.toStdString();

    CMainFrame& frame = Start();
    EXPECT_TRUE(frame.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(frame.NormalGeometry(), QRect(100, 50, 800, 600));
    frame.showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.geometry() == QRect(100, 50, 800, 600); }));
    EXPECT_EQ(frame.geometry(), QRect(100, 50, 800, 600));
    EXPECT_TRUE(frame.StatusBar()->isHidden());
    EXPECT_TRUE(frame.ToolBar()->isVisible());
}

// The counterpart for the toolbar: hiding it must leave the status bar alone, and the view's own
// setting has to survive in the same profile.
TEST_F(AppTest, HiddenToolbarStaysHiddenAndTheViewsSexSharesTheProfile) {
    {
        CMainFrame& frame = Start();
        frame.OnCommand(cmd::kViewToolbar);  // "Barra Herramientas"
        // Set directly on the view, without a command, so the value can reach the second run only
        // by being saved when the first one ends.
        View().m_cgSex = 1;
        Stop();
    }
    CMainFrame& frame = Start();
    EXPECT_TRUE(frame.ToolBar()->isHidden());
    EXPECT_FALSE(frame.StatusBar()->isHidden());
    EXPECT_EQ(View().m_cgSex, 1);
    // The pane's text follows the restored value; a start with the default shows " Mujer" instead.
    EXPECT_EQ(frame.PaneText(3), " Hombre");
}

// Runs each case both ways, so formatting and parsing stay inverses of each other. The sign counts
// towards the four places: -4 becomes "-004", still four characters.
TEST(PersistentFrameRect, FormatsAndReadsTheFourFixedWidthNumbers) {
    struct Case {
        Rect rect;
        const char* text;
    };
    const Case cases[] = {
        {{100, 50, 900, 650}, "0100 0050 0900 0650"},
        {{-4, 0, 1280, 1024}, "-004 0000 1280 1024"},
        {{10, 10, 500, 400}, "0010 0010 0500 0400"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CPersistentFrame::FormatRect(c.rect), c.text);
        EXPECT_EQ(CPersistentFrame::ParseRect(c.text), c.rect) << c.text;
    }
    // A text cut short reads as zeros where the numbers are missing.
    EXPECT_EQ(CPersistentFrame::ParseRect("0100 0050"), (Rect{100, 50, 0, 0}));
}

// The rectangle restored from the profile: as stored, unless a corner lies
// beyond any screen (its width or height would not fit an int), or there is
// none.
TEST(PersistentFrameRect, APlacementBeyondAnyScreenIsTheDefault) {
    struct Case {
        const char* text;
        Rect rect;
    };
    // The second case is far out but accepted: its width is 65536 + 999 = 66535. In the fourth,
    // 2147483647 + 999 exceeds an int. In the fifth the missing right edge reads as 0, and 0 +
    // 2147483648 is one too many. The last one's height, 2009999999, would still fit an int and is
    // refused all the same, so testing the difference alone is not enough.
    const Case cases[] = {
        {"0100 0050 0900 0650", {100, 50, 900, 650}},
        {"-999 0000 65536 0001", {-999, 0, 65536, 1}},
        {"", CPersistentFrame::s_defaultRect},
        {"-999 0000 2147483647 0001", CPersistentFrame::s_defaultRect},
        {"-2147483648 0", CPersistentFrame::s_defaultRect},
        {"0000 -9999999 0000 2000000000", CPersistentFrame::s_defaultRect},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPersistentFrame::StoredPlacement(c.text), c.rect) << c.text;
}

// Flattens the whole menu bar to text and compares it in one piece, so a moved, missing or extra
// entry fails just like a changed text.
TEST_F(AppTest, MenuHasEveryTextIdAndSeparatorInOrder) {
    CMainFrame& frame = Start();
    // The number is the command ID stored in the action, and the part after \t is the key label as
    // the menu shows it. An ID may occur more than once: 32807 stands under two titles.
    const QStringList expected = {
        "[Opciones]",
        "  32794 Configuracion",
        "  -",
        "  57607 Imprimir",
        "  57609 Preview",
        "  57606 Print Setup",
        "  -",
        "  57665 E&xit",
        "[Distancias]",
        "  32769 Escala x",
        "  32770 Escala y",
        "  32771 Dis",
        "  -",
        "  32777 Escala x1",
        "  32778 Escala y1",
        "  32779 Dis1",
        "[Angulos]",
        "  32772 &Ref\tCtrl+R",
        "  32773 &Ang2\tCtrl+2",
        "  32774 &Ang3\tCtrl+3",
        "[Digitalizacion]",
        "  32775 &Cg 21\tctrl+g",
        "  32776 &Cg 13\tctrl+h",
        "  32788 &Borrar anterior\tctrl+b",
        "  32807 Seguir\tF2",
        "  32815 Siguiente dudoso\tTab",
        "  -",
        "  32768 &Ver CG\tctrl+V",
        "  117 Vision &Monos\tctrl+m",
        "  -",
        "  103 Grabar",
        "  104 Recuperar",
        "  [Recientes]",
        "    57616 (ninguno)",
        "[Trayectorias]",
        "  32780 Marcar",
        "  32807 Seguir\tF2",
        "  32781 Grabar",
        "  32814 Exportar CSV",
        "  32792 N Frames",
        "[Calculos]",
        "  32782 Tray Cubic",
        "  32813 Cinemática",
        "  32793 Origen",
        "[Iniciar]",
        "  32790 IniRef",
        "  32791 IniDat",
        "  32802 Color de Fondo",
        "[Images]",
        "  32799 Avance",
        "  32800 Retroceso",
        "  -",
        "  32810 Ampliar\tCtrl++",
        "  32811 Reducir\tCtrl+-",
        "  32808 Ajustar a la ventana\tCtrl+0",
        "  32809 Tamaño real\tCtrl+1",
        "  -",
        "  32812 Ir a fotograma\tCtrl+J",
        "  32816 Primer fotograma\tInicio",
        "  32817 Último fotograma\tFin",
        "  -",
        "  [Gestor Grafico]",
        "    32804 Abrir Grafico",
        "    32805 Cerrar Grafico",
        "    32806 Abrir Video",
        "  [Recientes]",
        "    57616 (ninguno)",
        "  32818 Registro del video",
        "[Ayuda]",
        "  57664 &informacion",
        "  59393 Barra de estado",
        "  59392 Barra Herramientas",
        "  -",
        "  57669 &Ayuda",
    };
    QStringList shown;
    for (QAction* top : frame.menuBar()->actions()) {
        shown << "[" + top->text() + "]";
        // The title's menu is used without a null check, so this relies on each entry of the bar
        // being a popup and not a plain command.
        DescribeMenu(top->menu(), shown, "  ");
    }
    EXPECT_EQ(shown, expected);
}

// The window is made only when the toolbar's images are: a strip that is
// missing or short makes OnCreate refuse (-1).
TEST(ToolbarStrip, HoldsAnImageForEveryButtonOrTheWindowIsNotMade) {
    // The three refusals differ in kind: one button more than the strip has images, no image at
    // all, and a strip of the right width that is one pixel row too low.
    const int n = ToolbarButtonCount();
    const QImage strip = ToolbarStrip();
    EXPECT_EQ(strip.width(), n * kToolbarImageSize);
    EXPECT_TRUE(ToolbarStripFits(strip, n));
    EXPECT_FALSE(ToolbarStripFits(strip, n + 1));
    EXPECT_FALSE(ToolbarStripFits(QImage(), n));
    EXPECT_FALSE(ToolbarStripFits(strip.copy(0, 0, strip.width(), kToolbarImageSize - 1), n));
}

TEST_F(AppTest, ToolbarHasTheButtonTableWithTooltipsAndPrompts) {
    CMainFrame& frame = Start();
    QToolBar* bar = frame.ToolBar();
    EXPECT_EQ(bar->actions().size(), 39);
    // 15 separators and 24 buttons make up the 39 entries. The count is needed besides the ID
    // table, where a button without an ID would also read as 0 and pass for a separator.
    EXPECT_EQ(CountSeparators(bar), 15);
    EXPECT_EQ(bar->windowTitle(), "Barra de Herramientas");
    EXPECT_EQ(bar->iconSize(), QSize(16, 16));
    EXPECT_EQ(bar->height(), 30);
    // The bar from left to right, with 0 for a separator. Two zeros in a row are two separators
    // next to each other, and the bar both begins and ends with one.
    const int ids[] = {0,
                       cmd::kScaleX,
                       cmd::kScaleY,
                       cmd::kDistance,
                       0,
                       cmd::kScaleX1,
                       cmd::kScaleY1,
                       cmd::kDistance1,
                       0,
                       0,
                       cmd::kAngleRef,
                       cmd::kAngle2,
                       cmd::kAngle3,
                       0,
                       0,
                       cmd::kDigitize13,
                       cmd::kDigitize21,
                       cmd::kViewCg,
                       cmd::kFigureVisibility,
                       cmd::kDeleteFigure,
                       0,
                       0,
                       cmd::kMarkTrajectory,
                       cmd::kSaveResults,
                       0,
                       0,
                       cmd::kTrayCubic,
                       cmd::kKinematics,
                       cmd::kOrigin,
                       0,
                       0,
                       cmd::kResetReferences,
                       cmd::kResetData,
                       0,
                       cmd::kAppAbout,
                       0,
                       cmd::kPreviousImage,
                       cmd::kNextImage,
                       0};
    for (int i = 0; i < 39; ++i) {
        QAction* a = bar->actions().at(i);
        EXPECT_EQ(a->isSeparator() ? 0 : a->data().toInt(), ids[i]) << "entry " << i;
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->icon().isNull()) << "entry " << i;
            // An icon never scales its image up, so a smaller source picture would come back below
            // 16 by 16 and fail here.
            EXPECT_EQ(a->icon().pixmap(16, 16).size(), QSize(16, 16));
            EXPECT_EQ(bar->widgetForAction(a)->size(), QSize(23, 22));
        }
    }
    struct Text {
        int id;
        const char* tooltip;
        const char* prompt;
    };
    // Tooltip and status prompt are compared exactly as they stand, including the leading space of
    // " Ref X" and the spelling of the prompts.
    const Text texts[] = {
        {cmd::kScaleX, " Ref X", "Calcula la escala en la direccion X para la referencia 0"},
        {cmd::kScaleX1, "Ref X1", "Calcula la escala en la dir. X parala la referencia 1"},
        {cmd::kFigureVisibility, "Seleccionar objetos visibles", "Configuración de los Monos Visibles"},
        {cmd::kNextImage, "Avance frames", "Avanzar fotogramas"},
        {cmd::kKinematics, "Cinemática", "Muestra las gráficas del CG, los ángulos y las trayectorias"},
        {cmd::kAppAbout, "Opciones especiales",
         "Informacion sobre el programa, version, opciones especiales"},
    };
    for (const Text& t : texts) {
        QAction* a = frame.CommandAction(t.id);
        // The action is dereferenced next, so a missing one has to end the test here.
        ASSERT_NE(a, nullptr) << t.id;
        EXPECT_EQ(a->toolTip(), QString::fromUtf8(t.tooltip)) << t.id;
        EXPECT_EQ(a->statusTip(), QString::fromUtf8(t.prompt)) << t.id;
    }
    // Neither of these two has a toolbar button, so prompts are checked for menu commands too; the
    // second one is expected to have none.
    EXPECT_EQ(frame.CommandAction(cmd::kFilePrintPreview)->statusTip(), "jh g jg kjgkj");
    EXPECT_EQ(frame.CommandAction(cmd::kSettings)->statusTip(), "");
}

// Whether pane `i` shows its text whole.
bool PaneShowsItsTextWhole(CMainFrame& frame, int i) {
    StatusPane* pane = frame.Pane(i);
    // Three pixels of the contents are not counted as room for the text, so a text that just fills
    // the contents rectangle counts as cut off.
    const int room = pane->contentsRect().width() - 3;
    // Both conditions are needed: a pane can be wide enough for its text and still be pushed past
    // the end of the bar. right() is the last pixel inside the pane, so it must stay below the
    // bar's width.
    return pane->fontMetrics().horizontalAdvance(pane->text()) <= room &&
           pane->geometry().right() < frame.StatusBar()->width();
}

// Checks how the width is shared: panes 1 to 5 keep the width they ask for, and pane 0 absorbs
// whatever a wider window brings.
TEST_F(AppTest, StatusBarHasSixPanesWithTheirWidths) {
    CMainFrame& frame = Start();
    frame.showNormal();
    // The frame is resized before its bar is laid out again, so the frame's width alone is no
    // proof; the bar's width and the last pane's position must have followed.
    const auto barLaidOutAt = [&](int width) {
        return QTest::qWaitFor([&] {
            return frame.width() == width && frame.StatusBar()->width() == width &&
                   frame.Pane(5)->geometry().right() < width;
        });
    };
    frame.setGeometry(QRect(0, 0, 1100, 500));
    EXPECT_TRUE(barLaidOutAt(1100));
    // At least the table's widths, wider where the font needs it for the
    // longest text a pane is made for.
    const int widths[] = {175, 150, 45, 45, 150};
    for (int i = 1; i < 6; ++i) {
        EXPECT_GE(frame.Pane(i)->width(), widths[i - 1]) << "pane " << i;
        // Equality with the size hint shows that the layout neither stretches nor squeezes these
        // panes, whatever the font makes the hint.
        EXPECT_EQ(frame.Pane(i)->width(), frame.Pane(i)->sizeHint().width()) << "pane " << i;
    }
    const int pane5 = frame.Pane(5)->width();
    // Pane 0 takes the rest of the bar: all that the bar grows by.
    const int paneBefore = frame.Pane(0)->width();
    const int barBefore = frame.StatusBar()->width();
    EXPECT_GT(paneBefore, 100);
    frame.setGeometry(QRect(0, 0, 1400, 500));
    EXPECT_TRUE(barLaidOutAt(1400));
    // Going from 1100 to 1400 should give pane 0 about 300 more pixels. Comparing growth with
    // growth leaves out margins and spacing, and the 2 pixels allow for rounding in the layout.
    EXPECT_NEAR(frame.Pane(0)->width() - paneBefore, frame.StatusBar()->width() - barBefore, 2);
    EXPECT_EQ(frame.Pane(5)->width(), pane5);
    EXPECT_EQ(frame.PaneText(0), QString(19, ' '));
    EXPECT_EQ(frame.PaneText(3), " Mujer");
}

// The longest texts the panes get show whole: a 1080p film at its last frame
// with its time, the pointer readout over it, a distance in pixels. A text
// wider than any before widens its pane, and the pane keeps that width.
TEST_F(AppTest, StatusPanesShowTheirLongestTextsWhole) {
    // The film is opened from the command line, so the frame and pointer texts come from the
    // program itself; only the distance text is put in by hand.
    CMainFrame& frame = Start({"kinovex", QString(KVX_VIEW_FILM_DIR) + "/wide.mp4"});
    ASSERT_EQ(View().m_sourceKind, SourceKind::Film);
    frame.showNormal();
    frame.setGeometry(QRect(0, 0, 1280, 800));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.StatusBar()->width() == 1280; }));
    frame.OnCommand(cmd::kLastFrame);
    // Asserted because the width check below is only worth something with this long text in the
    // pane. The two escaped bytes are the UTF-8 form of the accented first letter.
    ASSERT_TRUE(frame.PaneText(5).endsWith(QString::fromUtf8(" (\xC3\xBAltimo)")))
        << frame.PaneText(5).toStdString();
    // Two moves: a move to where the pointer already is sends nothing.
    QTest::mouseMove(&Widget(), QPoint(Widget().width() - 3, Widget().height() - 3));
    QTest::mouseMove(&Widget(), QPoint(Widget().width() - 2, Widget().height() - 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.PaneText(1).contains("R:"); }));
    frame.SetPaneText(2, " X=1234.50 Y=1080.00 R=1643.12");
    for (int i = 1; i < 6; ++i) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return PaneShowsItsTextWhole(frame, i); }))
            << "pane " << i << " \"" << frame.PaneText(i).toStdString() << "\" in "
            << frame.Pane(i)->width() << " px";
    }
    const int grown = frame.Pane(2)->width();
    frame.SetPaneText(2, " A= 1.00");
    // Lets a pending layout run before the width is read; otherwise a pane about to shrink would
    // still show its old width and pass.
    QApplication::processEvents();
    EXPECT_EQ(frame.Pane(2)->width(), grown);
}

// A pane keeps the width of its widest text between texts: a longer text
// after many shorter ones still widens it, and a larger font measures the
// widest text again.
TEST_F(AppTest, StatusPaneFitsItsWidestTextAfterShorterTextsAndAFontChange) {
    // Short texts come first so that the widest one is not the first the pane measures, and the
    // font changes last, when a width remembered in pixels no longer applies.
    CMainFrame& frame = Start();
    frame.showNormal();
    frame.setGeometry(QRect(0, 0, 1400, 500));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.StatusBar()->width() == 1400; }));
    StatusPane* pane = frame.Pane(2);
    for (int i = 0; i < 20; ++i)
        frame.SetPaneText(2, " A=" + std::to_string(i) + ".00");
    const std::string wide = " X=1234.50 Y=1080.00 R=1643.12";
    frame.SetPaneText(2, wide);
    EXPECT_TRUE(QTest::qWaitFor([&] { return PaneShowsItsTextWhole(frame, 2); }))
        << pane->width() << " px";
    // Read after the wait above, so it is the settled width for the old font and a fair base for
    // the comparison at the end.
    const int before = pane->width();
    QFont larger = pane->font();
    // QFontInfo gives the size of the font really in use; the QFont itself reports -1 in pixels
    // when its size was set in points.
    larger.setPixelSize(2 * QFontInfo(pane->font()).pixelSize());
    pane->setFont(larger);
    EXPECT_TRUE(QTest::qWaitFor([&] { return PaneShowsItsTextWhole(frame, 2); }))
        << pane->width() << " px";
    EXPECT_GT(pane->width(), before);
}

// A pane paints its own background: on the screen, a shorter text after a
// longer one leaves nothing of the longer one, and the pane shows what a
// fresh rendering of it shows.
TEST_F(AppTest, AStatusPanesShorterTextLeavesNothingOfTheLongerOne) {
    CMainFrame& frame = Start();
    frame.showNormal();
    // Until the window is exposed, nothing of it has to be on the screen, and the grab would
    // compare an unpainted area.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    StatusPane* pane = frame.Pane(2);
    const auto onScreen = [&] {
        // Takes the pixels already on the screen and cuts out the pane, after mapping its corner
        // to the frame. pane->grab() below paints the pane anew, so only this picture can contain
        // leftovers of an earlier text.
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(frame.winId()).toImage();
        return shot.copy(QRect(pane->mapTo(&frame, QPoint(0, 0)), pane->size()));
    };
    const auto showsAsRendered = [&] {
        // Both pictures are brought to one format, so that the comparison is about colours and not
        // about how the two grabs store their pixels.
        const QImage fresh = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return onScreen().convertToFormat(QImage::Format_RGB32) == fresh;
    };
    frame.SetPaneText(2, " X=1234.50 Y=1080.00");
    ASSERT_TRUE(QTest::qWaitFor(showsAsRendered));
    const QImage longer = onScreen();
    frame.SetPaneText(2, " A= 1.00");
    // The first half shows that the new text has reached the screen, the second that nothing else
    // is there: a remnant of the longer text would differ from the fresh rendering.
    EXPECT_TRUE(QTest::qWaitFor([&] { return onScreen() != longer && showsAsRendered(); }));
}

// Two rounds, because the second starts from what the first put back: a toggle that worked only
// once, or a mark that got out of step with its bar, would show there.
TEST_F(AppTest, BarTogglesFlipVisibilityAndTheirCheckMarks) {
    CMainFrame& frame = Start();
    QMenu* help = frame.menuBar()->actions().last()->menu();
    QAction* status = frame.CommandAction(cmd::kViewStatusBar);
    QAction* tool = frame.CommandAction(cmd::kViewToolbar);
    for (int round = 0; round < 2; ++round) {
        // Emitting the signal does what opening the menu would do, without a popup that takes over
        // the input. It comes before the marks are read, both here and after hiding the bars.
        emit help->aboutToShow();
        EXPECT_TRUE(status->isChecked());
        EXPECT_TRUE(tool->isChecked());
        status->trigger();
        tool->trigger();
        EXPECT_TRUE(frame.StatusBar()->isHidden());
        EXPECT_TRUE(frame.ToolBar()->isHidden());
        emit help->aboutToShow();
        EXPECT_FALSE(status->isChecked());
        EXPECT_FALSE(tool->isChecked());
        status->trigger();
        tool->trigger();
        EXPECT_FALSE(frame.StatusBar()->isHidden());
        EXPECT_FALSE(frame.ToolBar()->isHidden());
    }
}

// Arming one of the two modes must release the other, so exactly one of the two actions is
// disabled after each trigger.
TEST_F(AppTest, ArmedModeDisablesItsOwnMenuItemAndButton) {
    CMainFrame& frame = Start();
    QAction* cg21 = frame.CommandAction(cmd::kDigitize21);
    QAction* cg13 = frame.CommandAction(cmd::kDigitize13);
    EXPECT_TRUE(cg21->isEnabled());
    cg21->trigger();
    // Read straight after the trigger with no menu opened in between, since the toolbar button has
    // to follow at once.
    EXPECT_FALSE(cg21->isEnabled());
    EXPECT_TRUE(cg13->isEnabled());
    EXPECT_EQ(frame.PaneText(0), " Cuerpo: 1 ");
    cg13->trigger();
    EXPECT_TRUE(cg21->isEnabled());
    EXPECT_FALSE(cg13->isEnabled());
    // A menu opened now shows the same rule.
    QMenu* digitize = frame.menuBar()->actions().at(3)->menu();
    emit digitize->aboutToShow();
    EXPECT_TRUE(cg21->isEnabled());
    EXPECT_FALSE(cg13->isEnabled());
}

TEST_F(AppTest, EveryAcceleratorSendsItsCommandAndKeyLabelsSendNothing) {
    CMainFrame& frame = Start();
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int command;  // 0: no command at all
    };
    // Modifiers must match exactly: Ctrl+Alt+P sends a command and Ctrl+P none. Ctrl+R and Ctrl+V
    // are also printed beside menu items, but send kPreviousTrajectory and kEditPaste, not the
    // commands of those items. Several keys may share one command, as Ctrl+C and Ctrl+Insert do.
    const Key keys[] = {
        {Qt::Key_C, Qt::ControlModifier, cmd::kEditCopy},
        {Qt::Key_N, Qt::ControlModifier, cmd::kFileNew},
        {Qt::Key_O, Qt::ControlModifier, cmd::kFileOpen},
        {Qt::Key_P, Qt::ControlModifier | Qt::AltModifier, cmd::kFixedPoint},
        {Qt::Key_R, Qt::ControlModifier, cmd::kPreviousTrajectory},
        {Qt::Key_S, Qt::ControlModifier, cmd::kFileSave},
        {Qt::Key_T, Qt::ControlModifier, cmd::kNextTrajectory},
        {Qt::Key_V, Qt::ControlModifier, cmd::kEditPaste},
        {Qt::Key_Backspace, Qt::AltModifier, cmd::kEditUndo},
        {Qt::Key_Delete, Qt::ShiftModifier, cmd::kEditCut},
        {Qt::Key_Down, Qt::NoModifier, cmd::kTrajectoryForward},
        {Qt::Key_F1, Qt::NoModifier, cmd::kTakeoffPanel},
        {Qt::Key_F6, Qt::NoModifier, cmd::kNextPane},
        {Qt::Key_F6, Qt::ShiftModifier, cmd::kPrevPane},
        {Qt::Key_Insert, Qt::ControlModifier, cmd::kEditCopy},
        {Qt::Key_Insert, Qt::ShiftModifier, cmd::kEditPaste},
        {Qt::Key_Left, Qt::NoModifier, cmd::kPreviousLandmark},
        {Qt::Key_Right, Qt::NoModifier, cmd::kNextLandmark},
        {Qt::Key_Space, Qt::NoModifier, cmd::kNextImage},
        {Qt::Key_Up, Qt::NoModifier, cmd::kTrajectoryBack},
        {Qt::Key_X, Qt::ControlModifier, cmd::kEditCut},
        {Qt::Key_Z, Qt::ControlModifier, cmd::kEditUndo},
        // Labels in the menu without an accelerator.
        {Qt::Key_2, Qt::ControlModifier, 0},
        {Qt::Key_3, Qt::ControlModifier, 0},
        {Qt::Key_G, Qt::ControlModifier, 0},
        {Qt::Key_H, Qt::ControlModifier, 0},
        {Qt::Key_B, Qt::ControlModifier, 0},
        {Qt::Key_M, Qt::ControlModifier, 0},
        {Qt::Key_P, Qt::ControlModifier, 0},
    };
    QSignalSpy spy(&frame, &CMainFrame::CommandIssued);
    for (const Key& k : keys) {
        // A panel opened by a key (F1) may take the focus: give it back.
        frame.activateWindow();
        // Shortcuts act only in the active window, so without this wait a key could be lost and
        // the entries expecting no command would pass for the wrong reason.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
        // The spy collects signals until it is cleared; doing it after the activation leaves only
        // what this one key sends.
        spy.clear();
        QTest::keyClick(frame.ViewWidget(), k.key, k.mods);
        if (k.command == 0) {
            EXPECT_EQ(spy.count(), 0) << QKeySequence(k.key | k.mods).toString().toStdString();
        } else {
            // Exactly one signal: more would mean that a key press runs its command twice, and
            // with none the access to entry 0 below would be out of range.
            ASSERT_EQ(spy.count(), 1) << QKeySequence(k.key | k.mods).toString().toStdString();
            EXPECT_EQ(spy.at(0).at(0).toInt(), k.command)
                << QKeySequence(k.key | k.mods).toString().toStdString();
        }
    }
}

TEST_F(AppTest, StoredRectangleIsAppliedAsStoredEvenOffTheScreen) {
    {
        // The file lives in its own block so that its destructor writes and closes it before
        // Start() reads the profile.
        QFile ini(ProfilePath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // Written by hand, with a left edge off the screen and a size larger than common screens.
        // There is no "max" entry, and the frame is still expected to start maximized.
        ini.write("[Window%20size]\nRect=-004 0000 3000 2000\ntool=0\nstatus=1\n");
    }
    CMainFrame& frame = Start();
    EXPECT_TRUE(frame.windowState() & Qt::WindowMaximized);
    // Corners to size again: from -4 to 3000 is 3004 wide, from 0 to 2000 is 2000 high, with
    // nothing clipped to the screen.
    EXPECT_EQ(frame.NormalGeometry(), QRect(-4, 0, 3004, 2000));
    EXPECT_TRUE(frame.ToolBar()->isHidden());
    EXPECT_FALSE(frame.StatusBar()->isHidden());
    Stop();
    // Saving after a run that stayed maximized must write the same corners back, so the stored
    // rectangle does not drift from one run to the next.
    EXPECT_TRUE(ProfileText().contains("Rect=-004 0000 3000 2000")) << ProfileText().toStdString();
    EXPECT_TRUE(ProfileText().contains("tool=0")) << ProfileText().toStdString();
}
