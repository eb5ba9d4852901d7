// The modal dialogs driven through their widgets: what the user types comes
// back on OK only, the exchange rules of each edit, the settings dialog's
// profile handling, and the windows as their templates describe them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/dialog_templates.h"
#include "app/dialogs/template_window.h"
#include "app_dialogs/dialog_driver.h"
#include "view/dialogs.h"

namespace {

// Object names stay fixed whatever the caption says: the confirm dialog's "IDOK" reads "SI" and
// its "IDCANCEL" reads "NO". The result is null when the dialog has no push button of that name,
// so a test that uses the pointer directly relies on the button being there.
QPushButton* Button(QDialog& dlg, const char* name) {
    return dlg.findChild<QPushButton*>(QString::fromLatin1(name));
}

// A control's object name is the member name as the data class exchanges it, index included, such
// as "m_showFigure[6]". Both the widget type W and the name must match; otherwise the result is
// null.
template <class W>
W* Bound(QDialog& dlg, const std::string& member) {
    return dlg.findChild<W*>(QString::fromStdString(member));
}

// The buttons of a radio group share one member, so their object names add a colon and the button
// number, counted from 0: "m_sexChoice:0" is "Hombre" and "m_sexChoice:1" is "Mujer".
QRadioButton* RadioOf(QDialog& dlg, const std::string& member, int button) {
    return Bound<QRadioButton>(dlg, member + ":" + std::to_string(button));
}

// Every text of the labels and frames of a window.
std::vector<std::string> StaticTexts(QDialog& dlg) {
    std::vector<std::string> texts;
    // Only direct children are searched, which keeps out the inner widgets Qt builds inside
    // composite controls. Labels that carry a pixmap are icons and are skipped, as are frames
    // without a title.
    for (QWidget* w : dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (auto* label = qobject_cast<QLabel*>(w); label && label->pixmap().isNull())
            texts.push_back(label->text().toStdString());
        else if (auto* group = qobject_cast<QGroupBox*>(w); group && !group->title().isEmpty())
            texts.push_back(group->title().toStdString());
    }
    return texts;
}

// The match is on the whole text, so double spaces and trailing blanks in an expected string
// count.
bool Contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Types `text` into `w` one character at a time, as a keyboard with those
// characters would (QTest::keyClicks knows only ASCII).
void Type(QWidget* w, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the basic plane takes two UTF-16 units and must arrive in one key
        // event, or the edit would see two halves. For such a pair n is 2 and the step below skips
        // the second half; for "ñ" n is 1 and i moves on as usual.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, n);
        i += n - 1;
        // The edit inserts the text carried by the event, so the key code can stay unknown for
        // characters that have no Qt key.
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, ch, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, ch, Qt::NoModifier);
    }
}

// The ways a user can leave a dialog. The first two accept the input and the other three drop it;
// Confirms() states the same split for the expected results.
enum class Ending { OkButton, Enter, CancelButton, Escape, CloseBox };

// Ends the dialog as the user would.
void End(QDialog& dlg, Ending ending) {
    // Keys go where a real keyboard would send them, to the focused control, so the test also
    // covers that control passing Enter or Esc on to the dialog. With nothing focused the dialog
    // itself gets the key.
    QWidget* focus = dlg.focusWidget() ? dlg.focusWidget() : &dlg;
    switch (ending) {
        case Ending::OkButton:
            QTest::mouseClick(Button(dlg, "IDOK"), Qt::LeftButton);
            break;
        case Ending::Enter:
            QTest::keyClick(focus, Qt::Key_Return);
            break;
        case Ending::CancelButton:
            QTest::mouseClick(Button(dlg, "IDCANCEL"), Qt::LeftButton);
            break;
        case Ending::Escape:
            QTest::keyClick(focus, Qt::Key_Escape);
            break;
        case Ending::CloseBox:
            // close() sends a close event, as the title bar's box does. That is a separate path
            // from Cancel and Esc, and the settings dialog treats it differently.
            dlg.close();
            break;
    }
}

// True for the endings after which the typed values must have reached the data object and the
// result must be Ok.
bool Confirms(Ending e) {
    return e == Ending::OkButton || e == Ending::Enter;
}

// Lists each Ending for the tests that loop over them; a new enumerator has to be added here by
// hand.
const Ending kEndings[] = {Ending::OkButton, Ending::Enter, Ending::CancelButton, Ending::Escape,
                           Ending::CloseBox};

// A data class without a dialog.
class NoSuchDlg : public DialogData {
public:
    // The starting text lets the test see that a dialog which cannot open leaves its member
    // untouched.
    std::string m_text = "kept";
    const char* Name() const override { return "NoSuchDlg"; }
    void Exchange(DataExchange& dx) override { dx.Text("m_text", m_text); }
};

