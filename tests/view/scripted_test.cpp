// The scripted platform: dialogs, typed answers and what it records.
#include "support/view_fixture.h"

namespace {

TEST(ScaleDialog, EditTakesAtMost50Characters) {
    EXPECT_EQ(CScaleDlg::LimitValueText(std::string(60, '7')), std::string(50, '7'));
    const std::string enye = "\xC3\xB1";
    std::string text;
    for (int i = 0; i < 51; ++i)
        text += enye;
    EXPECT_EQ(CScaleDlg::LimitValueText(text).size(), 100u);
}

TEST(ScriptedPlatform, DialogsWithoutAnswerEndWithCancel) {
    ScriptedPlatform p;
    CFrameRateDlg f;
    EXPECT_EQ(p.DoModal(f), DialogResult::Cancel);
    std::string path = "keep";
    EXPECT_FALSE(p.OpenGraphicDialog(path));
    EXPECT_EQ(path, "keep");
    EXPECT_EQ(p.FileDialog(FileDialogOptions{}), "");
    EXPECT_EQ(p.dialogs, (std::vector<std::string>{"CFrameRateDlg cancel", "OpenGraphic cancel",
                                                   "OpenFile cancel"}));
    ASSERT_EQ(p.shown.size(), 3u);
    EXPECT_EQ(p.shown[1].kind, ShownEvent::Dialog);
    EXPECT_EQ(p.shown[1].text, "OpenGraphic");
    EXPECT_FALSE(p.shown[1].ok);
}

// A typed answer starts from the controls as the dialog opened them, so what
// it leaves alone keeps the caller's values; the edit's limits still apply.
TEST(ScriptedPlatform, TypedAnswersChangeTheOpeningControls) {
    ScriptedPlatform p;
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

    p.QueueAnswer<CScaleDlg>([](CScaleDlg& d) { d.m_valueText = std::string(60, '7'); });
    CScaleDlg scale;
    ASSERT_EQ(p.DoModal(scale), DialogResult::Ok);
    EXPECT_EQ(scale.m_valueText, std::string(50, '7'));

    CFrameRateDlg whole;
    whole.m_fpsText = "30";
    p.QueueAnswer(whole);
    p.QueueAnswer<CFrameRateDlg>([](CFrameRateDlg& d) { d.m_fpsText = "12"; },
                                 DialogAnswer::Cancel);
    CFrameRateDlg first;
    ASSERT_EQ(p.DoModal(first), DialogResult::Ok);
    EXPECT_EQ(first.m_fpsText, "30");
    CFrameRateDlg second;
    EXPECT_EQ(p.DoModal(second), DialogResult::Cancel);
    EXPECT_EQ(second.m_fpsText, "25");
}

TEST(ScriptedPlatform, PaneLinesOnlyOnChange) {
    ScriptedPlatform p;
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
