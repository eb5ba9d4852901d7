// The take-off panel in the window: F1 on the view shows it empty; a flight
// fit through the real "Calculo de trayectorias" dialog fills it.
#include <QLineEdit>

#include "app/app_fixture.h"
#include "app/dialogs/qt_dialogs.h"
#include "app/qt_platform.h"
#include "support/modal_dialog.h"
#include "view/commands.h"

namespace {

QString FieldText(QWidget* panel, const char* member) {
    auto* edit = panel->findChild<QLineEdit*>(member);
    EXPECT_NE(edit, nullptr) << member;
    return edit ? edit->text() : QString();
}

}  // namespace

TEST_F(AppTest, TakeoffPanelShowsOnF1AndHoldsTheTakeoffOfAFit) {
    Start();
    QtPanels& panels = Frame().Platform()->Panels();
    EXPECT_EQ(panels.Window(PanelId::TakeoffData), nullptr);

    QTest::keyClick(&Widget(), Qt::Key_F1);
    QWidget* panel = panels.Window(PanelId::TakeoffData);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowTitle(), "Datos sobre CG");
    EXPECT_EQ(FieldText(panel, "m_vxText"), "");
    // At the top-left of the window's client area: below the menu bar, whose
    // menus stay within reach while the panel is shown.
    QWidget* menu = Frame().menuWidget();
    ASSERT_NE(menu, nullptr);
    EXPECT_GE(panel->geometry().top(), menu->mapToGlobal(QPoint(0, menu->height())).y());

    // A flight with vx = 9.81 and vy = 19.62 m/s, a centre of gravity a
    // second, heights upwards on a 4.905 m per 1000 pixel scale.
    CVorView& v = View();
    v.m_refPointsX = {Point{0, 0}, Point{1000, 0}};
    v.m_refPointsY = {Point{0, 1000}, Point{0, 0}};
    v.m_refLengthX = 4.905;
    v.m_refLengthY = 4.905;
    v.m_origin = Point{100, 5000};
    for (int t = 0; t <= 4; ++t) {
        v.m_figureCg[t] = Point{100 + 2000 * t, 5000 - (4000 * t - 1000 * t * t)};
        v.m_figureVisible[t] = 1;
        v.m_figures[t].fill(Point{7, 7});  // complete: every landmark captured
    }
    bool answered = false;
    WhenModalOpens<QWidget>([&](QWidget& dlg) {
        EXPECT_EQ(dlg.windowTitle(), "Calculo de trayectorias");
        for (int t = 0; t <= 4; ++t) {
            auto* edit = dlg.findChild<QLineEdit*>(QString("m_timeText[%1]").arg(t));
            ASSERT_NE(edit, nullptr);
            QTest::keyClicks(edit, QString::number(t));
        }
        answered = true;
        QTest::keyClick(&dlg, Qt::Key_Return);
    });
    Frame().OnCommand(cmd::kTrayCubic);
    EXPECT_TRUE(answered);
    EXPECT_EQ(v.m_fitInvalid, 0);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(FieldText(panel, "m_vxText"), "9.810");
    EXPECT_EQ(FieldText(panel, "m_vyText"), "19.620");
    EXPECT_EQ(FieldText(panel, "m_angleText"), "63.435");
}