// Each data object is made from its class name and opened modally through Drive. The checks run
// inside the event loop, because flags, palette and painted background belong to the live window,
// and reject() then lets Drive return.
TEST(QtDialogs, CaptionFrameDefaultButtonAndBackground) {
    struct Case {
        const char* name;
        const char* caption;
        bool titleBar;
        bool closeBox;
    };
    const Case cases[] = {
        {"CAboutDlg", "Kinovex", true, true},
        {"CScaleDlg", "Escala ", true, true},
        {"CFigureVisibilityDlg", "Configuracion de  Monos", true, false},
        {"CConfirmDlg", "Dialog", true, true},
        {"CFlightTimesDlg", "Calculo de trayectorias", true, true},
        {"CFrameRateDlg", "", false, false},
        {"CSettingsDlg", "Configuración", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<DialogData> data = MakeDialogData(c.name);
        ASSERT_TRUE(data);
        MemoryProfile profile;
        Drive(*data, profile, [&](QDialog& dlg) {
            EXPECT_EQ(dlg.windowTitle().toStdString(), c.caption);
            const Qt::WindowFlags flags = dlg.windowFlags();
            EXPECT_EQ(flags.testFlag(Qt::WindowTitleHint), c.titleBar);
            EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), c.closeBox);
            EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));
            // A failed ASSERT leaves only this lambda, not the test, so the reject() at its end is
            // not reached. The dialog is then cancelled by Drive after its grace period.
            ASSERT_TRUE(Button(dlg, "IDOK"));
            EXPECT_TRUE(Button(dlg, "IDOK")->isDefault());
            // The window is painted into an image and one pixel is taken at the left edge, halfway
            // down, where background is expected. Using the image's own height keeps the point
            // halfway down at any screen scaling.
            const QImage shot = dlg.grab().toImage();
            EXPECT_EQ(shot.pixelColor(0, shot.height() / 2), QColor(192, 192, 192));
            EXPECT_EQ(dlg.palette().color(QPalette::WindowText), QColor(Qt::black));
            dlg.reject();
        });
    }
}

