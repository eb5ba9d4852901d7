// The two result panels as modeless tool windows over a main window.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <memory>

#include "app/dialogs/qt_dialogs.h"
#include "app/dialogs/template_window.h"
#include "view/dialogs.h"

namespace {

// The lookup goes by object name, and the tests use the names of the dialog members, such as
// "m_vxText", so renaming a field in the panel breaks the match. Null comes back for a null panel
// as well as for a name that no child line edit carries.
QLineEdit* Edit(QWidget* panel, const char* member) {
    return panel ? panel->findChild<QLineEdit*>(QString::fromLatin1(member)) : nullptr;
}

class PanelsTest : public testing::Test {
protected:
    void SetUp() override {
        main = std::make_unique<QMainWindow>();
        main->resize(800, 600);
        main->show();
        // The panel set takes a plain pointer to the main window, so the window has to exist first
        // and the set does not own it through this argument.
        panels = std::make_unique<QtPanels>(main.get());
        takeoff.m_vxText = "5.432";
        takeoff.m_vyText = "3.100";
        takeoff.m_angleText = "29.713";
    }
    // Panels go before the window they hang on. After a test that has already reset the main
    // window, the second reset of it does nothing and the panel set is destroyed with its windows
    // gone.
    void TearDown() override {
        panels.reset();
        main.reset();
    }

    std::unique_ptr<QMainWindow> main;
    std::unique_ptr<QtPanels> panels;
    CTakeoffDataDlg takeoff;
    CMeasureResultsDlg measure;
};

TEST_F(PanelsTest, TakeoffPanelIsCreatedVisibleWithItsMembers) {
    EXPECT_FALSE(panels->Exists(PanelId::TakeoffData));
    EXPECT_EQ(panels->Window(PanelId::TakeoffData), nullptr);
    panels->Create(PanelId::TakeoffData, takeoff);
    QWidget* w = panels->Window(PanelId::TakeoffData);
    // An assertion that ends the test, because the checks below dereference the window.
    ASSERT_TRUE(w);
    EXPECT_TRUE(panels->Exists(PanelId::TakeoffData));
    EXPECT_FALSE(panels->Exists(PanelId::MeasureResults));
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->windowType(), Qt::Tool);
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Datos sobre CG"));
    EXPECT_EQ(w->parentWidget(), main.get());
    EXPECT_EQ(Edit(w, "m_vxText")->text(), QStringLiteral("5.432"));
    EXPECT_EQ(Edit(w, "m_vyText")->text(), QStringLiteral("3.100"));
    EXPECT_EQ(Edit(w, "m_angleText")->text(), QStringLiteral("29.713"));
    EXPECT_FALSE(Edit(w, "m_vxText")->isReadOnly());
    // Renders the panel and samples its left edge at half height, where the background has to show
    // in the classic light grey.
    EXPECT_EQ(w->grab().toImage().pixelColor(0, w->height() / 2), QColor(192, 192, 192));
}

TEST_F(PanelsTest, UpdateDataCopiesBothWays) {
    panels->Create(PanelId::TakeoffData, takeoff);
    QWidget* w = panels->Window(PanelId::TakeoffData);
    takeoff.m_vxText = "10.000";
    EXPECT_EQ(Edit(w, "m_vxText")->text(), QStringLiteral("5.432"));  // until UpdateData
    // The last argument gives the direction: false carries the members to the fields, true carries
    // the fields back to the members.
    panels->UpdateData(PanelId::TakeoffData, takeoff, false);
    EXPECT_EQ(Edit(w, "m_vxText")->text(), QStringLiteral("10.000"));

    // With the old text selected, typing replaces it; otherwise the keys would be added to
    // "3.100".
    Edit(w, "m_vyText")->selectAll();
    QTest::keyClicks(Edit(w, "m_vyText"), QStringLiteral("4.5"));
    EXPECT_EQ(takeoff.m_vyText, "3.100");
    panels->UpdateData(PanelId::TakeoffData, takeoff, true);
    EXPECT_EQ(takeoff.m_vyText, "4.5");
    // The copy back takes in the other fields too: this one already shows "10.000" from the first
    // update, so its member keeps that value.
    EXPECT_EQ(takeoff.m_vxText, "10.000");
    EXPECT_EQ(takeoff.m_angleText, "29.713");
}

