// The scripted platform: dialogs, typed answers and what it records.
#include <functional>

#include "support/view_fixture.h"

namespace {

TEST(ScaleDialog, EditTakesAtMost50Characters) {
    EXPECT_EQ(CScaleDlg::LimitValueText(std::string(60, '7')), std::string(50, '7'));
    // One character of two bytes in UTF-8: 51 of them are 102 bytes, and the limit keeps 50
    // characters, so 100 bytes. A limit counted in bytes would give 50.
    const std::string enye = "\xC3\xB1";
    std::string text;
    for (int i = 0; i < 51; ++i)
        text += enye;
    EXPECT_EQ(CScaleDlg::LimitValueText(text).size(), 100u);
}

// Not strict, as the replay runner plays it.
TEST(ScriptedPlatform, DialogsWithoutAnswerEndWithCancelWhenNotStrict) {
    ScriptedPlatform p;
    p.strict = false;
    CFrameRateDlg f;
    EXPECT_EQ(p.DoModal(f), DialogResult::Cancel);
    // Filled beforehand to show that a cancelled dialog leaves the caller's path alone.
    std::string path = "keep";
    EXPECT_FALSE(p.OpenGraphicDialog(path, ""));
    EXPECT_EQ(path, "keep");
    EXPECT_EQ(p.FileDialog(FileDialogOptions{}), "");
    EXPECT_EQ(p.dialogs, (std::vector<std::string>{"CFrameRateDlg cancel", "OpenGraphic cancel",
                                                   "OpenFile cancel"}));
    // Each of the three dialogs also leaves one entry in shown, in the same order; the assert
    // guards the indexing.
    ASSERT_EQ(p.shown.size(), 3u);
    EXPECT_EQ(p.shown[1].kind, ShownEvent::Dialog);
    EXPECT_EQ(p.shown[1].text, "OpenGraphic");
    EXPECT_FALSE(p.shown[1].ok);
    // An answer nobody asks for and a message nobody announced: both would be faults if strict,
    // and here neither is.
    p.QueuePath("SaveFile", true, "left.txt");
    p.ShowMessage("not announced", MessageIcon::None, "");
}

// Strict (the default), whatever the script did not foresee is a fault,
// each reported once, and what was foreseen is none.
TEST(ScriptedPlatform, StrictReportsWhatTheScriptDidNotForesee) {
    struct Case {
        const char* name;
        std::function<void(ScriptedPlatform&)> act;
        std::vector<std::string> faults;
    };
    const std::vector<Case> cases = {
        {"foreseen",
         [](ScriptedPlatform& p) {
             // An expected message must be shown, while an allowed one may come before and after
             // it and more than once.
             p.ExpectMessage("uno");
             p.AllowMessage("quizas");
             p.QueuePath("OpenFile", true, "a.txt");
             p.ShowMessage("quizas", MessageIcon::None, "");
             p.ShowMessage("uno", MessageIcon::None, "");
             p.ShowMessage("quizas", MessageIcon::None, "");
             p.FileDialog(FileDialogOptions{});
         },
         {}},
        {"unexpected message",
         [](ScriptedPlatform& p) {
             // The unexpected "dos" does not use up the expectation, so "uno" still matches and
             // only one fault is left.
             p.ExpectMessage("uno");
             p.ShowMessage("dos", MessageIcon::None, "");
             p.ShowMessage("uno", MessageIcon::None, "");
         },
         {"unexpected message box: dos"}},
        {"unanswered dialog",
         [](ScriptedPlatform& p) {
             CScaleDlg d;
             // The fault does not stop the dialog: it still ends with Cancel, so the caller can
             // carry on.
             EXPECT_EQ(p.DoModal(d), DialogResult::Cancel);
         },
         {"CScaleDlg opened with no answer queued"}},
        {"unanswered colour",
         [](ScriptedPlatform& p) {
             ColorRef c = 0;
             EXPECT_FALSE(p.ChooseColor(0, c));
         },
         {"Color opened with no answer queued"}},
        {"unknown control",
         [](ScriptedPlatform& p) {
             DialogAnswer a{DialogAnswer::Ok, {}, {}};
             // The name matches no control of CScaleDlg. That is reported, yet the dialog still
             // ends with the queued Ok.
             a.values.push_back({"m_nothing", ControlField::Kind::Text, 0, 0, std::string("1")});
             p.QueueAnswer("CScaleDlg", a);
             CScaleDlg d;
             EXPECT_EQ(p.DoModal(d), DialogResult::Ok);
         },
         {"the answer for CScaleDlg names no control m_nothing"}},
        {"file dialog control",
         [](ScriptedPlatform& p) {
             // This colour answer is never used, so it comes out as the second fault, after the
             // one raised while OpenGraphic is answered.
             p.QueueColor(true, 0);
             std::string path;
             DialogAnswer a{DialogAnswer::Ok, {}, {}};
             a.values.push_back({"rgb", ControlField::Kind::Check, 0, 0, 1});
             p.QueueAnswer("OpenGraphic", a);
             p.OpenGraphicDialog(path, "");
         },
         {"the answer for OpenGraphic names no control rgb",
          "1 answer(s) for Color never asked for"}},
        {"leftovers",
         [](ScriptedPlatform& p) {
             // Unused answers for the same dialog are counted together in one fault, and come
             // before the messages never shown.
             p.QueueAnswer<CScaleDlg>(DialogAnswer::Ok);
             p.QueueAnswer<CScaleDlg>(DialogAnswer::Cancel);
             p.ExpectMessage("tres");
         },
         {"2 answer(s) for CScaleDlg never asked for", "expected message never shown: tres"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> faults;
        {
            // Leftovers are reported when the platform is destroyed, so it lives in an inner
            // block. The list of faults outlives it and is compared only afterwards.
            ScriptedPlatform p;
            p.onFault = [&](const std::string& what) { faults.push_back(what); };
            c.act(p);
        }
        EXPECT_EQ(faults, c.faults) << c.name;
    }
}

// A typed answer starts from the controls as the dialog opened them, so what
// it leaves alone keeps the caller's values; the edit's limits still apply.
TEST(ScriptedPlatform, TypedAnswersChangeTheOpeningControls) {
    TestPlatform p;
    // The function gets the dialog with its opening values and changes one field; the header text
    // and the log setting set below must come through Ok unchanged.
    p.QueueAnswer<CSettingsDlg>([](CSettingsDlg& d) { d.m_printResults = 1; });
    CSettingsDlg settings;
    settings.m_headerText = "Salto";
    settings.m_activateLog = 1;
    ASSERT_EQ(p.DoModal(settings), DialogResult::Ok);
    EXPECT_EQ(settings.m_printResults, 1);
    EXPECT_EQ(settings.m_headerText, "Salto");
    EXPECT_EQ(settings.m_activateLog, 1);
    // OnInitDialog read 0 from the empty profile into the member, but the
    // controls kept the opening -1, and Ok writes the controls back.
    EXPECT_EQ(settings.m_sexChoice, -1);

    // Assigning the field directly does not get round the edit's limit: of 60 characters, 50
    // arrive.
    p.QueueAnswer<CScaleDlg>([](CScaleDlg& d) { d.m_valueText = std::string(60, '7'); });
    CScaleDlg scale;
    ASSERT_EQ(p.DoModal(scale), DialogResult::Ok);
    EXPECT_EQ(scale.m_valueText, std::string(50, '7'));

    CFrameRateDlg whole;
    whole.m_fpsText = "30";
    // A whole dialog can be the answer too. Answers for one class are used in the order queued, so
    // this one goes to the first dialog and the cancelled one to the second.
    p.QueueAnswer(whole);
    p.QueueAnswer<CFrameRateDlg>([](CFrameRateDlg& d) { d.m_fpsText = "12"; },
                                 DialogAnswer::Cancel);
    CFrameRateDlg first;
    ASSERT_EQ(p.DoModal(first), DialogResult::Ok);
    EXPECT_EQ(first.m_fpsText, "30");
    CFrameRateDlg second;
    EXPECT_EQ(p.DoModal(second), DialogResult::Cancel);
    // The "12" typed before Cancel is dropped, and the dialog keeps the value it opened with.
    EXPECT_EQ(second.m_fpsText, "25");
}

TEST(ScriptedPlatform, PaneLinesOnlyOnChange) {
    TestPlatform p;
    // The pane starts out empty, so this is no change. The repeated text and the pane that does
    // not exist record nothing either, which leaves one event from four calls.
    p.SetPaneText(2, "");
    p.SetPaneText(2, " A=1.00");
    p.SetPaneText(2, " A=1.00");
    p.SetPaneText(9, "no such pane");
    ASSERT_EQ(p.shown.size(), 1u);
    EXPECT_EQ(p.shown[0].kind, ShownEvent::Pane);
    EXPECT_EQ(p.shown[0].pane, 2);
    EXPECT_EQ(p.shown[0].text, " A=1.00");
}

}  // namespace

namespace {

using FixtureTest = ViewTest;

// The fixture paints as the window does: only what a handler invalidated.
TEST_F(FixtureTest, PaintsOnlyWhenSomethingWasInvalidated) {
    EXPECT_FALSE(Paint().ops.empty());  // the window appearing
    EXPECT_TRUE(Paint().ops.empty());
    // One invalidation is good for one paint: the first paint after it draws and the next finds
    // nothing to do.
    view->PointRepaint(Point{5, 5});
    EXPECT_FALSE(Paint().ops.empty());
    EXPECT_TRUE(Paint().ops.empty());
}

}  // namespace