TEST(QtDialogs, TextsOfTheTemplates) {
    // This is a single label: the line breaks and the runs of spaces that line up its columns are
    // part of the text and must match exactly.
    const std::string shortcuts =
        "Pto Fijo.                         ALTGR + p\nEdición de trayectorias  Flechas\n"
        "Cambiar de trayectoria   Ctrl + t : Ctrl + r\nEdicion monos               Flechas \n"
        "Refreco de pantalla       Boton Derecho.\n Avance Frames            Espacio";
    struct Case {
        const char* name;
        std::vector<std::string> statics;
        std::vector<std::pair<std::string, std::string>> buttons;  // object name, text
    };
    const Case cases[] = {
        {"CAboutDlg", {"KVX  Version 2.1", "OPCIONES:", shortcuts}, {}},
        {"CScaleDlg",
         {"Introduce el valor real de la referencia. Pulsa Ok. cuando termines. No olvides "
          "marcar los dos puntos en la imagen. "},
         {}},
        {"CConfirmDlg", {"¿ Está seguro ?"}, {{"IDOK", "SI"}, {"IDCANCEL", "NO"}}},
        {"CFigureVisibilityDlg", {"Selección de objetos visibles", "Monos", "Trayectorias"}, {}},
        {"CFlightTimesDlg",
         {"Introduce los tiempos correspondientes para cada mono", "1", "10", "25"},
         {{"m_sexChoice:0", "Hombre"}, {"m_sexChoice:1", "Mujer"}}},
        {"CFrameRateDlg", {"Numero de fotogramas por segundo"}, {}},
        {"CSettingsDlg",
         {"Cabecera de la Página de Impresión (Ctrl+Enter -> new line)",
          "Cálculo del Centro de Gravedad:"},
         {{"m_printResults", "Imprimir Resultados predeterminados"},
          {"m_activateLog", "Activar log"},
          {"m_printPicture", "Imprimir la imagen"},
          {"m_sexChoice:0", "Hombre"},
          {"m_sexChoice:1", "Mujer"},
          {"m_printPlots", "Imprimir gráficas"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<DialogData> data = MakeDialogData(c.name);
        MemoryProfile profile;
        Drive(*data, profile, [&](QDialog& dlg) {
            const std::vector<std::string> texts = StaticTexts(dlg);
            // Only presence is tested, so a row may list some of a window's texts and further
            // labels do not fail it. Each listed text must still match in full.
            for (const std::string& text : c.statics)
                EXPECT_TRUE(Contains(texts, text)) << text;
            for (const auto& [object, text] : c.buttons) {
                // Searching by the common base class finds push buttons, check boxes and radio
                // buttons alike, so one table covers all three.
                auto* button = dlg.findChild<QAbstractButton*>(QString::fromStdString(object));
                ASSERT_TRUE(button) << object;
                EXPECT_EQ(button->text().toStdString(), text);
            }
            dlg.reject();
        });
    }
}

TEST(QtDialogs, AboutBoxHoldsItsLinesAndIcons) {
    CAboutDlg about;
    MemoryProfile profile;
    Drive(about, profile, [&](QDialog& dlg) {
        // Labels are sorted into icons, which have a pixmap, and texts. A label with neither is
        // counted in no group, so an empty placeholder does not disturb the totals.
        int texts = 0, icons = 0;
        for (QLabel* label : dlg.findChildren<QLabel*>()) {
            if (!label->pixmap().isNull())
                ++icons;
            else if (!label->text().isEmpty())
                ++texts;
        }
        EXPECT_EQ(texts, 5);  // title, bottom line, contact, shortcuts, "OPCIONES:"
        EXPECT_EQ(icons, 2);
        // Return presses the default OK button and ends the dialog, so no reject() is needed here.
        QTest::keyClick(&dlg, Qt::Key_Return);
    });
}

// Dialog units follow the dialog font: 4 horizontal units are one average
// character, 8 vertical units one character height.
TEST(QtDialogs, ControlsArePlacedInDialogUnitsOfTheDialogFont) {
    // The expected geometry is computed from the font's own base units instead of fixed pixels, so
    // the test holds whatever size the dialog font has on the machine.
    const DialogUnits units = DialogUnits::Of(DialogFont());
    ASSERT_GT(units.baseX, 0);
    ASSERT_GT(units.baseY, 0);
    EXPECT_EQ(units.X(4), units.baseX);
    EXPECT_EQ(units.Y(8), units.baseY);
    // With a baseX of 7, two units are 3.5 pixels and must give 4, as (7 + 1) / 2 does; cutting
    // would give 3. With an even baseX of 6 both ways give 3.
    EXPECT_EQ(units.X(2), (units.baseX + 1) / 2);  // rounded, not cut

    CScaleDlg scale;
    MemoryProfile profile;
    Drive(scale, profile, [&](QDialog& dlg) {
        EXPECT_EQ(dlg.size(), QSize(units.X(162), units.Y(65)));
        EXPECT_EQ(Bound<QLineEdit>(dlg, "m_valueText")->geometry(),
                  QRect(units.X(8), units.Y(40), units.X(76), units.Y(12)));
        EXPECT_EQ(Button(dlg, "IDCANCEL")->geometry(),
                  QRect(units.X(120), units.Y(40), units.X(28), units.Y(14)));
        dlg.reject();
    });

    // The visibility boxes' ids do not follow their numbers; their places do.
    CFigureVisibilityDlg visibility;
    Drive(visibility, profile, [&](QDialog& dlg) {
        struct Box {
            const char* member;
            const char* label;
            int id, x, y, w;
        };
        // Member indexes count from 0 and labels from 1, so "m_showFigure[6]" is labelled 7. The
        // ids follow neither: label 7 has id 120 and label 16 has id 155.
        const Box boxes[] = {
            {"m_showFigure[6]", "7", 120, 23, 44, 16},
            {"m_showFigure[15]", "16", 155, 66, 32, 20},
            {"m_showFigure[24]", "25", 127, 90, 80, 20},
            {"m_showTrajectory[18]", "19", 154, 180, 69, 20},
        };
        for (const Box& b : boxes) {
            SCOPED_TRACE(b.member);
            auto* box = Bound<QCheckBox>(dlg, b.member);
            ASSERT_TRUE(box);
            EXPECT_EQ(box->text().toStdString(), b.label);
            // The lookup by member name and the lookup by template id must end at the same widget,
            // since other tests use either one.
            EXPECT_EQ(box, ControlById(dlg, b.id));
            // Position and size are converted separately, as the template gives them. Converting
            // the bottom edge and subtracting could be a pixel off: with a baseY of 15 and the
            // same rounding, y 44 becomes 83 and height 10 becomes 19, but the edge at 54 becomes
            // 101, only 18 below the top.
            EXPECT_EQ(box->geometry(),
                      QRect(units.X(b.x), units.Y(b.y), units.X(b.w), units.Y(10)));
        }
        dlg.reject();
    });
}

// Every text of every window is shown whole in the dialog font: a button's
// caption within the part of the button its style draws text in, a label's
// lines within the label, a box's title and a check or radio label within
// their control.
TEST(QtDialogs, EveryTextFitsItsControl) {
    for (const DialogTemplate& t : AllDialogTemplates()) {
        SCOPED_TRACE(t.name);
        // The window is built straight from its template, without data, profile or event loop,
        // because only the layout and the fonts are measured.
        TemplateWindow window(t, nullptr, Qt::Dialog);
        for (QWidget* w : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QFontMetrics metrics(w->font());
            // Push buttons have to be tested before QAbstractButton, which is their base class; in
            // the other order they would be measured with the check box rectangle.
            if (auto* button = qobject_cast<QPushButton*>(w)) {
                // The style decides how much of a button is left for text after borders and
                // margins. initFrom copies the widget's state and rectangle but not its caption,
                // so the text is set separately.
                QStyleOptionButton option;
                option.initFrom(button);
                option.text = button->text();
                const QRect room =
                    button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
                EXPECT_LE(metrics.horizontalAdvance(button->text()), room.width())
                    << button->text().toStdString();
            } else if (auto* box = qobject_cast<QAbstractButton*>(w)) {
                QStyleOptionButton option;
                option.initFrom(box);
                option.text = box->text();
                const bool radio = qobject_cast<QRadioButton*>(box) != nullptr;
                // A check or radio control loses the width of its indicator and the gap beside it,
                // so the label is measured against the contents rectangle and not against the full
                // control.
                const QRect room = box->style()->subElementRect(
                    radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option,
                    box);
                EXPECT_LE(metrics.horizontalAdvance(box->text()), room.width())
                    << box->text().toStdString();
            } else if (auto* label = qobject_cast<QLabel*>(w);
                       label && label->pixmap().isNull() && !label->text().isEmpty()) {
                // The text is laid out wrapped at the label's width with the label's own
                // alignment. A larger font shows up as extra lines, so the height taken is what is
                // compared.
                const QRect used =
                    metrics.boundingRect(label->contentsRect(),
                                         int(label->alignment()) | Qt::TextWordWrap, label->text());
                EXPECT_LE(used.height(), label->contentsRect().height())
                    << label->text().toStdString();
            } else if (auto* group = qobject_cast<QGroupBox*>(w);
                       group && !group->title().isEmpty()) {
                EXPECT_LE(metrics.horizontalAdvance(group->title()), group->width())
                    << group->title().toStdString();
            }
        }
    }
}

// A dialog opens at its template position over its owner's client area, and
// stays on the screen when that place would be off it.
TEST(QtDialogs, DialogOpensAtItsTemplatePositionOverItsOwner) {
    const DialogUnits units = DialogUnits::Of(DialogFont());
    QMainWindow main;
    // The owner stands near the top left with room around it, so the first two openings are not
    // moved by the rule that keeps a dialog on the screen.
    main.setGeometry(40, 30, 500, 400);
    main.show();
    CAboutDlg about;  // at (34, 22)
    MemoryProfile profile;
    Drive(
        about, profile,
        [&](QDialog& dlg) {
            // The template position is in dialog units relative to the owner's client area, so it
            // is converted to pixels first and then mapped to screen coordinates.
            EXPECT_EQ(dlg.pos(), main.mapToGlobal(QPoint(units.X(34), units.Y(22))));
            dlg.reject();
        },
        &main);

    // A main window's client area starts below its menu bar: the panel or
    // dialog at the top-left corner leaves the menus free.
    QMenuBar* bar = main.menuBar();
    bar->addMenu("Opciones");
    // The menu bar gets its height only when the layout has run, so the test waits for it; reading
    // the height at once could give 0 and make the expected position wrong.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible() && bar->height() > 0; }));
    Drive(
        about, profile,
        [&](QDialog& dlg) {
            EXPECT_EQ(dlg.pos(),
                      main.mapToGlobal(QPoint(units.X(34), bar->height() + units.Y(22))));
            dlg.reject();
        },
        &main);

    const QRect screen = main.screen()->availableGeometry();
    // The owner's corner is put 50 pixels from the right and bottom edges of the available area,
    // so a dialog placed at its template position would run off the screen.
    main.move(screen.right() - 50, screen.bottom() - 50);
    CSettingsDlg settings;
    Drive(
        settings, profile,
        [&](QDialog& dlg) {
            // The frame geometry includes title bar and borders, so those too must lie within the
            // available area, which leaves out task bars.
            EXPECT_TRUE(screen.contains(dlg.frameGeometry())) << dlg.x() << "," << dlg.y();
            dlg.reject();
        },
        &main);
}

TEST(QtDialogs, TabOrderIsTemplateOrder) {
    struct Case {
        const char* name;
        std::vector<int> ids;
    };
    // The ids are written out where the template jumps and looped where they run on. The three
    // parts hold 21, 11 and 20 ids, 52 in all: the two ending buttons and 50 more. Figure 16's
    // box, id 155, comes right after 127 and not after 154.
    std::vector<int> visibility = {1,   2,   111, 112, 114, 115, 126, 113, 116, 118, 119,
                                   120, 121, 122, 123, 124, 125, 133, 134, 135, 136};
    for (int id = 137; id <= 147; ++id)
        visibility.push_back(id);
    for (int id : {127, 155, 128, 129, 130, 131, 132, 148, 149, 150,
                   151, 152, 153, 154, 156, 157, 158, 159, 160, 161})
        visibility.push_back(id);
    // After the two ending buttons come 15, 3 and 9 ids, 27 in all, for the 25 time edits and the
    // two radio buttons. Figure 16's edit, id 152, comes after 153 and 154, so sorting this list
    // would break the test.
    std::vector<int> times = {1, 2};
    for (int id = 137; id <= 151; ++id)
        times.push_back(id);
    for (int id : {153, 154, 152})
        times.push_back(id);
    for (int id = 155; id <= 163; ++id)
        times.push_back(id);
    // The first id of each row is also the control that has the focus at opening. The scale dialog
    // starts with its edit, 103, and is ready for typing, while the others start with button 1.
    const Case cases[] = {
        {"CScaleDlg", {103, 1, 2}},
        {"CConfirmDlg", {1, 2}},
        {"CFrameRateDlg", {1, 2, 138}},
        {"CSettingsDlg", {1, 2, 142, 111, 112, 114, 153, 154, 113}},
        {"CAboutDlg", {1}},
        {"CFigureVisibilityDlg", visibility},
        {"CFlightTimesDlg", times},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<DialogData> data = MakeDialogData(c.name);
        MemoryProfile profile;
        Drive(*data, profile, [&](QDialog& dlg) {
            EXPECT_EQ(TabStopIds(dlg), c.ids);
            // The first tab stop has the focus at opening.
            ASSERT_TRUE(dlg.focusWidget());
            // The id is read from a dynamic property of the widget, which is where the template's
            // control id is kept.
            EXPECT_EQ(dlg.focusWidget()->property(kControlIdProperty).toInt(), c.ids.front());
            dlg.reject();
        });
    }
}

// The Tab key walks the same order; the header edit passes it on rather than
// taking it as text.
TEST(QtDialogs, TabKeyFollowsTheTemplate) {
    struct Case {
        const char* name;
        std::vector<int> walk;  // focus after each Tab, from the first tab stop
    };
    // The scale dialog starts on 103 and has three stops, so its third Tab wraps round to 103
    // again. The settings walk starts on 1 and passes through the header edit, 142, to 111.
    const Case cases[] = {
        {"CScaleDlg", {1, 2, 103}},
        {"CSettingsDlg", {2, 142, 111, 112, 114}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<DialogData> data = MakeDialogData(c.name);
        MemoryProfile profile;
        Drive(*data, profile, [&](QDialog& dlg) {
            std::vector<int> walk;
            for (std::size_t i = 0; i < c.walk.size(); ++i) {
                // The focused widget is asked for again on each turn, because every Tab moves the
                // focus and the next key must go to the new control.
                QTest::keyClick(dlg.focusWidget(), Qt::Key_Tab);
                walk.push_back(dlg.focusWidget()->property(kControlIdProperty).toInt());
            }
            EXPECT_EQ(walk, c.walk);
            // Bound gives null for the scale dialog, so this check runs only for the settings
            // dialog. A Tab taken as text would have left the header non-empty.
            if (auto* header = Bound<QPlainTextEdit>(dlg, "m_headerText")) {
                EXPECT_TRUE(header->toPlainText().isEmpty());
            }
            dlg.reject();
        });
    }
}

// Every member a data class exchanges has its widget, and every widget that
// names a member is exchanged by the data class.
TEST(QtDialogs, EveryMemberIsBoundToOneControl) {
    // An exchange that moves no values and only notes each member's name, with the number of
    // buttons for a radio group. It lets the test ask a data class what it exchanges without
    // opening a window.
    class Names : public DataExchange {
    public:
        std::vector<std::pair<std::string, int>> members;  // name, radio buttons (0 otherwise)
        void Text(const std::string& n, std::string&, int) override { members.push_back({n, 0}); }
        void Check(const std::string& n, int&) override { members.push_back({n, 0}); }
        void Radio(const std::string& n, int&, int buttons) override {
            members.push_back({n, buttons});
        }
    };
    std::vector<std::unique_ptr<DialogData>> all;
    for (const char* name : {"CAboutDlg", "CScaleDlg", "CFigureVisibilityDlg", "CConfirmDlg",
                             "CFlightTimesDlg", "CFrameRateDlg", "CSettingsDlg"})
        all.push_back(MakeDialogData(name));
    all.push_back(std::make_unique<CTakeoffDataDlg>());
    all.push_back(std::make_unique<CMeasureResultsDlg>());
    for (const auto& data : all) {
        SCOPED_TRACE(data->Name());
        const DialogTemplate* t = FindDialogTemplate(data->Name());
        ASSERT_TRUE(t);
        Names names;
        data->Exchange(names);
        // Two totals are kept: controls in the template that name a member, and controls the data
        // class asks for. Their equality at the end catches a control whose member is not
        // exchanged, which the loop over the members alone would miss.
        std::size_t boundControls = 0;
        for (const ControlTemplate& c : t->controls)
            boundControls += c.member.empty() ? 0 : 1;
        std::size_t expected = 0;
        for (const auto& [member, buttons] : names.members) {
            int found = 0;
            for (const ControlTemplate& c : t->controls) {
                if (c.member == member) {
                    EXPECT_EQ(c.kind == ControlKind::RadioButton, buttons > 0) << member;
                    if (c.kind == ControlKind::RadioButton) {
                        // found is the number of the group's buttons met so far, so the buttons
                        // must stand in the template in the order of their numbers: for
                        // "m_sexChoice" button 0 first, then button 1.
                        EXPECT_EQ(c.button, found) << member;
                    }
                    ++found;
                }
            }
            // A text or check member must have exactly one control and a radio member one for each
            // button, so both a missing and a doubled control fail here.
            EXPECT_EQ(found, buttons > 0 ? buttons : 1) << member;
            expected += static_cast<std::size_t>(buttons > 0 ? buttons : 1);
        }
        EXPECT_EQ(boundControls, expected);
    }
}

TEST(QtDialogs, UnknownDialogEndsAsCancelAndKeepsItsMembers) {
    NoSuchDlg data;
    MemoryProfile profile;
    // RunQtDialog is called directly because no window opens for an unknown name, so there would
    // be nothing for Drive to act on.
    EXPECT_EQ(RunQtDialog(nullptr, data, profile), DialogResult::Cancel);
    EXPECT_EQ(data.m_text, "kept");
}

TEST(QtDialogs, ScaleValueComesBackOnlyOnOk) {
    for (Ending ending : kEndings) {
        SCOPED_TRACE(static_cast<int>(ending));
        CScaleDlg scale;
        scale.m_valueText = "1";
        MemoryProfile profile;
        const DialogResult result = Drive(scale, profile, [&](QDialog& dlg) {
            auto* edit = Bound<QLineEdit>(dlg, "m_valueText");
            EXPECT_EQ(edit->text(), QStringLiteral("1"));
            EXPECT_EQ(dlg.focusWidget(), edit);
            // Selecting the old text makes the typed characters replace the "1" instead of being
            // added to it.
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("2,5 m"));
            End(dlg, ending);
        });
        EXPECT_EQ(result, Confirms(ending) ? DialogResult::Ok : DialogResult::Cancel);
        // The text comes back exactly as typed, with decimal comma and unit; the dialog does not
        // parse or tidy it.
        EXPECT_EQ(scale.m_valueText, Confirms(ending) ? "2,5 m" : "1");
        EXPECT_EQ(profile.writes, 0);
    }
}

// The edit takes at most 50 characters, counted as characters (an accented
// letter or a character outside the basic plane is one), whether typed,
// pasted or set by the caller.
TEST(QtDialogs, ScaleEditTakesAtMostFiftyCharacters) {
    // Fifty of these are 100 UTF-16 units and 200 bytes in UTF-8, so a limit counted in units or
    // bytes would cut the text too early and fail the test.
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");  // two UTF-16 units
    struct Case {
        const char* what;
        std::string initial;
        std::function<void(QLineEdit*)> edit;
        std::string expected;
    };
    const std::string fifty(50, '7');
    // Each row starts from the caller's text, applies one edit and gives the text expected both in
    // the open edit and in the member after OK. In the accents row 48 letters and three accented
    // ones make 51 characters, so the last one is dropped.
    const Case cases[] = {
        {"typed past the limit", "",
         [](QLineEdit* e) { QTest::keyClicks(e, QString(60, QLatin1Char('x'))); },
         std::string(50, 'x')},
        {"accents", "",
         [](QLineEdit* e) { Type(e, QString(48, QLatin1Char('a')) + QString::fromUtf8("ñéü")); },
         std::string(48, 'a') + "ñé"},
        {"pasted outside the basic plane", "",
         [&](QLineEdit* e) {
             QString many;
             for (int i = 0; i < 60; ++i)
                 many += clef;
             e->insert(many);
         },
         [] {
             std::string s;
             for (int i = 0; i < 50; ++i)
                 s += "\xF0\x9D\x84\x9E";
             return s;
         }()},
        {"paste into a partly filled edit keeps the text and adds what fits", "abc",
         [](QLineEdit* e) {
             // "abc" leaves room for 47 characters. Inserted after the "a", 47 of the 60 dashes
             // fit and "bc" stays behind them: 1 + 47 + 2 = 50.
             e->setCursorPosition(1);
             e->insert(QString(60, QLatin1Char('-')));
         },
         "a" + std::string(47, '-') + "bc"},
        {"a keystroke into a full edit is refused", fifty,
         [](QLineEdit* e) {
             // With the cursor in the middle, this shows that a full edit refuses the key and does
             // not push its last character out.
             e->setCursorPosition(10);
             QTest::keyClicks(e, QStringLiteral("Z"));
         },
         fifty},
        {"a longer text from the caller shows its first 50", std::string(70, 'q'),
         [](QLineEdit*) {}, std::string(50, 'q')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CScaleDlg scale;
        scale.m_valueText = c.initial;
        MemoryProfile profile;
        const DialogResult result = Drive(scale, profile, [&](QDialog& dlg) {
            auto* edit = Bound<QLineEdit>(dlg, "m_valueText");
            c.edit(edit);
            EXPECT_EQ(edit->text().toStdString(), c.expected);
            End(dlg, Ending::OkButton);
        });
        EXPECT_EQ(result, DialogResult::Ok);
        EXPECT_EQ(scale.m_valueText, c.expected);
    }
}

TEST(QtDialogs, SettingsHeaderCtrlEnterIsANewLineAndEnterIsOk) {
    CSettingsDlg settings;
    settings.m_headerText = "Club";
    MemoryProfile profile;
    const DialogResult result = Drive(settings, profile, [&](QDialog& dlg) {
        auto* header = Bound<QPlainTextEdit>(dlg, "m_headerText");
        ASSERT_TRUE(header);
        EXPECT_EQ(header->toPlainText(), QStringLiteral("Club"));
        header->setFocus();
        header->moveCursor(QTextCursor::End);
        QTest::keyClick(header, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClicks(header, QStringLiteral("Salto de longitud"));
        // The keypad's Enter is a different key code and carries the keypad modifier as well, so
        // it is tried separately from Return.
        QTest::keyClick(header, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        QTest::keyClicks(header, QStringLiteral("2026"));
        EXPECT_TRUE(dlg.isVisible());
        QTest::keyClick(header, Qt::Key_Return);  // presses OK
        // The header can still be read after Return has pressed OK. The text without a further
        // line break shows that the plain key was not also taken as input.
        EXPECT_EQ(header->toPlainText(), QStringLiteral("Club\nSalto de longitud\n2026"));
    });
    EXPECT_EQ(result, DialogResult::Ok);
    EXPECT_EQ(settings.m_headerText, "Club\nSalto de longitud\n2026");
}

TEST(QtDialogs, SettingsChecksAndRadiosComeBackOnOk) {
    MemoryProfile profile;
    profile.WriteProfileInt(kProfileSection, kProfileKeyCg, 1);
    // Preparing the profile counts as a write, so the counter is cleared to leave only what the
    // dialog does.
    profile.writes = 0;
    CSettingsDlg settings;
    settings.m_printResults = 1;
    settings.m_sexChoice = 1;
    const DialogResult result = Drive(settings, profile, [&](QDialog& dlg) {
        EXPECT_TRUE(Bound<QCheckBox>(dlg, "m_printResults")->isChecked());
        EXPECT_FALSE(Bound<QCheckBox>(dlg, "m_activateLog")->isChecked());
        EXPECT_TRUE(RadioOf(dlg, "m_sexChoice", 1)->isChecked());
        QTest::mouseClick(Bound<QCheckBox>(dlg, "m_printResults"), Qt::LeftButton);
        QTest::mouseClick(Bound<QCheckBox>(dlg, "m_activateLog"), Qt::LeftButton);
        // Only button 0 is clicked; the group is exclusive, so button 1 has to go off by itself,
        // as the next check expects.
        QTest::mouseClick(RadioOf(dlg, "m_sexChoice", 0), Qt::LeftButton);
        EXPECT_FALSE(RadioOf(dlg, "m_sexChoice", 1)->isChecked());
        End(dlg, Ending::OkButton);
    });
    EXPECT_EQ(result, DialogResult::Ok);
    EXPECT_EQ(settings.m_printResults, 0);
    EXPECT_EQ(settings.m_activateLog, 1);
    EXPECT_EQ(settings.m_sexChoice, 0);
    EXPECT_EQ(profile.writes, 0);  // OK leaves the profile alone
}

// With no radio button checked the member comes back as -1, whatever the
// profile gave it at opening.
TEST(QtDialogs, SettingsRadioWithNoneCheckedIsMinusOne) {
    MemoryProfile profile;
    profile.WriteProfileInt(kProfileSection, kProfileKeyCg, 1);
    CSettingsDlg settings;
    ASSERT_EQ(settings.m_sexChoice, -1);
    const DialogResult result = Drive(settings, profile, [&](QDialog& dlg) {
        EXPECT_FALSE(RadioOf(dlg, "m_sexChoice", 0)->isChecked());
        EXPECT_FALSE(RadioOf(dlg, "m_sexChoice", 1)->isChecked());
        // The member starts at -1, the buttons are filled from that and show none, and the profile
        // then puts 1 in the member. OK reads the buttons again, so -1 replaces the 1.
        End(dlg, Ending::Enter);
    });
    EXPECT_EQ(result, DialogResult::Ok);
    EXPECT_EQ(settings.m_sexChoice, -1);

    // A value out of the group's range shows no button either.
    CSettingsDlg odd;
    odd.m_sexChoice = 5;
    Drive(odd, profile, [&](QDialog& dlg) {
        // checkedId() is -1 when no button of the group is checked, so the 5 selects nothing
        // instead of falling back to a button.
        EXPECT_EQ(dlg.findChild<QButtonGroup*>()->checkedId(), -1);
        dlg.reject();
    });
}

// OnInitDialog takes "CG" from the profile after the controls were filled;
// the close box writes that value back, whatever the buttons show, and ends
// as Cancel. Cancel and Esc do not touch the profile.
TEST(QtDialogs, SettingsCloseBoxWritesTheProfileValueBack) {
    struct Case {
        const char* what;
        bool profileHasCg;
        Ending ending;
        int expectedCg;  // -1: key absent
        int expectedWrites;
    };
    // The second row tells the profile value from the one shown: the test clicks button 1, yet 0
    // is written, the value taken for a missing key.
    const Case cases[] = {
        {"close box, key set", true, Ending::CloseBox, 1, 1},
        {"close box, empty profile", false, Ending::CloseBox, 0, 1},
        {"cancel", true, Ending::CancelButton, 1, 0},
        {"escape", false, Ending::Escape, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryProfile profile;
        // The key is put straight into the stored values, which leaves the write counter at 0.
        if (c.profileHasCg)
            profile.values[{kProfileSection, kProfileKeyCg}] = "1";
        CSettingsDlg settings;
        settings.m_sexChoice = 0;  // the caller's value: "Hombre"
        settings.m_headerText = "antes";
        const DialogResult result = Drive(settings, profile, [&](QDialog& dlg) {
            EXPECT_TRUE(RadioOf(dlg, "m_sexChoice", 0)->isChecked());
            QTest::mouseClick(RadioOf(dlg, "m_sexChoice", 1), Qt::LeftButton);
            auto* header = Bound<QPlainTextEdit>(dlg, "m_headerText");
            header->setFocus();
            QTest::keyClicks(header, QStringLiteral("x"));
            // The header has the focus here, so the Escape row also shows that a multi-line edit
            // lets Esc through to the dialog.
            End(dlg, c.ending);  // keys go to the header
        });
        EXPECT_EQ(result, DialogResult::Cancel);
        EXPECT_EQ(settings.m_headerText, "antes");
        // Cancelling keeps the typed header out, but the value read from the profile at opening
        // stays in the member: 1 when the key was set, though the caller had passed 0.
        EXPECT_EQ(settings.m_sexChoice, c.profileHasCg ? 1 : 0);  // as OnInitDialog left it
        EXPECT_EQ(profile.writes, c.expectedWrites);
        // The default of -1 tells a missing key from a stored 0, which the second and fourth rows
        // need.
        const int cg = profile.GetProfileInt(kProfileSection, kProfileKeyCg, -1);
        EXPECT_EQ(cg, c.expectedCg);
    }
}

TEST(QtDialogs, VisibilityBoxesFollowTheirLabelsNotTheirIds) {
    for (Ending ending : {Ending::OkButton, Ending::Escape}) {
        SCOPED_TRACE(static_cast<int>(ending));
        CFigureVisibilityDlg visibility;
        visibility.m_showFigure[0] = 1;
        visibility.m_showTrajectory[2] = 1;
        MemoryProfile profile;
        const DialogResult result = Drive(visibility, profile, [&](QDialog& dlg) {
            EXPECT_TRUE(Bound<QCheckBox>(dlg, "m_showFigure[0]")->isChecked());
            EXPECT_TRUE(Bound<QCheckBox>(dlg, "m_showTrajectory[2]")->isChecked());
            EXPECT_FALSE(Bound<QCheckBox>(dlg, "m_showFigure[2]")->isChecked());
            // Id 155 is the box labelled 16 and id 120 the one labelled 7, so indexes 15 and 6
            // must change. Clicking by id while checking by member is what ties the two together.
            QTest::mouseClick(qobject_cast<QCheckBox*>(ControlById(dlg, 155)), Qt::LeftButton);
            QTest::mouseClick(qobject_cast<QCheckBox*>(ControlById(dlg, 120)), Qt::LeftButton);
            QTest::mouseClick(Bound<QCheckBox>(dlg, "m_showTrajectory[2]"), Qt::LeftButton);
            End(dlg, ending);
        });
        const bool ok = ending == Ending::OkButton;
        EXPECT_EQ(result, ok ? DialogResult::Ok : DialogResult::Cancel);
        std::array<int, 25> figures{};
        figures[0] = 1;
        if (ok)
            figures[15] = figures[6] = 1;  // the boxes labelled 16 and 7
        // The whole array is compared, so a tick that landed on a wrong figure fails as well as a
        // missing one.
        EXPECT_EQ(visibility.m_showFigure, figures);
        EXPECT_EQ(visibility.m_showTrajectory[2], ok ? 0 : 1);
    }
}

TEST(QtDialogs, FlightTimesEditsAndSex) {
    for (Ending ending : {Ending::OkButton, Ending::CloseBox}) {
        SCOPED_TRACE(static_cast<int>(ending));
        CFlightTimesDlg times;
        MemoryProfile profile;
        const DialogResult result = Drive(times, profile, [&](QDialog& dlg) {
            // The boxes start empty and "Mujer" is chosen, which are the data class's own starting
            // values, since the test sets none.
            for (int i = 0; i < 25; ++i)
                EXPECT_TRUE(Bound<QLineEdit>(dlg, IndexedName("m_timeText", i))->text().isEmpty());
            EXPECT_TRUE(RadioOf(dlg, "m_sexChoice", 1)->isChecked());
            // Figure 17 has the edit with id 155; 16 has 152.
            QTest::keyClicks(qobject_cast<QLineEdit*>(ControlById(dlg, 155)),
                             QStringLiteral("0.48"));
            QTest::keyClicks(qobject_cast<QLineEdit*>(ControlById(dlg, 137)),
                             QStringLiteral("0,0"));
            QTest::mouseClick(RadioOf(dlg, "m_sexChoice", 0), Qt::LeftButton);
            End(dlg, ending);
        });
        const bool ok = ending == Ending::OkButton;
        EXPECT_EQ(result, ok ? DialogResult::Ok : DialogResult::Cancel);
        EXPECT_EQ(times.m_timeText[16], ok ? "0.48" : "");
        EXPECT_EQ(times.m_timeText[0], ok ? "0,0" : "");
        // Index 15 is figure 16, the neighbour whose id breaks the run. Counting straight on from
        // 137, id 155 would be index 18 and not 16, so the text must be found at 16 with this one
        // still empty.
        EXPECT_EQ(times.m_timeText[15], "");
        EXPECT_EQ(times.m_sexChoice, ok ? 0 : 1);
    }
}

TEST(QtDialogs, FrameRateOpensWithItsMemberAndReturnsTheTypedText) {
    for (Ending ending : {Ending::Enter, Ending::Escape}) {
        CFrameRateDlg rate;
        MemoryProfile profile;
        const DialogResult result = Drive(rate, profile, [&](QDialog& dlg) {
            auto* edit = Bound<QLineEdit>(dlg, "m_fpsText");
            EXPECT_EQ(edit->text(), QStringLiteral("25"));
            // This dialog opens with the focus on OK, so the edit has to be focused first. Enter
            // and Escape are then sent to the edit and must reach the dialog from there.
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("50"));
            End(dlg, ending);
        });
        EXPECT_EQ(result, ending == Ending::Enter ? DialogResult::Ok : DialogResult::Cancel);
        EXPECT_EQ(rate.m_fpsText, ending == Ending::Enter ? "50" : "25");
    }
}

TEST(QtDialogs, ConfirmSiIsOkAndNoOrEscapeIsCancel) {
    // The buttons are found by "IDOK" and "IDCANCEL", so this checks the result behind "SI" and
    // "NO" and not the captions.
    for (Ending ending : {Ending::OkButton, Ending::CancelButton, Ending::Escape}) {
        CConfirmDlg confirm;
        MemoryProfile profile;
        const DialogResult result =
            Drive(confirm, profile, [&](QDialog& dlg) { End(dlg, ending); });
        EXPECT_EQ(result, ending == Ending::OkButton ? DialogResult::Ok : DialogResult::Cancel);
    }
}

}  // namespace