TEST_F(PanelsTest, ShowHideAndDestroy) {
    panels->Create(PanelId::TakeoffData, takeoff);
    QWidget* w = panels->Window(PanelId::TakeoffData);
    panels->Show(PanelId::TakeoffData, false);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(panels->Exists(PanelId::TakeoffData));
    panels->Show(PanelId::TakeoffData, true);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(panels->Window(PanelId::TakeoffData), w);  // the same window again

    panels->Destroy(PanelId::TakeoffData);
    EXPECT_FALSE(panels->Exists(PanelId::TakeoffData));
    EXPECT_EQ(panels->Window(PanelId::TakeoffData), nullptr);
    // Calls on a panel without a window do nothing.
    panels->Show(PanelId::TakeoffData, true);
    panels->UpdateData(PanelId::TakeoffData, takeoff, true);
    panels->Destroy(PanelId::TakeoffData);
    // The update asked for a copy into the members; with no window to read from, they keep the
    // texts given in SetUp.
    EXPECT_EQ(takeoff.m_vxText, "5.432");
}

// Enter copies the fields into the members and hides the panel; Esc and the
// close box only hide it. The window lives on in every case.
TEST_F(PanelsTest, TakeoffPanelEndingsOnlyHideIt) {
    struct Case {
        const char* what;
        bool copies;
    };
    const Case cases[] = {{"enter", true}, {"escape", false}, {"close box", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The enter case leaves "31" in the member, so it is put back before each ending.
        takeoff.m_angleText = "29.713";
        if (!panels->Exists(PanelId::TakeoffData))
            panels->Create(PanelId::TakeoffData, takeoff);
        // The window is reused from case to case and its field still shows the "31" typed before,
        // so the restored "29.713" has to be pushed into it.
        panels->UpdateData(PanelId::TakeoffData, takeoff, false);
        panels->Show(PanelId::TakeoffData, true);
        QWidget* w = panels->Window(PanelId::TakeoffData);
        QLineEdit* angle = Edit(w, "m_angleText");
        angle->selectAll();
        QTest::keyClicks(angle, QStringLiteral("31"));
        // Converted to a string so that the characters are compared and not the pointers. Both
        // keys go to the line edit, as they would while a user types, and have to take effect on
        // the whole panel.
        if (std::string(c.what) == "enter")
            QTest::keyClick(angle, Qt::Key_Return);
        else if (std::string(c.what) == "escape")
            QTest::keyClick(angle, Qt::Key_Escape);
        else
            w->close();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(panels->Window(PanelId::TakeoffData), w);
        // After Enter the member holds "31"; after Esc or the close box the typed "31" stays out
        // of it and "29.713" remains.
        EXPECT_EQ(takeoff.m_angleText, c.copies ? "31" : "29.713");
    }
}

TEST_F(PanelsTest, MeasurementPanelHasReadOnlyFields) {
    measure.m_distText = "1.25";
    measure.m_angleText = "45.00";
    panels->Create(PanelId::MeasureResults, measure);
    QWidget* w = panels->Window(PanelId::MeasureResults);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    panels->Show(PanelId::MeasureResults, false);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Resultados"));
    // The first two names had texts before creation and the other two did not; all four fields
    // must exist either way.
    for (const char* member : {"m_angleText", "m_distText", "m_distXText", "m_distYText"}) {
        ASSERT_TRUE(Edit(w, member)) << member;
        EXPECT_TRUE(Edit(w, member)->isReadOnly()) << member;
    }
    EXPECT_EQ(Edit(w, "m_distText")->text(), QStringLiteral("1.25"));
    // Placed at (300, 50) dialog units over the main window's client area.
    const DialogUnits units = DialogUnits::Of(DialogFont());
    // A top-level window reports its position in screen coordinates, hence the mapping from the
    // client area. The pixel offset is worked out from the dialog font, since dialog units scale
    // with it.
    EXPECT_EQ(w->pos(), main->mapToGlobal(QPoint(units.X(300), units.Y(50))));
    measure.m_distXText = "0.75";
    // Read-only stops typing, not updates made by the program.
    panels->UpdateData(PanelId::MeasureResults, measure, false);
    EXPECT_EQ(Edit(w, "m_distXText")->text(), QStringLiteral("0.75"));
    EXPECT_FALSE(panels->Exists(PanelId::TakeoffData));
}

// The panels belong to the main window: when it goes first, they are gone
// too and the panel set says so.
TEST_F(PanelsTest, PanelsGoWithTheirMainWindow) {
    panels->Create(PanelId::TakeoffData, takeoff);
    panels->Create(PanelId::MeasureResults, measure);
    // Deleting a QWidget deletes its children, so both windows vanish without a call to Destroy
    // and the panel set must notice that by itself.
    main.reset();
    EXPECT_FALSE(panels->Exists(PanelId::TakeoffData));
    EXPECT_FALSE(panels->Exists(PanelId::MeasureResults));
    EXPECT_EQ(panels->Window(PanelId::MeasureResults), nullptr);
}

}  // namespace
